#include "base/page_buffer.h"

#include <algorithm>
#include <vector>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/key_input.h"
#include "base/printer.h"
#include "base/scope_restore.h"
#include "base/str_utils.h"
#include "platform/memory.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace base {

std::uint16_t PageWidth = 80;
std::uint16_t PageLines = 66;
std::uint16_t ControlCount = 0;

namespace {

constexpr std::size_t kControlOverhead = 7;  // column, row, link and length byte
constexpr std::uint8_t kFormFeed = 12;

bool gHavePage = false;
std::vector<char> gPage;                // gPageWidth x gPageLines, row after row
// The size the page was made with: a later change of PageWidth or PageLines
// takes effect with the next page.
int gPageWidth = 0;
int gPageLines = 0;
std::vector<PrintControl> gControls;    // the page's controls, any order until sorted
std::size_t gControlCursor = 0;         // ControlTextAt's place in the sorted list

long ControlSortKey(const PrintControl& c) { return static_cast<long>(c.Row) * 1000 + c.Col; }

void AllocPage() {
  if (gHavePage) return;
  std::size_t size = static_cast<std::size_t>(PageWidth) * PageLines;
  if (platform::MaxAvail() < size) {
    SetPrinterError(kErrNoMemory, "[AtPrint]");
    return;
  }
  gPage.assign(size, ' ');
  gPageWidth = PageWidth;
  gPageLines = PageLines;
  gHavePage = true;
}

void PutPageChar(int col, int row, char ch) {
  if (!gHavePage || col < 1 || col > gPageWidth || row < 1 || row > gPageLines) return;
  gPage[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(gPageWidth) + static_cast<std::size_t>(col - 1)] = ch;
}

void AddPrintControl(int col, int row, std::string_view text) {
  auto same = std::find_if(gControls.begin(), gControls.end(),
                           [&](const PrintControl& c) { return c.Col == col && c.Row == row; });
  if (same != gControls.end()) {
    gControls.erase(same);
    --ControlCount;
  }
  if (platform::MaxAvail() < kControlOverhead + text.size()) {
    SetPrinterError(kErrNoMemory, "[AtPrint/AtPrintControl]");
    return;
  }
  gControls.push_back(PrintControl{col, row, std::string(text)});
  ++ControlCount;
}

// Ascending by row, then column; equal keys keep their order.
void SortControls() {
  std::stable_sort(gControls.begin(), gControls.end(),
                   [](const PrintControl& a, const PrintControl& b) { return ControlSortKey(a) < ControlSortKey(b); });
}

void FirstRowControl(int row) {
  gControlCursor = 0;
  while (gControlCursor < gControls.size() && gControls[gControlCursor].Row < row) ++gControlCursor;
}

bool RowHasControl(int row) { return gControlCursor < gControls.size() && gControls[gControlCursor].Row == row; }

// The text of the control at (row, col), or empty; columns are asked in
// increasing order.
std::string_view ControlTextAt(int row, int col) {
  while (gControlCursor < gControls.size() && gControls[gControlCursor].Row == row &&
         gControls[gControlCursor].Col < col)
    ++gControlCursor;
  if (gControlCursor < gControls.size() && gControls[gControlCursor].Row == row &&
      gControls[gControlCursor].Col == col)
    return gControls[gControlCursor].Text;
  return {};
}

void FreeControls() {
  gControls.clear();
  gControlCursor = 0;
  ControlCount = 0;
}

// The page goes to the printer device in one write: its rows, each with its
// line end, so that the device sends the page as one transfer.
void PrintPage() {
  if (!gHavePage) return;
  SortControls();
  std::string text;
  text.reserve(static_cast<std::size_t>(gPageLines) * (static_cast<std::size_t>(gPageWidth) + 2));
  for (int r = 1; r <= gPageLines; ++r) {
    const char* rowText = gPage.data() + static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(gPageWidth);
    std::size_t len = static_cast<std::size_t>(gPageWidth);
    while (len > 0 && rowText[len - 1] == ' ') --len;
    FirstRowControl(r);
    if (!RowHasControl(r)) {
      text.append(rowText, len);
    } else {
      for (int c = 1; c <= gPageWidth; ++c) {
        text.append(ControlTextAt(r, c));
        text.push_back(static_cast<std::size_t>(c) <= len ? rowText[c - 1] : ' ');
      }
    }
    text += "\r\n";
  }
  PrinterWrite(text);
}

// Sends the form feed of an EJECT without a page; asks what to do while the
// printer is not available.
void SendFormFeed() {
  bool retry = false;
  do {
    std::uint8_t status = platform::PrinterPortWrite(PrinterPort, kFormFeed);
    if (platform::PrinterByteTaken(status)) return;
    // The question goes on the top screen row whatever text window is
    // current.
    TopRowKeep keep;
    TakeTopRow(keep);
    platform::Write("\a[" + std::to_string(status) + "] Printer is not available. Abort, Retry, or Ignore? ");
    std::uint8_t key = GetKey();
    if (key == 0) GetKey();  // the scan code of an extended key
    PutBackTopRow(keep);
    key = static_cast<std::uint8_t>(UpperAsciiChar(static_cast<char>(key)));
    if (key == 'A') {
      SetPrinterError(status, "[EJECT]");
      return;
    }
    if (key == 'R') {
      ErrorCode = 0;
      retry = true;
    } else if (key == 'I') {
      ErrorCode = 0;
      retry = false;
    }
  } while (retry);
}

}  // namespace

void SetPageSize(std::uint16_t width, std::uint16_t lines) {
  FreePage();
  PageWidth = width;
  PageLines = lines;
}

void AtPrint(int col, int row, std::string_view text) {
  AllocPage();
  if (!gHavePage) return;
  std::string plain;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != ControlDelimiter) {
      plain.push_back(text[i++]);
      continue;
    }
    std::size_t close = text.find(ControlDelimiter, i + 1);
    std::size_t end = close == std::string_view::npos ? text.size() : close;
    // The control goes before the page character that follows it.
    AddPrintControl(col + static_cast<int>(plain.size()), row, text.substr(i + 1, end - i - 1));
    i = close == std::string_view::npos ? text.size() : close + 1;
  }
  for (std::size_t k = 0; k < plain.size(); ++k) PutPageChar(col + static_cast<int>(k), row, plain[k]);
}

void FlushPage() {
  Restore<bool> on(PrinterOn, true);
  PrintPage();
}

void FreePage() {
  if (!gHavePage) return;
  FreeControls();
  gPage.clear();
  gPage.shrink_to_fit();
  gHavePage = false;
}

void EJECT() {
  if (gHavePage) {
    FlushPage();
    FreePage();
    return;
  }
  SendFormFeed();
}

}  // namespace base

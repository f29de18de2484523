/*
 * Routes rectangle copies and cursor calls to the real screen or to a virtual page, depending on
 * CurrentPage. Rectangle copies first point the direct-video writers at that page's cells; cursor
 * calls use either the platform cursor or the page's record. PromptAt builds on these for the real
 * screen alone: it saves a strip, writes the text, waits for a key and puts the strip back.
 * VirtualScreensInit sets the starting state and notes the cursor shape it finds.
 */
#include "base/virtual_screens.h"

#include "base/direct_video.h"
#include "base/mouse_keys.h"
#include "platform/textwin.h"

namespace base {

std::uint8_t CurrentPage = 0;
PageCursorRecord PageCursors[kVirtualPages];
std::uint16_t PageError = 0;
std::uint8_t StartupCursorStart = 0, StartupCursorEnd = 0;

namespace {

constexpr std::size_t kPromptMax = 80;
constexpr std::uint16_t kPromptRefused = 11;

// The cells of the virtual pages, made when a page is first used; each holds
// as many rows as the screen.
std::vector<platform::Cell> pageCells[kVirtualPages];

// Null for page 0 and for numbers above 10, so callers handle the real screen first and treat null
// as no page.
PageCursorRecord* CurrentRecord() {
  if (CurrentPage >= 1 && CurrentPage <= kVirtualPages) return &PageCursors[CurrentPage - 1];
  return nullptr;
}

// Points the direct-video writers at the current page.
void SelectCurrentPage() {
  if (CurrentPage == 0) {
    UseRealScreen();
    return;
  }
  if (CurrentPage > kVirtualPages) {
    // An empty page makes the writers store nothing and read blanks.
    UseVirtualPage(nullptr, 0);
    return;
  }
  auto& cells = pageCells[CurrentPage - 1];
  // The cells are made on first use and made again, blank, when the screen's cell count has
  // changed, so a page loses its contents when the height changes.
  if (cells.size() != platform::VideoCellCount()) cells.assign(platform::VideoCellCount(), platform::kBlankCell);
  UseVirtualPage(cells.data(), cells.size());
}

}  // namespace

void SaveRect(int x1, int y1, int x2, int y2, std::vector<platform::Cell>& buf) {
  // Cleared before the check, so a reversed rectangle leaves buf empty rather than holding an
  // earlier save.
  buf.clear();
  if (y2 < y1 || x2 < x1) return;
  SelectCurrentPage();
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  buf.resize(width * static_cast<std::size_t>(y2 - y1 + 1));
  for (int row = y1; row <= y2; ++row) CopyFromVideo(x1, row, width, buf.data() + width * static_cast<std::size_t>(row - y1));
}

void RestoreRect(int x1, int y1, int x2, int y2, const std::vector<platform::Cell>& buf) {
  if (y2 < y1 || x2 < x1) return;
  SelectCurrentPage();
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  for (int row = y1; row <= y2; ++row) {
    const std::size_t at = width * static_cast<std::size_t>(row - y1);
    // Only whole rows are restored; a row that buf holds in part is left out with all rows after
    // it.
    if (at + width > buf.size()) break;
    CopyToVideo(x1, row, width, buf.data() + at);
  }
}

void PageGotoXY(int x, int y) {
  if (CurrentPage == 0) {
    platform::GotoXY(x, y);
  } else if (PageCursorRecord* r = CurrentRecord()) {
    // The record keeps one byte for each coordinate, so larger values are cut to their low 8 bits.
    r->col = static_cast<std::uint8_t>(x);
    r->row = static_cast<std::uint8_t>(y);
  }
}

void GetPageCursor(int& x, int& y, int& start, int& end) {
  if (CurrentPage == 0) {
    const std::uint16_t shape = platform::CursorShape();
    x = platform::CursorCol();
    y = platform::CursorRow();
    // The shape word holds the start line in its high byte and the end line in its low byte: 0607h
    // gives 6 and 7.
    start = (shape >> 8) & 0x0F;
    end = shape & 0x0F;
  } else if (const PageCursorRecord* r = CurrentRecord()) {
    x = r->col;
    y = r->row;
    start = r->start;
    end = r->end;
  } else {
    x = y = start = end = 0;
  }
}

void SetPageCursor(int start, int end) {
  if (CurrentPage == 0) {
    platform::SetCursorShape(static_cast<std::uint16_t>(((start & 0xFF) << 8) | (end & 0xFF)));
  } else if (PageCursorRecord* r = CurrentRecord()) {
    r->start = static_cast<std::uint8_t>(start);
    r->end = static_cast<std::uint8_t>(end);
  }
}

void BlockCursor() {
  // FastVideoSeg tells the display type even on a virtual page, where the lines go into the page's
  // record.
  if (FastVideoSeg == 0xB000) SetPageCursor(0, 13);
  else SetPageCursor(0, 7);
}

void UnderlineCursor() {
  if (FastVideoSeg == 0xB000) SetPageCursor(12, 13);
  else SetPageCursor(6, 7);
}

void PromptAt(int x, int y, int fg, int bg, std::string_view text, std::uint8_t& key) {
  if (text.size() > kPromptMax) text = text.substr(0, kPromptMax);
  if (CurrentPage != 0) {
    PageError = kPromptRefused;
    return;
  }
  PageError = 0;
  // Empty text gives x2 = x - 1, which makes the save and the restore do nothing while the key is
  // still read.
  const int x2 = x + static_cast<int>(text.size()) - 1;
  std::vector<platform::Cell> saved;
  // Besides saving, this call points the writers at the real screen, which FastWriteStr below
  // depends on after a virtual page was in use.
  SaveRect(x, y, x2, y, saved);
  FastWriteStr(x, y, fg, bg, text);
  key = ReadKeyMouse();
  RestoreRect(x, y, x2, y, saved);
}

void ResetPages() {
  for (auto& r : PageCursors) r = PageCursorRecord{};
  // Page 0 must be current before GetPageCursor, or the startup lines would come from a page
  // record instead of the real cursor. The cells of the virtual pages are not cleared here.
  CurrentPage = 0;
  UseRealScreen();
  int x, y, start, end;
  GetPageCursor(x, y, start, end);
  StartupCursorStart = static_cast<std::uint8_t>(start);
  StartupCursorEnd = static_cast<std::uint8_t>(end);
}

void VirtualScreensInit() {
  ResetPages();
  PageError = 0;
}

}  // namespace base

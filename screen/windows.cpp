#include "screen/windows.h"

#include <algorithm>
#include <cstddef>

#include "base/cursor.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/screen_library.h"

namespace screen {

std::uint8_t ScreenAtRow = 255;
std::uint8_t ScreenAtCol = 255;
const std::uint8_t* AttrTable = nullptr;
bool MonoMap = false;
bool EnhancedKeyboard = true;

namespace {

constexpr std::uint8_t kWholeWindow = 255;
constexpr std::size_t kWindowSaveBytes = 15;  // the record's size on the PC

WindowSave* gStackTop = nullptr;
// The shape RestoreCursor puts back; the start-up shape until the cursor is
// first hidden.
std::uint16_t gSavedCursor = platform::kColourCursor;
void (*gSavedExit)() = nullptr;

// The linear cell index of (col, row) in the video buffer; negative before it.
long CellIndex(int col, int row) {
  return static_cast<long>(row - 1) * platform::kScreenCols + (col - 1);
}

// The cells of a run that lie before the buffer: they are skipped.
std::size_t CellsBefore(long index, std::size_t count) {
  return index >= 0 ? 0 : std::min(static_cast<std::size_t>(-index), count);
}

// Copies count cells from the cell index on into out; cells outside the
// buffer read as blanks.
void ReadRun(long index, platform::Cell* out, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) out[k] = platform::kBlankCell;
  const std::size_t skip = CellsBefore(index, count);
  if (skip < count) platform::GetCells(static_cast<std::size_t>(index + static_cast<long>(skip)), out + skip, count - skip);
}

// Writes count cells from the cell index on; cells outside the buffer are left.
void WriteRun(long index, const platform::Cell* in, std::size_t count) {
  const std::size_t skip = CellsBefore(index, count);
  if (skip < count) platform::PutCells(static_cast<std::size_t>(index + static_cast<long>(skip)), in + skip, count - skip);
}

// At every end: the screen libraries read from disk are freed.
void ModuleExit() {
  base::ExitProc = gSavedExit;
  for (int slot = 1; slot <= kDiskLibSlots; ++slot) FreeScreenLib(slot);
}

}  // namespace

std::uint8_t MapAttribute(std::uint8_t attr) {
  if (AttrTable != nullptr) return static_cast<std::uint8_t>(AttrTable[attr & 0x7F] | (attr & 0x80));
  if (!MonoMap) return attr;
  const std::uint8_t blink = attr & 0x80;
  if (attr & 0x70) return static_cast<std::uint8_t>(blink | 0x70);
  if (attr & 0x08) return static_cast<std::uint8_t>(blink | 0x0F);
  return static_cast<std::uint8_t>(blink | 0x07);
}

WindowSave* WindowStackTop() { return gStackTop; }

void SaveWindowArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, WindowSave& w) {
  if (x1 == kWholeWindow || y1 == kWholeWindow || x2 == kWholeWindow || y2 == kWholeWindow) {
    x1 = static_cast<std::uint8_t>(platform::WindowLeft());
    y1 = static_cast<std::uint8_t>(platform::WindowTop());
    x2 = static_cast<std::uint8_t>(platform::WindowRight());
    y2 = static_cast<std::uint8_t>(platform::WindowBottom());
  }
  w.X1 = x1;
  w.Y1 = y1;
  w.X2 = x2;
  w.Y2 = y2;
  w.Buffer.clear();
  w.Buffer.shrink_to_fit();
  w.Size = 0;
  w.Keep = false;
  // A rectangle whose corners are the wrong way round holds no cell.
  if (x2 < x1 || y2 < y1) return;
  const std::size_t cols = static_cast<std::size_t>(x2 - x1 + 1);
  const std::size_t rows = static_cast<std::size_t>(y2 - y1 + 1);
  const std::size_t size = cols * 2 * rows;
  if (!(size < platform::MaxAvail())) {
    SetWindowError(base::kErrNoMemory, "Insufficient Memory to Push Window [PushWindow]");
    return;
  }
  w.Buffer.resize(cols * rows);
  w.Size = static_cast<std::uint32_t>(size);
  for (std::size_t r = 0; r < rows; ++r) {
    ReadRun(CellIndex(x1, static_cast<int>(y1 + r)), w.Buffer.data() + r * cols, cols);
  }
}

void RestoreWindowArea(WindowSave& w) {
  // The cells are laid out by the corners they were saved with; a move keeps
  // the shape.
  const std::size_t cols = w.X2 >= w.X1 ? static_cast<std::size_t>(w.X2 - w.X1 + 1) : 0;
  if (ScreenAtRow != 255 && ScreenAtCol != 255) {
    w.X2 = static_cast<std::uint8_t>(w.X2 - w.X1 + ScreenAtCol);
    w.Y2 = static_cast<std::uint8_t>(w.Y2 - w.Y1 + ScreenAtRow);
    w.X1 = ScreenAtCol;
    w.Y1 = ScreenAtRow;
  }
  if (w.Buffer.empty() || w.Size == 0) return;
  if (cols > 0) {
    const std::size_t rows = w.Buffer.size() / cols;
    for (std::size_t r = 0; r < rows; ++r) {
      WriteRun(CellIndex(w.X1, static_cast<int>(w.Y1 + r)), w.Buffer.data() + r * cols, cols);
    }
  }
  if (!w.Keep) {
    w.Buffer.clear();
    w.Buffer.shrink_to_fit();
    w.Size = 0;
  }
  ScreenAtRow = 255;
  ScreenAtCol = 255;
}

void PushWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  if (!(platform::MaxAvail() > kWindowSaveBytes)) {
    SetWindowError(base::kErrNoMemory, "Insufficient Memory [PushWindow]");
    return;
  }
  auto* w = new WindowSave;
  w->Next = gStackTop;
  SaveWindowArea(x1, y1, x2, y2, *w);
  // A rectangle without cells (corners the wrong way round) still takes its
  // place, so that every push is matched by its pop.
  const bool noCells = w->X2 < w->X1 || w->Y2 < w->Y1;
  if (!w->Buffer.empty() || noCells) {
    gStackTop = w;
  } else {
    delete w;
  }
}

void PopWindow() {
  if (gStackTop == nullptr) {
    SetWindowError(base::kErrEmptyStack, "Empty Window Stack [PopWindow]");
    return;
  }
  WindowSave* w = gStackTop;
  if (!w->Buffer.empty()) {
    w->Keep = false;
    RestoreWindowArea(*w);
  }
  gStackTop = w->Next;
  delete w;
}

void SaveScreen(ScreenSaveBuffer& buf) { ReadRun(0, buf.data(), buf.size()); }

void RestoreScreen(const ScreenSaveBuffer& buf) { WriteRun(0, buf.data(), buf.size()); }

void SaveAndHideCursor() {
  const std::uint16_t shape = platform::CursorShape();
  if (shape != base::kHiddenCursor) gSavedCursor = shape;
  platform::SetCursorShape(base::kHiddenCursor);
}

void RestoreCursor() {
  std::uint16_t shape = gSavedCursor;
  if (GetVideoMode() == 7 && shape == platform::kColourCursor) shape = platform::kMonoCursor;
  platform::SetCursorShape(shape);
}

std::uint8_t GetVideoMode() { return platform::MonoDisplay() ? 7 : 3; }

std::uint16_t VideoAdapter() { return platform::MonoDisplay() ? 0x0501 : 0x0500; }

bool IsColorDisplay() {
  if (GetVideoMode() == 7) return false;
  switch (VideoAdapter()) {
    case 0x0300:
    case 0x0400:
    case 0x0500:
    case 0x0600:
      return true;
    default:
      return false;
  }
}

std::uint8_t ScreenRows() {
  const int biosRows = platform::VideoRows() - 1;  // the BIOS keeps rows minus one
  return static_cast<std::uint8_t>(biosRows > 25 ? biosRows + 1 : 25);
}

std::uint8_t WhereXAbs() { return static_cast<std::uint8_t>(platform::WhereX() + platform::WindowLeft() - 1); }

std::uint8_t WhereYAbs() { return static_cast<std::uint8_t>(platform::WhereY() + platform::WindowTop() - 1); }

void SetWindowError(int code, std::string_view text) { base::SetBaseError(code, text); }

void ScreenKitInit() {
  // No retrace to wait for and no multitasker buffer: the cells are the video
  // buffer. The terminal's keys decode as an enhanced keyboard's.
  for (DiskScreenLib*& slot : DiskScreenLibs) slot = nullptr;
  gSavedCursor = platform::CursorShape();
  EnhancedKeyboard = true;
  gSavedExit = base::ExitProc;
  base::ExitProc = ModuleExit;
}

}  // namespace screen

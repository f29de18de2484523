// The video buffer: cells, the BIOS cursor and the adapter settings.
#include "platform/video.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// Holds one in-memory screen per process, and every accessor reaches it through State(), which
// fills it in on first use, so no set-up call is needed. Cell writes change only this array;
// nothing here draws. The row count and the array size change together in SetVideoRows, and the
// bounds checks rely on that.
struct VideoState {
  bool ready = false;
  int rows = 25;
  std::vector<Cell> cells;
  int cursorCol = 1, cursorRow = 1;
  std::uint16_t cursorShape = kColourCursor;
  bool blink = true;
  bool mono = false;
};

// Never destroyed: exit procedures write to the screen after main returns.
VideoState& State() {
  static VideoState& s = *new VideoState;
  if (!s.ready) {
    s.ready = true;
    const char* m = std::getenv("DEPR_MONO");
    s.mono = m != nullptr && std::strcmp(m, "1") == 0;
    // Taken from the flag only here; a later SetMonoDisplay leaves the shape as it is.
    s.cursorShape = s.mono ? kMonoCursor : kColourCursor;
    s.cells.assign(static_cast<std::size_t>(kScreenCols * s.rows), kBlankCell);
  }
  return s;
}

}  // namespace

int VideoRows() { return State().rows; }

void SetVideoRows(int rows) {
  VideoState& s = State();
  if (rows < 1) rows = 1;
  if (rows > 50) rows = 50;
  s.rows = rows;
  // May reallocate, so a pointer taken from VideoCells() earlier must be fetched again.
  s.cells.assign(static_cast<std::size_t>(kScreenCols * rows), kBlankCell);
  if (s.cursorRow > rows) s.cursorRow = rows;
}

Cell* VideoCells() { return State().cells.data(); }
std::size_t VideoCellCount() { return State().cells.size(); }

Cell GetCell(int col, int row) {
  VideoState& s = State();
  if (col < 1 || col > kScreenCols || row < 1 || row > s.rows) return kBlankCell;
  // Column 80, row 25 gives 24 * 80 + 79 = 1999, the last of 2000 cells.
  return s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

void PutCell(int col, int row, Cell c) {
  VideoState& s = State();
  if (col < 1 || col > kScreenCols || row < 1 || row > s.rows) return;
  s.cells[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))] = c;
}

std::size_t PutCells(std::size_t offset, const Cell* cells, std::size_t count) {
  VideoState& s = State();
  if (cells == nullptr || offset >= s.cells.size()) return 0;
  // Cannot wrap, as offset is below the size; offset 1990 of 2000 with count 20 copies 10.
  std::size_t n = s.cells.size() - offset;
  if (count < n) n = count;
  // The source may overlap the buffer itself, as when scrolling through VideoCells(), which memcpy
  // would not allow.
  std::memmove(s.cells.data() + offset, cells, n * sizeof(Cell));
  return n;
}

std::size_t GetCells(std::size_t offset, Cell* cells, std::size_t count) {
  VideoState& s = State();
  if (cells == nullptr || offset >= s.cells.size()) return 0;
  std::size_t n = s.cells.size() - offset;
  if (count < n) n = count;
  std::memmove(cells, s.cells.data() + offset, n * sizeof(Cell));
  return n;
}

void SetCursorPos(int col, int row) {
  VideoState& s = State();
  // Stored unclamped, because a position off the screen hides the cursor.
  s.cursorCol = col;
  s.cursorRow = row;
}
int CursorCol() { return State().cursorCol; }
int CursorRow() { return State().cursorRow; }
void SetCursorShape(std::uint16_t shape) { State().cursorShape = shape; }
std::uint16_t CursorShape() { return State().cursorShape; }

void SetBlink(bool on) { State().blink = on; }
bool BlinkOn() { return State().blink; }

bool MonoDisplay() { return State().mono; }
void SetMonoDisplay(bool mono) { State().mono = mono; }

}  // namespace platform

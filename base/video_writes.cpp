/*
 * Turns row and column positions into one signed index into the video buffer and moves runs of
 * characters, attributes or whole cells there. Writers that change half of a cell read the run,
 * replace that half and write it back. Clipping is left to PutRun and GetRun, so a run may start
 * before the buffer or end after it. PaintAttr adds the dBASE conversion and the text window's
 * offset before it uses the same path.
 */
#include "base/video_writes.h"

#include <algorithm>
#include <vector>

#include "base/shared_settings.h"
#include "platform/textwin.h"

namespace base {

std::uint16_t VideoSeg = kColourSegment;
bool SnowWait = false;
bool ShadowActive = false;

namespace {

// Rows and columns are not checked, so the result may be negative or past the end: row 1, column
// -4 gives -5. That is why it is signed, and why a column past 80 runs on into the next row.
long LinearIndex(int row, int col) {
  return (static_cast<long>(row) - 1) * platform::kScreenCols + (static_cast<long>(col) - 1);
}

// Writes cells at a signed linear index of the video buffer: those before its
// start are skipped, the run stops at its end.
void PutRun(long start, const platform::Cell* src, std::size_t count) {
  if (start < 0) {
    const auto skip = static_cast<std::size_t>(-start);
    if (skip >= count) return;
    // The source moves on by the skipped cells, so each remaining cell still lands at its own
    // position: from index -5, src[5] goes to cell 0.
    src += skip;
    count -= skip;
    start = 0;
  }
  platform::PutCells(static_cast<std::size_t>(start), src, count);
}

// Reads cells the same way; cells outside the buffer read as blanks.
void GetRun(long start, platform::Cell* dst, std::size_t count) {
  // Blanks go in first, so the cells skipped below need no further work.
  std::fill(dst, dst + count, platform::kBlankCell);
  if (start < 0) {
    const auto skip = static_cast<std::size_t>(-start);
    if (skip >= count) return;
    dst += skip;
    count -= skip;
    start = 0;
  }
  platform::GetCells(static_cast<std::size_t>(start), dst, count);
}

// The cells of the buffer that a run from start of count cells covers.
std::size_t CellsInside(long start, std::size_t count) {
  const long total = static_cast<long>(platform::VideoCellCount());
  // For start -5 and count 10 this gives end 5 and from 0, so 5 cells; a run wholly outside gives
  // 0.
  const long end = std::min(total, start + static_cast<long>(count));
  const long from = std::max(0L, start);
  return end > from ? static_cast<std::size_t>(end - from) : 0;
}

}  // namespace

std::uint8_t MakeAttr(int fg, int bg) { return static_cast<std::uint8_t>((bg * 16) | fg); }

std::uint8_t LastScreenRow() {
  const int lastRowByte = platform::VideoRows() - 1;  // the BIOS keeps rows - 1
  return static_cast<std::uint8_t>(lastRowByte > 24 ? lastRowByte + 1 : 25);
}

void DbaseXY(int& x, int& y) {
  // Both values are copied first, because x and y are overwritten with each other's data.
  const int row = x;
  const int col = y;
  x = std::clamp(col + 1, 1, platform::kScreenCols);
  y = std::clamp(row + 1, 1, static_cast<int>(LastScreenRow()));
}

int WinRow(int row) { return row + platform::WindowTop() - 1; }
int WinCol(int col) { return col + platform::WindowLeft() - 1; }

long VideoAddr(int row, int col) { return LinearIndex(row, col) * 2; }

void FastWrite(std::string_view s, int row, int col, std::uint8_t attr) {
  const long start = LinearIndex(row, col);
  const std::size_t n = CellsInside(start, s.size());
  // A run that touches no cell returns before the temporary cells are built.
  if (n == 0) return;
  std::vector<platform::Cell> cells(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) cells[i] = platform::MakeCell(static_cast<std::uint8_t>(s[i]), attr);
  PutRun(start, cells.data(), cells.size());
}

void FastWriteText(std::string_view s, int row, int col) {
  const long start = LinearIndex(row, col);
  if (CellsInside(start, s.size()) == 0) return;
  std::vector<platform::Cell> cells(s.size());
  // The present cells are read for their attributes. Positions outside the buffer come back as
  // blanks, and PutRun drops them again.
  GetRun(start, cells.data(), cells.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    cells[i] = platform::MakeCell(static_cast<std::uint8_t>(s[i]), platform::CellAttr(cells[i]));
  PutRun(start, cells.data(), cells.size());
}

void FillAttr(int count, int row, int col, std::uint8_t attr) {
  // A negative count would become a huge size in the cast below.
  if (count <= 0) return;
  const long start = LinearIndex(row, col);
  const auto n = static_cast<std::size_t>(count);
  if (CellsInside(start, n) == 0) return;
  std::vector<platform::Cell> cells(n);
  GetRun(start, cells.data(), n);
  for (auto& c : cells) c = platform::MakeCell(platform::CellChar(c), attr);
  PutRun(start, cells.data(), n);
}

void ScreenToMem(int row, int col, platform::Cell* buf, std::size_t count) {
  if (buf == nullptr || count == 0) return;
  GetRun(LinearIndex(row, col), buf, count);
}

void MemToScreen(const platform::Cell* buf, int row, int col, std::size_t count) {
  if (buf == nullptr || count == 0) return;
  PutRun(LinearIndex(row, col), buf, count);
}

void PaintAttr(int x, int y, int count, int fg, int bg) {
  // This must come before the window offsets: it swaps the pair, so only afterwards is x the
  // column and y the row. Its limits therefore apply to the window-relative position.
  if (DbaseCoords) DbaseXY(x, y);
  // The sum equals MakeAttr for fg 0 to 15; a larger fg carries into the background, where
  // MakeAttr would OR the bits.
  FillAttr(count, WinRow(y), WinCol(x), static_cast<std::uint8_t>(fg + bg * 16));
}

bool EgaPresent() { return true; }

std::uint8_t VideoMode() { return platform::MonoDisplay() ? 7 : 3; }

void DetectShadowBuffer() { ShadowActive = false; }

void UpdateShadowBuffer() {}

}  // namespace base

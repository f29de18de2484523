/*
 * Moves runs of character cells between callers and the current page, which is either the real
 * screen or a caller's cell array. PutRun and GetRun make that choice for the public calls: the
 * screen goes to the writers of base/video_writes.h, a virtual page is clipped here. The page is
 * shared module state, so whoever selects a virtual page must go back with UseRealScreen.
 */
#include "base/direct_video.h"

#include <algorithm>

#include "base/video_writes.h"

namespace base {

std::uint16_t FastVideoSeg = kColourSegment;
bool FastSnowWait = false;

namespace {

constexpr std::size_t kMaxStr = 80;

platform::Cell* pageCells = nullptr;  // null: the real screen
std::size_t pageCount = 0;
bool onRealScreen = true;

// Column 81 of row 1 gives 80, the first cell of row 2, which is how runs wrap. Positions before
// the page give a negative index for Clip to handle.
long LinearIndex(int x, int y) {
  return (static_cast<long>(y) - 1) * platform::kScreenCols + (static_cast<long>(x) - 1);
}

// The part of a run from start of count cells that lies on the page:
// skip = cells before the page's start, n = cells on it.
void Clip(long start, std::size_t count, std::size_t total, std::size_t& skip, std::size_t& n) {
  // On a page of 2000 cells, a run of 10 from -3 gives skip 3 and n 7; from 1995 it gives skip 0
  // and n 5.
  skip = 0;
  n = 0;
  if (start < 0) {
    skip = static_cast<std::size_t>(-start);
    if (skip >= count) return;
    start = 0;
  }
  const auto from = static_cast<std::size_t>(start);
  if (from >= total) return;
  n = std::min(count - skip, total - from);
}

// The real screen goes through the forms module's writers (clipped to the video
// buffer); a virtual page is clipped to its own cells.
void PutRun(int x, int y, const platform::Cell* src, std::size_t count) {
  if (onRealScreen) {
    // The screen writers take the row before the column, the reverse of this module's order.
    MemToScreen(src, y, x, count);
    return;
  }
  const long start = LinearIndex(x, y);
  std::size_t skip, n;
  Clip(start, count, pageCount, skip, n);
  if (n > 0) std::copy(src + skip, src + skip + n, pageCells + (start + static_cast<long>(skip)));
}

void GetRun(int x, int y, platform::Cell* dst, std::size_t count) {
  if (onRealScreen) {
    ScreenToMem(y, x, dst, count);
    return;
  }
  // Blanks go in first, so cells clipped at either end keep a defined value.
  std::fill(dst, dst + count, platform::kBlankCell);
  const long start = LinearIndex(x, y);
  std::size_t skip, n;
  Clip(start, count, pageCount, skip, n);
  if (n > 0) {
    const platform::Cell* from = pageCells + (start + static_cast<long>(skip));
    std::copy(from, from + n, dst + skip);
  }
}

}  // namespace

void UseRealScreen() {
  onRealScreen = true;
  pageCells = nullptr;
  pageCount = 0;
}

void UseVirtualPage(platform::Cell* cells, std::size_t count) {
  onRealScreen = false;
  // The page is not copied: the cells must stay alive while it is current. A null page counts as
  // empty, so writes do nothing and reads give blanks.
  pageCells = cells;
  pageCount = cells == nullptr ? 0 : count;
}

bool OnRealScreen() { return onRealScreen; }

void FastWriteStr(int x, int y, int fg, int bg, std::string_view s) {
  // The cut keeps the run within the local cells array below.
  if (s.size() > kMaxStr) s = s.substr(0, kMaxStr);
  if (s.empty()) return;
  const std::uint8_t attr = MakeAttr(fg, bg);
  platform::Cell cells[kMaxStr];
  for (std::size_t i = 0; i < s.size(); ++i) cells[i] = platform::MakeCell(static_cast<std::uint8_t>(s[i]), attr);
  PutRun(x, y, cells, s.size());
}

void CopyFromVideo(int x, int y, std::size_t count, platform::Cell* buf) {
  if (buf == nullptr || count == 0) return;
  GetRun(x, y, buf, count);
}

void CopyToVideo(int x, int y, std::size_t count, const platform::Cell* buf) {
  if (buf == nullptr || count == 0) return;
  PutRun(x, y, buf, count);
}

bool EgaVgaPresent() { return true; }

std::uint8_t BiosVideoMode() { return platform::MonoDisplay() ? 7 : 3; }

void DirectVideoInit() {
  if (BiosVideoMode() == 7) {
    FastVideoSeg = kMonoSegment;
    FastSnowWait = false;
  } else {
    FastVideoSeg = kColourSegment;
    FastSnowWait = !EgaVgaPresent();
  }
  UseRealScreen();
}

}  // namespace base

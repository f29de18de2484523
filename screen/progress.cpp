/*
 * Turns the table engine's record reads into a growing bar. StartProgress notes the table and its
 * record count, puts ProgressStep into base::ProgressHook and opens the window; from then on the
 * engine drives it, ProgressStep counting steps and DrawBar drawing the bar for the count. The
 * state is kept in variables of this module, so there is one window at a time, and its frame and
 * title have to be set before StartProgress. EndProgress puts back the saved cells and empties the
 * hook.
 */
#include "screen/progress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/boxes.h"
#include "base/cursor.h"
#include "base/hooks.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "engine/index_build.h"
#include "engine/navigation.h"
#include "engine/work_area.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "screen/color_stack.h"
#include "screen/windows.h"

namespace screen {

std::uint8_t WithScale = 0;
bool ScaleAlways = false;
std::uint8_t ProgressFill = 0xDD;

namespace {

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kHalfBlock = 0xDD;
constexpr char kDot = '\xF9';

struct Rect {
  int x1, y1, x2, y2;
};

// The settings.
Rect gRect{10, 12, 70, 14};
std::uint8_t gFrameStyle = 1;
std::string gTitle;
std::uint8_t gFrameFg = 7, gFrameBg = 0, gBarFg = 7, gBarBg = 0;

// The open window.
bool gOpen = false;
std::string gAlias;
std::int32_t gTotal = 0;
// Starts at 1, for the record that is current at the start, and may run past gTotal; DrawBar
// ignores such counts.
std::int32_t gSteps = 0;
std::int32_t gLastRecNo = 0;
WindowSave gSaved;
Rect gWork{0, 0, 0, 0};  // the frame, narrowed to the scale's width
int gWidth = 0;          // W: the bar's width in cells
bool gHalfCells = false;
bool gScaleShown = false;
int gBarStart = 0, gBarLength = 0, gPosition = 0;  // in units: cells, or half cells
// During an index build, true means that the next call counts.
bool gToggle = false;

// "0", then a dots, the labels 10 to 80 each followed by b dots, 90 and
// c dots, "100%".
std::string TensScale(int a, int b, int c) {
  // The length is 23 + a + 8b + c: TensScale(4, 3, 2) gives 53 characters.
  std::string s = "0" + std::string(static_cast<std::size_t>(a), kDot);
  for (int label = 10; label <= 80; label += 10) s += std::to_string(label) + std::string(static_cast<std::size_t>(b), kDot);
  return s + "90" + std::string(static_cast<std::size_t>(c), kDot) + "100%";
}

// The scale text for an inner width; empty when none fits.
std::string ScaleFor(int w) {
  // Each scale is as long as the lowest width of its range, so it fits and the rest is left for
  // centring; widths under 11 and over 78 get none.
  const std::string dots2(2, kDot);
  if (w >= 73 && w <= 78) return TensScale(6, 5, 4);
  if (w >= 63 && w <= 72) return TensScale(5, 4, 3);
  if (w >= 53 && w <= 62) return TensScale(4, 3, 2);
  if (w >= 43 && w <= 52) return TensScale(3, 2, 1);
  if (w >= 33 && w <= 42) return TensScale(1, 1, 1);
  if (w >= 23 && w <= 32) return "0" + dots2 + "20" + dots2 + "40" + dots2 + "60" + dots2 + "80" + dots2 + "100%";
  if (w >= 19 && w <= 22) return "0" + dots2 + "25" + dots2 + "50" + dots2 + "75" + dots2 + "100%";
  if (w >= 15 && w <= 18) {
    const std::string dot(1, kDot);
    return "0" + dot + "25" + dot + "50" + dot + "75" + dot + "100%";
  }
  if (w >= 11 && w <= 14) return "0" + dots2 + "50" + dots2 + "100%";
  return {};
}

// What drawing changes and puts back: the coordinate mode, the text window
// with the cursor in it, the cursor shape, and the colours (on the colour
// stack).
struct Kept {
  bool coords;
  int x1, y1, x2, y2, x, y;
  std::uint16_t shape;
};
// Needs a PutBackScreenState on every path, or the colour stack grows and the dBASE coordinate
// mode stays off.
Kept KeepScreenState() {
  Kept k{base::DbaseCoords,       platform::WindowLeft(), platform::WindowTop(), platform::WindowRight(),
         platform::WindowBottom(), platform::WhereX(),     platform::WhereY(),   platform::CursorShape()};
  base::DbaseCoords = false;
  PushColors();
  return k;
}
void PutBackScreenState(const Kept& k) {
  PopColors();
  // The window comes before the cursor, whose position is counted within it.
  platform::Window(k.x1, k.y1, k.x2, k.y2);
  platform::GotoXY(k.x, k.y);
  platform::SetCursorShape(k.shape);
  base::DbaseCoords = k.coords;
}

void OpenWindow() {
  const Kept kept = KeepScreenState();
  Rect r = gRect;
  if (r.y2 - r.y1 - 1 < 1 || r.x2 - r.x1 - 1 < 1) {
    PutBackScreenState(kept);
    return;
  }
  int w = r.x2 - r.x1 - 1;
  std::string scale;
  if (ScaleAlways || WithScale != 0) {
    scale = ScaleFor(w);
    if (!scale.empty()) {
      // The default frame has 59 inner columns, which selects the scale of 53 characters, so w
      // becomes 52.
      w = static_cast<int>(scale.size()) - 1;
      // The bar and the scale need an inner row each: rows 12 to 14 become 12 to 15.
      if (r.y2 - r.y1 < 3) r.y2 = r.y1 + 3;
    }
  }
  gSaved = WindowSave{};  // cells of an earlier window are dropped, not written back
  SaveWindowArea(static_cast<std::uint8_t>(r.x1), static_cast<std::uint8_t>(r.y1),
                 static_cast<std::uint8_t>(r.x2 + 2), static_cast<std::uint8_t>(r.y2 + 1), gSaved);
  base::SayColor = base::MakeAttr(gFrameFg, gFrameBg);
  base::ExplodeBox(r.x1, r.y1, r.x2, r.y2, gFrameStyle, gTitle);
  if (!scale.empty()) {
    // Centres the work area in the frame already drawn: from columns 10 to 70 with w = 52, k is 6,
    // x1 becomes 13 and x2 67, and the scale fills columns 14 to 66.
    const int k = std::max(0, r.x2 - r.x1 - w - 2);
    r.x1 += k / 2;
    r.x2 = r.x1 + w + 2;
    base::FastWrite(scale, r.y2 - 1, r.x1 + 1, base::SayColor);
  }
  gWork = r;
  gWidth = w;
  gScaleShown = ScaleAlways || WithScale != 0;  // the last inner row is kept for the scale
  gHalfCells = ProgressFill == kHalfBlock;
  gBarLength = gHalfCells ? 2 * w : w;
  gBarStart = gHalfCells ? 2 * (r.x1 + 1) : r.x1 + 1;
  gSteps = 1;
  gPosition = gBarStart;
  gOpen = true;
  gToggle = true;
  PutBackScreenState(kept);
}

void DrawBar(std::int32_t d) {
  if (!gOpen || d < 1 || d > gTotal) return;
  const int end = gHalfCells ? 2 * (gWork.x2 - 1) : gWork.x2 - 1;
  if (gPosition >= end) return;
  // Step 1 maps to 0 and step gTotal to the whole length. The product is taken in 64 bits because
  // a large table could overflow 32, and gTotal - 1 is not zero because StartProgress refuses
  // fewer than 2 records.
  const double share = static_cast<double>(static_cast<std::int64_t>(d - 1) * gBarLength) / (gTotal - 1);
  const int k = static_cast<int>(std::round(share));
  const int position = gBarStart + k;

  std::string bar;
  int col = 0;
  std::uint8_t attr = 0;
  if (gHalfCells) {
    if (k == 0) return;
    // The bar is redrawn from its left end: k = 1 gives one full block, k = 2 a full and a half
    // block, k = 3 two full blocks. The half block shows the background in its right half, hence
    // the frame's background in attr.
    bar.assign(static_cast<std::size_t>((k - 1) / 2 + 1), static_cast<char>(kFullBlock));
    if (k % 2 == 0) bar += static_cast<char>(kHalfBlock);
    if (bar.size() > static_cast<std::size_t>(gWidth)) bar.resize(static_cast<std::size_t>(gWidth));
    col = gWork.x1 + 1;
    attr = base::MakeAttr(gBarFg, gFrameBg);
  } else {
    // With whole cells, just those added since the last draw are written.
    int part = position - gPosition;
    if (gPosition + part - 1 > gWork.x2) part = gWork.x2 - gPosition;
    if (part <= 0) return;
    bar.assign(static_cast<std::size_t>(part), static_cast<char>(ProgressFill));
    col = gPosition;
    attr = base::MakeAttr(gBarFg, gBarBg);
  }

  const Kept kept = KeepScreenState();
  platform::Window(1, 1, platform::kScreenCols, ScreenRows());
  platform::SetCursorShape(base::kHiddenCursor);
  const int lastRow = gWork.y2 - 1 - (gScaleShown ? 1 : 0);
  for (int row = gWork.y1 + 1; row <= lastRow; ++row) base::FastWrite(bar, row, col, attr);
  PutBackScreenState(kept);
  gPosition = position;
  platform::PresentThrottled();
}

void ProgressStep() {
  if (!gOpen || engine::CurrentAlias() != gAlias) return;
  const std::int32_t recNo = engine::RecNo();
  // An index build calls for records and for nodes, so here calls are counted by halves and not by
  // record number.
  if (engine::IndexBuildInProgress) {
    const bool goOn = gToggle;
    gToggle = !gToggle;
    if (!goOn) return;
  } else if (recNo == gLastRecNo) {
    return;
  }
  ++gSteps;
  gLastRecNo = recNo;
  DrawBar(gSteps);
}

}  // namespace

void SetProgressWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t frameStyle,
                       std::string_view title) {
  if (x1 != 254) {
    if (base::DbaseCoords) {
      // dBASE row, column, row, column from 0.
      const int rows = ScreenRows();
      auto col = [](std::uint8_t c) { return c == 255 ? 255 : std::min(c + 1, 80); };
      auto row = [rows](std::uint8_t r) { return r == 255 ? 255 : std::min(r + 1, rows); };
      // The arguments arrive as row, column, row, column and change places: (11, 9, 13, 69) gives
      // columns 10 to 70 and rows 12 to 14. A 255 is passed on unchanged.
      gRect = {col(y1), row(x1), col(y2), row(x2)};
    } else {
      gRect = {x1, y1, x2, y2};
    }
  }
  std::string t(title);
  std::string up(t);
  base::UpperStr437(up);
  const std::size_t pos = up.find("WITHSCALE");
  // Counted from 1, so that a keyword at the very start still gives a non-zero value.
  WithScale = pos == std::string::npos ? 0 : static_cast<std::uint8_t>(std::min<std::size_t>(pos + 1, 255));
  if (pos != std::string::npos) {
    t.erase(pos, 9);
    if (t.find_first_not_of(' ') == std::string::npos) t.clear();
  }
  if (t.size() > 80) t.resize(80);
  gTitle = t;
  gFrameStyle = frameStyle;
}

void SetProgressColors(std::uint8_t frameFg, std::uint8_t frameBg, std::uint8_t barFg, std::uint8_t barBg) {
  gFrameFg = frameFg;
  gFrameBg = frameBg;
  gBarFg = barFg;
  gBarBg = barBg;
}

void StartProgress() {
  const std::string alias = engine::CurrentAlias();
  if (alias.empty() || engine::RecCount() < 2) return;
  gAlias = alias;
  gLastRecNo = engine::RecNo();
  gTotal = engine::RecCount();
  base::ProgressHook = ProgressStep;
  OpenWindow();
}

void EndProgress() {
  if (!gSaved.Buffer.empty()) RestoreWindowArea(gSaved);
  base::ProgressHook = nullptr;
  gOpen = false;
}

}  // namespace screen

/*
 * Runs a modal list in a framed window and returns the number of the chosen item. PickList fills
 * L, saves the screen below, draws the box and then turns keys into moves until Enter or Esc. Item
 * texts are not kept: they are fetched through the caller's function whenever a row is drawn or a
 * first letter is compared. SetPickWindow and SetPickColors prepare PickWin, which has to be set
 * before the list opens.
 */
#include "editor/pick_list.h"

#include <algorithm>

#include "base/boxes.h"
#include "base/cursor.h"
#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "editor/screen_links.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"
#include "screen/windows.h"
#include "platform/video.h"

namespace editor {

PickWindowRec PickWin;

namespace {

// The list during a call.
struct ListState {
  ItemProc item = nullptr;
  std::int32_t first = 0, last = 0, current = 0, viewTop = 0, viewBottom = 0;
  int visibleRows = 0;
  std::uint8_t normal = 0x07, high = 0x70;
};
ListState L;

int InnerLeft() { return PickWin.LeftCol + 2; }   // 1-based column of the items
// TopRow counts from 0 and the result from 1, with the frame between: TopRow 4 and viewTop 10 put
// item 12 on row 8.
int RowOf(std::int32_t n) { return PickWin.TopRow + 2 + static_cast<int>(n - L.viewTop); }

std::string ItemText(std::int32_t n) {
  std::uint16_t number = static_cast<std::uint16_t>(n);
  return L.item(number);
}

void WriteItem(std::int32_t n) {
  std::string text = ItemText(n);
  std::size_t width = PickWin.ItemWidth;
  if (text.find_first_not_of(' ') == std::string::npos) text = std::string(1, '\0');
  // The last column stays blank: at width 14 a long text is cut to 13. The test for 0 keeps the
  // unsigned width - 1 from wrapping.
  if (width > 0 && text.size() > width - 1) text.resize(width - 1);
  if (text.size() < width) text.append(width - text.size(), ' ');
  base::FastWrite(text.substr(0, width), RowOf(n), InnerLeft(), L.normal);
}

void ClearInside() {
  std::string blanks(PickWin.ItemWidth, ' ');
  for (int r = 0; r < L.visibleRows; ++r) base::FastWrite(blanks, PickWin.TopRow + 2 + r, InnerLeft(), L.normal);
}

void DrawView() {
  ClearInside();
  for (std::int32_t n = L.viewTop; n <= L.viewBottom; ++n) WriteItem(n);
}

// Works on the row of L.current, so Unhighlight has to run before current changes.
void Paint(std::uint8_t attr) { base::FillAttr(PickWin.ItemWidth, RowOf(L.current), InnerLeft(), attr); }
void Highlight() { Paint(L.high); }
void Unhighlight() { Paint(L.normal); }

// Puts start in the middle where it can: with 10 rows and items 1 to 100, item 50 shows 45 to 54
// and item 3 shows 1 to 10. The caller highlights.
void FillFrom(std::int32_t start) {
  L.viewTop = std::max(L.first, start - L.visibleRows / 2);
  L.viewBottom = std::min(L.last, L.viewTop + L.visibleRows - 1);
  DrawView();
  L.current = start;
}

void MoveUp() {
  if (L.current <= L.first) return;
  Unhighlight();
  --L.current;
  if (L.current < L.viewTop) {
    L.viewTop = std::max(L.first, L.viewTop - 1);
    L.viewBottom = std::min(L.last, L.viewTop + L.visibleRows - 1);
    DrawView();
    L.current = L.viewTop;
  }
  Highlight();
}

void MoveDown() {
  if (L.current >= L.last) return;
  Unhighlight();
  ++L.current;
  if (L.current > L.viewBottom) {
    // The view follows by one item: 1 to 10 becomes 2 to 11.
    L.viewBottom = std::min(L.last, L.viewBottom + 1);
    L.viewTop = L.viewBottom - L.visibleRows + 1;
    DrawView();
    L.current = L.viewBottom;
  }
  Highlight();
}

void ToFirst() {
  Unhighlight();
  FillFrom(L.first);
  L.current = L.first;
  Highlight();
}

// Steps down visibly; a key press stops it and stays unread for PickList's loop.
void ToLast() {
  while (L.current < L.last && !base::KeyWaiting()) MoveDown();
}

bool BeginsWith(std::int32_t n, char k) {
  std::string text = base::LTrim(ItemText(n));
  return !text.empty() && base::UpCaseChar(text[0]) == k;
}

// Searches from the next item to the end, then from the first item back to the starting one, where
// it stops if nothing matches. k must be upper case. A key pressed during the first part ends the
// search and is thrown away.
void FirstLetter(char k) {
  std::int32_t startedOn = L.current;
  for (;;) {
    MoveDown();
    if (base::KeyWaiting()) {
      while (base::KeyWaiting()) base::GetKey();
      return;
    }
    if (BeginsWith(L.current, k)) return;
    if (L.current >= L.last) break;
  }
  ToFirst();
  while (L.current != startedOn && !BeginsWith(L.current, k)) MoveDown();
}

std::uint8_t VerticalLine(std::uint8_t style) {
  int s = style & 0x3F;
  if (s > 5) s = 1;
  static const std::uint8_t lines[6] = {' ', 179, 186, 219, 186, 179};
  return lines[s];
}

void ScrollMarks() {
  if (L.last - L.first + 1 <= L.visibleRows || L.visibleRows < 2) return;
  int col = PickWin.RightCol + 1;
  int up = PickWin.BottomRow - 1, down = PickWin.BottomRow;  // the last two inner rows, 1-based
  std::uint8_t line = VerticalLine(PickWin.Style);
  // At either end of the list the frame's own line is written, which wipes out an earlier mark.
  char upMark = static_cast<char>(L.viewTop == L.first ? line : 24);
  char downMark = static_cast<char>(L.viewBottom == L.last ? line : 25);
  base::FastWriteText(std::string(1, upMark), up, col);
  base::FastWriteText(std::string(1, downMark), down, col);
}

}  // namespace

void SetPickWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                   const std::string& title) {
  int top, left, bottom, right;
  // With DbaseCoords the arguments are top, left, bottom, right from 0, otherwise x and y from 1:
  // (10, 5, 40, 20) then equals (4, 9, 19, 39).
  if (base::DbaseCoords) {
    top = x1;
    left = y1;
    bottom = x2;
    right = y2;
  } else {
    top = y1 - 1;
    left = x1 - 1;
    bottom = y2 - 1;
    right = x2 - 1;
  }
  int lastRow = screen::ScreenRows() - 1;
  auto fit = [](int v, int hi) { return std::clamp(v, 0, hi); };
  top = fit(top, lastRow);
  bottom = fit(bottom, lastRow);
  left = fit(left, 79);
  right = fit(right, 79);
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  PickWin.TopRow = static_cast<std::uint8_t>(top);
  PickWin.BottomRow = static_cast<std::uint8_t>(bottom);
  PickWin.LeftCol = static_cast<std::uint8_t>(left);
  PickWin.RightCol = static_cast<std::uint8_t>(right);
  PickWin.Title = title.substr(0, 80);
  PickWin.Style = style;
  PickWin.ItemWidth = static_cast<std::uint16_t>(std::max(0, right - left - 1));
  // Widens to the right for a long title: left 9 and 40 characters give RightCol 50 and ItemWidth
  // 40, with column 79 as the limit.
  if (PickWin.Title.size() > PickWin.ItemWidth) {
    const std::size_t wide = static_cast<std::size_t>(left) + PickWin.Title.size() + 1;
    PickWin.RightCol = static_cast<std::uint8_t>(std::min<std::size_t>(wide, 79));


    PickWin.ItemWidth = static_cast<std::uint16_t>(std::max(0, PickWin.RightCol - left - 1));
  }
}

void SetPickColors(std::uint8_t normalFg, std::uint8_t normalBg, std::uint8_t hiFg, std::uint8_t hiBg) {
  PickWin.NormalFg = normalFg;
  PickWin.NormalBg = normalBg;
  PickWin.HiFg = hiFg;
  PickWin.HiBg = hiBg;
}

// Folds cursor keys into control codes, so Ctrl-E (5) and Up act alike. Other extended keys give
// 0, which PickList ignores.
std::uint8_t PickReadKey() {
  std::uint8_t ch = base::GetKey();
  if (ch != 0) return ch;
  switch (base::GetKey()) {
    case base::scan::kUp: return 5;
    case base::scan::kDown: return 24;
    case base::scan::kLeft: return 19;
    case base::scan::kRight: return 4;
    case base::scan::kPgUp: return 18;
    case base::scan::kPgDn: return 3;
    case base::scan::kHome: return 1;
    case base::scan::kEnd: return 255;
    default: return 0;
  }
}

std::int32_t PickList(ItemProc item, std::int32_t first, std::int32_t last, std::int32_t start) {
  if (item == nullptr) return 0;
  int curCol = platform::CursorCol(), curRow = platform::CursorRow();
  bool coords = base::DbaseCoords;
  int winX1 = platform::WindowLeft(), winY1 = platform::WindowTop();
  int winX2 = platform::WindowRight(), winY2 = platform::WindowBottom();
  platform::Window(1, 1, platform::kScreenCols, screen::ScreenRows());
  PushEditColors();
  L = ListState{};
  L.item = item;
  screen::SetColors(PickWin.NormalFg, PickWin.NormalBg, PickWin.HiFg, PickWin.HiBg);
  std::uint8_t nFg, nBg, hFg, hBg;
  screen::GetColors(nFg, nBg, hFg, hBg);
  L.normal = base::MakeAttr(nFg, nBg);
  L.high = base::MakeAttr(hFg, hBg);
  // Equal colors would hide the highlight, so the normal pair is swapped.
  if (L.high == L.normal) L.high = base::MakeAttr(nBg, nFg);
  auto putBack = [&] {
    base::DbaseCoords = coords;
    platform::Window(winX1, winY1, winX2, winY2);
    platform::SetCursorPos(curCol, curRow);
    PopEditColors();
  };

  // Item functions take 16-bit numbers, so the bounds are cut to match: 65537 becomes 1. The swap
  // must come before clamp, which needs first <= last.
  first = static_cast<std::uint16_t>(first);
  last = static_cast<std::uint16_t>(last);
  if (first > last) std::swap(first, last);
  start = std::clamp(start, first, last);
  L.first = first;
  L.last = last;

  bool shadow = (PickWin.Style & 0x80) != 0;
  if (!SavePickArea(PickWin.LeftCol + 1, PickWin.TopRow + 1, PickWin.RightCol + 1 + (shadow ? 3 : 0),
                    PickWin.BottomRow + 1 + (shadow ? 1 : 0))) {
    putBack();
    return -3;
  }
  base::DbaseCoords = true;
  base::SayColor = L.normal;
  base::ExplodeBox(PickWin.TopRow, PickWin.LeftCol, PickWin.BottomRow, PickWin.RightCol, PickWin.Style,
                   PickWin.Title);
  // Rows between the frame lines: 5 to 9 leaves 3. FillFrom needs this value.
  L.visibleRows = std::max(0, PickWin.BottomRow - PickWin.TopRow - 1);
  FillFrom(start);
  std::uint16_t shape = 0;
  base::GetCursorShape(shape);
  base::HideCursor();
  Highlight();

  std::int32_t result = 0;
  for (;;) {
    ScrollMarks();
    std::uint8_t context = base::InputContext;
    base::InputContext = 4;
    std::uint8_t key = PickReadKey();
    base::InputContext = context;
    if (key == 5) MoveUp();
    else if (key == 24) MoveDown();
    else if (key == 18) for (int i = 0; i < L.visibleRows; ++i) MoveUp();
    else if (key == 3) for (int i = 0; i < L.visibleRows; ++i) MoveDown();
    else if (key == 1) ToFirst();
    else if (key == 255) ToLast();
    else if (key == 13) { result = L.current; break; }
    else if (key == 27) { result = 0; break; }
    else {
      // Lower-case letters are folded first, so the gap from 97 to 122 loses none. The unsigned
      // type keeps codes above 127 from turning negative.
      auto k = static_cast<unsigned char>(base::UpCaseChar(static_cast<char>(key)));
      if ((k >= 33 && k <= 96) || (k >= 123 && k <= 126)) FirstLetter(static_cast<char>(k));
    }
  }
  RestorePickArea();
  base::SetCursorShape(shape);
  putBack();
  return result;
}

}  // namespace editor

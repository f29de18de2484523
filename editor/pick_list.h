// Pick lists: a list of items in a framed window, one item a row, with a
// highlight bar that the cursor keys move, a first-letter search, Enter to
// choose and Esc to cancel. The items come from the caller's item function.
// The window's place, frame, title and colours are a module record that
// callers set before a call and put back afterwards.
#pragma once
#include <cstdint>
#include <string>

namespace editor {

// The pick window: frame rows and columns from 0 (row 0 is the screen's
// first row), the colours of the items and of the bar, the frame style (bit 7
// a shadow) and the title; ItemWidth is RightCol - LeftCol - 1.
struct PickWindowRec {
  std::uint8_t TopRow = 10, BottomRow = 20;
  std::uint8_t LeftCol = 10, RightCol = 30;
  std::uint8_t NormalFg = 7, NormalBg = 0;
  std::uint8_t HiFg = 0, HiBg = 7;
  std::uint8_t Style = 1;
  std::uint8_t Spare = 0;
  std::string Title;
  std::uint16_t ItemWidth = 19;
};
extern PickWindowRec PickWin;

// The text of item n (a variable, as the callers' functions take it).
using ItemProc = std::string (*)(std::uint16_t& n);

// Corners from 1 (column, row), or (row, column) from 0 while DbaseCoords is
// on; kept on the screen and sorted. A title longer than the item width
// widens the window (at most to column 79 from 0).
void SetPickWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                   const std::string& title);
void SetPickColors(std::uint8_t normalFg, std::uint8_t normalBg, std::uint8_t hiFg, std::uint8_t hiBg);

// Shows items first..last (swapped when first is above last) with start
// highlighted (brought into range) and returns the chosen item after Enter, 0
// after Esc, -3 when the screen under the window could not be saved.
std::int32_t PickList(ItemProc item, std::int32_t first, std::int32_t last, std::int32_t start);

// The list's key reader: an extended key becomes a control code (Up 5, Down
// 24, Left 19, Right 4, PgUp 18, PgDn 3, Home 1, End 255, any other 0).
std::uint8_t PickReadKey();

}  // namespace editor

// Message boxes: a framed box over the screen with lines of text that waits
// for one of the accepted keys, a button or a time-out and closes again; or a
// "please wait" notice that stays up while the program works.
//
// Text: lines separated by ';' (each cut to 76 characters); the keywords
// "CENTERTEXT" (centre every line; a single line is always centred) and
// "TIMEOUT=<seconds> " (the end of the text counts as the closing blank) are
// taken out first. A line holding the character 0 is written with colour
// codes: 1 bright, 2 normal intensity, 3 the input colour, 4 blinking,
// 5 reverse, 0 back to the colours before the line's codes.
//
// Keys: empty, any key closes; "BUTTONS=Yes No" a button bar; exactly 0 or 1
// (kMsgNoWait, kMsgNoWaitNoCursor below) no wait (the box stays until CloseMsgBox or the next box; 1 leaves the
// cursor hidden); 2, 3, 4 " Press any key... " on the lower frame (3 turns
// it, 4 blinks); anything else the accepted keys, an extended key given as
// its scan code + 128.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The widest line of a box: the box then fills the screen's 80 columns.
constexpr std::size_t kMsgBoxLineWidth = 76;

struct MsgBoxStyleRec {
  std::uint8_t Row = 255;        // top frame row of the next box; 255 = centred
  std::uint8_t FrameStyle = 1;   // box style: 1 single ... 5; bit 7 shadow, bit 6 zoom
  std::string Title;             // centred in the upper frame line, at most 80
  std::uint8_t TextFg = 0, TextBg = 7;
  std::uint8_t FrameFg = 0, FrameBg = 7;
  std::uint8_t SelButtonFg = 15, SelButtonBg = 0;
  std::uint8_t ButtonFg = 0, ButtonBg = 7;
};

// The look of the boxes; MsgBoxStylePtr points to it (set at start-up) so
// that other modules can read and change it.
extern MsgBoxStyleRec MsgBoxStyle;
extern MsgBoxStyleRec* MsgBoxStylePtr;

// Boxes left on the screen by no-wait calls and not yet closed.
extern std::uint16_t OpenBoxCount;
// False (default): every MessageBox first closes one box left open.
extern bool KeepOpenBoxes;
// Left and top frame position of the last box (one less each in the dBASE
// coordinate mode; the row only when it was computed).
extern std::uint8_t LastBoxCol;
extern std::uint8_t LastBoxRow;

// The key strings that are modes, not keys.
constexpr std::string_view kMsgNoWait("\0", 1);          // no wait
constexpr std::string_view kMsgNoWaitNoCursor("\1", 1);  // no wait, the cursor left hidden
constexpr std::string_view kMsgPressAnyKey("\2", 1);     // " Press any key... " on the lower frame
constexpr std::string_view kMsgPressAnyKeyTurning("\3", 1);
constexpr std::string_view kMsgPressAnyKeyBlinking("\4", 1);

// Shows the box and returns the key: the upper case (code page 437) of the
// key that closed it, an extended key as its scan code + 128; 27 for Esc in
// a button bar, the hot key of a button; 0 after a time-out, for a no-wait
// box and for an empty text (no box).
std::uint8_t MessageBox(std::string_view text, std::string_view keys);

// Closes the newest box left open by a no-wait call and puts back the cursor
// shape the last box kept.
void CloseMsgBox();

// Row (255 = centred; a dBASE row from 0 in the dBASE coordinate mode), frame
// style and title (cut to 80) of the next boxes.
void SetMsgBoxStyle(std::uint8_t row, std::uint8_t frameStyle, std::string_view title);
void SetMsgBoxColors(std::uint8_t frameFg, std::uint8_t frameBg, std::uint8_t textFg, std::uint8_t textBg);

// The module's start-up: the style pointer, the cursor shape, the display kind.
void MessageBoxesInit();

}  // namespace screen

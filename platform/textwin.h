// Text-window output on the video buffer: a current window, a cursor inside it,
// a text attribute, and writes that wrap and scroll inside the window.
// Coordinates are 1-based; window-relative where the name says so.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Sets the window to absolute columns x1..x2, rows y1..y2; ignored (window
// unchanged) when it does not fit the screen or x1 > x2 or y1 > y2. The cursor
// goes to the window's top left.
void Window(int x1, int y1, int x2, int y2);
int WindowLeft();    // absolute column of the window's left edge
int WindowTop();     // absolute row of the top edge
int WindowRight();
int WindowBottom();

// Cursor relative to the window. GotoXY outside the window is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);
void TextColor(int fg);       // low nibble and blink bit (fg 16+ sets blink)
void TextBackground(int bg);  // bits 4..6

void ClrScr();   // clears the window in TextAttr, cursor to 1,1
void ClrEol();   // clears from the cursor to the window's right edge
void InsLine();
void DelLine();

// Writes text at the cursor in TextAttr: 7 rings the bell, 8 moves back (not
// past the left edge), 10 goes down a line in the same column (scrolling at
// the bottom), 13 to column 1; every other byte is a glyph. After the window's
// last column the cursor goes to the start of the next line at once, so
// writing the bottom right cell scrolls the window, as Crt did.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Shows the screen, then waits ms milliseconds (SleepMs: no time at all
// with instant delays).
void Delay(int ms);

// Resets window, attribute (07h) and cursor to the start-up state.
void ResetTextWindow();

}  // namespace platform

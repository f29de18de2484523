// Direct writes into the video buffer: the cell and attribute conventions, the
// screen height, the dBASE coordinate conversion, and the writer family that
// SAY, GET, READ, message boxes and boxes use. Rows and columns count from 1.
// A run past column 80 continues on the next row and stops at the buffer's
// end; nothing is ever written outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/video.h"

namespace base {

// Adapter facts of these writers. The adapter segment is kept as the number the
// PC used (B000h for the monochrome adapter, B800h for colour) so that the
// monochrome tests read as they always did; the cells themselves are the video
// buffer. There is no retrace to wait for and no multitasker buffer, so
// SnowWait and ShadowActive stay false.
constexpr std::uint16_t kMonoSegment = 0xB000;
constexpr std::uint16_t kColourSegment = 0xB800;
extern std::uint16_t VideoSeg;
extern bool SnowWait;
extern bool ShadowActive;

// (Bg x 16) OR Fg, kept to 8 bits.
std::uint8_t MakeAttr(int fg, int bg);

// The number of screen rows: the rows of the video buffer when above 24, else 25.
std::uint8_t LastScreenRow();

// (x, y) holds a dBASE (row, column) pair from 0; it becomes x := column + 1,
// y := row + 1, a result below 1 becomes 1, x is cut to 80 and y to
// LastScreenRow().
void DbaseXY(int& x, int& y);

// Window-relative positions made absolute: plus the current text window's top
// (WinRow) or left (WinCol) edge, less one.
int WinRow(int row);
int WinCol(int col);

// Byte offset of the cell at (row, col) in the video buffer: (row - 1) x 160 +
// (col - 1) x 2.
long VideoAddr(int row, int col);

// Every character of s from (row, col) on, in attr.
void FastWrite(std::string_view s, int row, int col, std::uint8_t attr);
// Every character of s from (row, col) on; the attributes stay.
void FastWriteText(std::string_view s, int row, int col);
// Sets the attribute of count cells from (row, col) on; the characters stay.
void FillAttr(int count, int row, int col, std::uint8_t attr);
// Copies count cells from (row, col) on into buf (cells outside the buffer read
// as blanks 0720h), and back.
void ScreenToMem(int row, int col, platform::Cell* buf, std::size_t count);
void MemToScreen(const platform::Cell* buf, int row, int col, std::size_t count);

// Attributes only, from the window-relative position (x, y) (a dBASE pair while
// DbaseCoords is set): count cells get fg + bg x 16.
void PaintAttr(int x, int y, int count, int fg, int bg);

// Adapter queries: an EGA or better always answers; mode 7 on the monochrome
// display, else 3.
bool EgaPresent();
std::uint8_t VideoMode();

// The multitasker shadow buffer: none answers, so ShadowActive becomes false
// and there is nothing to refresh.
void DetectShadowBuffer();
void UpdateShadowBuffer();

}  // namespace base

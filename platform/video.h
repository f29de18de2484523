// The video buffer: 80 columns by VideoRows() rows of 16-bit cells, character
// (code page 437) in the low byte, attribute in the high byte. Everything the
// toolkit shows goes through here; a presenter (terminal or headless) shows it.
#pragma once
#include <cstdint>
#include <cstddef>

namespace platform {

using Cell = std::uint16_t;
constexpr int kScreenCols = 80;

inline Cell MakeCell(std::uint8_t ch, std::uint8_t attr) { return static_cast<Cell>(ch | (attr << 8)); }
// The blank cell: a space in attribute 07h, what a cleared buffer holds.
constexpr Cell kBlankCell = 0x0720;

inline std::uint8_t CellChar(Cell c) { return static_cast<std::uint8_t>(c & 0xFF); }
inline std::uint8_t CellAttr(Cell c) { return static_cast<std::uint8_t>(c >> 8); }

// Rows of the buffer (25 unless set; 43 or 50 for tall modes; kept to 1..50).
// Changing it clears the buffer to blanks in attribute 07h; the text window
// becomes the whole screen.
int VideoRows();
void SetVideoRows(int rows);

// Cells as one array of 80 * VideoRows(), row by row. Offsets past the end are
// never valid: use the clipped routines below for anything computed.
Cell* VideoCells();
std::size_t VideoCellCount();

// Clipped access, 1-based column and row. Reads outside give a blank 0720h;
// writes outside are ignored.
Cell GetCell(int col, int row);
void PutCell(int col, int row, Cell c);

// Writes count cells from the linear offset (0-based cell index) on; a run past
// column 80 continues on the next row and stops at the buffer's end. Returns
// the number of cells written.
std::size_t PutCells(std::size_t offset, const Cell* cells, std::size_t count);
std::size_t GetCells(std::size_t offset, Cell* cells, std::size_t count);

// The hardware cursor: 1-based position and the BIOS shape word (start line in
// the high byte, end line in the low byte; bit 5 of the start byte, as in
// 2020h, hides it, and so does a position off the screen). The start-up shape
// is 0607h, 0C0Dh on the monochrome adapter. The terminal shows a shape of
// half the cell or more as a block, a smaller one as its normal cursor.
constexpr std::uint16_t kColourCursor = 0x0607;  // lines 6 to 7: the colour start-up shape
constexpr std::uint16_t kMonoCursor = 0x0C0D;    // lines 12 to 13: the monochrome one
void SetCursorPos(int col, int row);
int CursorCol();
int CursorRow();
void SetCursorShape(std::uint16_t shape);
std::uint16_t CursorShape();

// Bit 7 of an attribute: blink (true, default) or bright background.
void SetBlink(bool on);
bool BlinkOn();

// Monochrome adapter (video mode 7) or colour (mode 3). Default colour;
// DEPR_MONO=1 in the environment selects monochrome.
bool MonoDisplay();
void SetMonoDisplay(bool mono);

}  // namespace platform

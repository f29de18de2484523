// The windows module: saved screen rectangles and the window stack, whole
// screen saves, the cursor hidden and brought back, the display questions
// (video mode, adapter, colour display, screen rows) and the attribute
// mapping of screen images on monochrome screens.
//
// Coordinates are absolute screen positions from 1. Every save and restore
// copies a rectangle row by row as runs of cells in the video buffer: a row
// that runs past column 80 continues on the next row, as on the PC, and cells
// before the first or after the last cell of the buffer read as blanks
// (0720h) and are never written. A save and its restore therefore always
// agree, whatever rectangle the caller passes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace screen {

// One saved rectangle. Buffer holds the cells row by row, top row first, each
// row X2 - X1 + 1 cells; empty means nothing is saved. Size is its size in
// bytes (two per cell). Keep: the cells stay after a restore, for another.
// Next links the window stack (unused in a caller's own record).
struct WindowSave {
  std::uint8_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::vector<platform::Cell> Buffer;
  std::uint32_t Size = 0;
  bool Keep = false;
  WindowSave* Next = nullptr;
};

// Where the next restored rectangle (or screen image) is put with its top left
// corner; 255 = where it was saved. Both must differ from 255 for a move; both
// go back to 255 after use.
extern std::uint8_t ScreenAtRow;  // default 255
extern std::uint8_t ScreenAtCol;  // default 255
// Attribute translation of screen images: 128 entries indexed by the low seven
// bits of an attribute, the blink bit kept. Not set by default.
extern const std::uint8_t* AttrTable;
// Maps the colour attributes of screen images to monochrome ones (default false).
extern bool MonoMap;
// A 101/102-key keyboard is in use (the menus read it); set at start-up.
extern bool EnhancedKeyboard;

// The attribute of a screen image cell as it is shown: through AttrTable when
// set, else through the monochrome mapping when MonoMap is on (the blink bit
// kept; 70h when a background bit is set, else 0Fh with the intensity bit,
// else 07h), else unchanged.
std::uint8_t MapAttribute(std::uint8_t attr);

// The newest saved rectangle of the window stack; nullptr when empty.
WindowSave* WindowStackTop();

// Saves the rectangle into W (255 in any corner: the whole current text
// window). Too little memory: error 217, W without cells.
void SaveWindowArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, WindowSave& w);
// Writes W's cells back, at ScreenAtCol/ScreenAtRow when both are set (W
// keeps the moved corners), and frees them unless W.Keep.
void RestoreWindowArea(WindowSave& w);
// Saves the rectangle and pushes it on the window stack; PopWindow writes the
// newest back and drops it (error 218 on an empty stack).
void PushWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
void PopWindow();

// The first 80 x 25 cells of the screen, whatever its height.
using ScreenSaveBuffer = std::array<platform::Cell, 2000>;
void SaveScreen(ScreenSaveBuffer& buf);
void RestoreScreen(const ScreenSaveBuffer& buf);

// Remembers the cursor shape (not when the cursor is already hidden) and hides
// the cursor; RestoreCursor gives it the remembered shape (0607h as 0C0Dh on
// the monochrome screen).
void SaveAndHideCursor();
void RestoreCursor();

// The video mode: 7 on the monochrome screen, else 3.
std::uint8_t GetVideoMode();
// The adapter code: 0500h (a VGA with colour display), 0501h (a VGA with a
// monochrome display) on the monochrome screen. The high byte is the family:
// 3 CGA, 4 EGA, 5 VGA, 6 MCGA.
std::uint16_t VideoAdapter();
// False in mode 7; else true for the colour adapters 0300h, 0400h, 0500h, 0600h.
bool IsColorDisplay();
// Text rows: the rows of a taller mode (more than 26), else 25.
std::uint8_t ScreenRows();
// The cursor's absolute column and row.
std::uint8_t WhereXAbs();
std::uint8_t WhereYAbs();

// The module's error setter: SetBaseError with the same code and text.
void SetWindowError(int code, std::string_view text);

// The module's start-up (once, in the start-up order): video facts, the
// start-up cursor shape, the keyboard type, and its exit procedure.
void ScreenKitInit();

}  // namespace screen

// The mouse-aware key reader: one 8-bit code per key or mouse event. Ordinary
// keys give their character; extended keys give scan code + 128 (scan 15 to
// 127, where mapped) or scan code + 6 (scan 128 to 140); the mouse gives 128
// up, 129 down, 130 left, 131 right, 132 right button, 133 left button. The
// mouse is read from the terminal's mouse reports on the one input queue; it
// is used only when the terminal can report it.
#pragma once
#include <cstdint>

namespace base {

// The mouse codes.
constexpr std::uint8_t kMouseUp = 128, kMouseDown = 129, kMouseLeft = 130, kMouseRight = 131,
                       kMouseRightButton = 132, kMouseLeftButton = 133;

extern bool MouseAvailable;         // set at start-up: the terminal reports the mouse
extern std::uint16_t MoveThreshold;  // columns past the centre before a step counts (1 with a mouse)
extern void (*MouseIdleHook)();      // once per pass while waiting
extern void (*MousePostHook)(std::uint8_t& code);  // sees, and may change, every code
extern bool ClickOn;                 // each key read makes a short click

// Waits for a key or a mouse event and returns its code (see above). The
// pointer is parked at column 40, row 13 first; a movement of more than one
// row, or more than MoveThreshold columns, from there is one step. Extended
// keys without a code are dropped and the next key decides.
std::uint8_t ReadKeyMouse();

// The code of an extended key's scan code; false when it has none.
bool ExtendedKeyCode(std::uint8_t scan, std::uint8_t& code);

// The mouse "driver": present when the terminal reports the mouse.
bool MousePresent();
// Resets the pointer state (centre of the screen, no buttons, no presses, no
// terminal report remembered); true when the terminal reports the mouse.
bool ResetMouse();
// Buttons 0 none, 1 left, 2 right, 3 both; the pointer's cell from 1.
void ReadMouse(std::uint8_t& buttons, std::uint16_t& col, std::uint16_t& row);
void SetMousePos(int col, int row);
// True when the button (0 left, 1 right) was pressed since the last call.
bool MouseButtonPressed(int button);

// When ClickOn: 1000 Hz then 50 Hz, 5 ms, silence.
void KeyClick();
// Both hooks to do-nothing procedures, ClickOn := false.
void ResetMouseHooks();
// The module's start-up: mouse detection, threshold, default hooks.
void MouseKeysInit();

}  // namespace base

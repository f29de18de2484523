// The cursor: its shapes (start line in the high byte, end line in the low
// byte), its visibility, and the video and cursor set-up of the forms module.
#pragma once
#include <cstdint>

namespace base {

constexpr std::uint16_t kHiddenCursor = 0x2020;
// The insert shapes; the overwrite shapes are the adapters' start-up shapes
// (platform::kColourCursor, platform::kMonoCursor).
constexpr std::uint16_t kColourInsertCursor = 0x0407;
constexpr std::uint16_t kMonoInsertCursor = 0x070D;

// The overwrite and insert shapes (set by SetUpFormsVideo: monochrome 0C0Dh
// and 070Dh, colour 0607h and 0407h) and the shape found at start-up.
extern std::uint16_t OverwriteCursor;
extern std::uint16_t InsertCursor;
extern std::uint16_t StartupCursor;

// True when the cursor shows: start line below 14 in mode 7 (below 8 in other
// modes), and its position on the screen.
bool CursorVisible();
void HideCursor();
// InsertCursor while InsertMode is set, else OverwriteCursor.
void ShowCursor();
void SetCursorShape(std::uint16_t shape);
// The current shape; 0607h reads as 0C0Dh on the monochrome adapter.
void GetCursorShape(std::uint16_t& shape);

// The forms module's video set-up: adapter segment, cursor shapes, retrace
// decision, shadow-buffer detection, start-up cursor.
void SetUpFormsVideo();

}  // namespace base

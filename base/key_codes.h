// The names of the keys. GetKey (base/key_input.h) gives a character, or a 0
// and then the key's PC scan code: the scan codes are in namespace scan. The
// mouse-aware reader (base/mouse_keys.h) gives every key in one byte: a
// character as itself, an extended key as 128 + its scan code, the mouse as
// 128 to 133: those one-byte codes are in namespace key.
#pragma once
#include <cstdint>

namespace base {

namespace scan {
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kAltE = 18, kAltD = 32, kAltX = 45;
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                       kF9 = 67, kF10 = 68;
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                       kPgDn = 81, kIns = 82, kDel = 83;
constexpr std::uint8_t kShiftF1 = 84, kShiftF10 = 93, kCtrlF1 = 94, kCtrlF10 = 103, kAltF1 = 104, kAltF10 = 113;
constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118, kCtrlHome = 119,
                       kCtrlPgUp = 132;
}  // namespace scan

namespace key {
// An extended key as one byte.
constexpr std::uint8_t Extended(std::uint8_t scanCode) { return static_cast<std::uint8_t>(128 + scanCode); }

constexpr std::uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr std::uint8_t kShiftTab = Extended(scan::kShiftTab);  // 143
constexpr std::uint8_t kAltE = Extended(scan::kAltE), kAltD = Extended(scan::kAltD);
constexpr std::uint8_t kF1 = Extended(scan::kF1), kF3 = Extended(scan::kF3), kF4 = Extended(scan::kF4),
                       kF5 = Extended(scan::kF5), kF8 = Extended(scan::kF8), kF9 = Extended(scan::kF9),
                       kF10 = Extended(scan::kF10);  // 187 ... 196
constexpr std::uint8_t kHome = Extended(scan::kHome), kUp = Extended(scan::kUp), kPgUp = Extended(scan::kPgUp),
                       kLeft = Extended(scan::kLeft), kRight = Extended(scan::kRight), kEnd = Extended(scan::kEnd),
                       kDown = Extended(scan::kDown), kPgDn = Extended(scan::kPgDn), kIns = Extended(scan::kIns),
                       kDel = Extended(scan::kDel);  // 199 ... 211
constexpr std::uint8_t kShiftF1 = Extended(scan::kShiftF1), kCtrlF1 = Extended(scan::kCtrlF1);  // 212, 222
constexpr std::uint8_t kCtrlLeft = Extended(scan::kCtrlLeft), kCtrlRight = Extended(scan::kCtrlRight);  // 243, 244
}  // namespace key

}  // namespace base

// The one input queue: BIOS key words (scan code high byte, character low byte)
// and mouse reports, filled from the terminal (raw mode, decoded to PC scan
// codes), from a key script, or by tests.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct InputEvent {
  bool mouse = false;         // false: a key
  std::uint16_t keyWord = 0;  // key: scan code << 8 | character (0 for extended keys)
  int col = 0, row = 0;       // mouse: 1-based cell of the pointer
  std::uint8_t buttons = 0;   // mouse: bit 0 left, bit 1 right, bit 2 middle
};

// Keys only (mouse reports in front of a key are skipped and dropped):
bool KeyAvailable();                    // a key can be read now (polls input)
bool PeekKeyWord(std::uint16_t& word);  // the waiting key, not removed
std::uint16_t ReadKeyWord();            // waits (sleeping, showing the screen first)
void FlushKeys();                       // drops every waiting key and report

// Keys and mouse reports together, in arrival order:
bool InputAvailable();
bool PeekInput(InputEvent& ev);
InputEvent ReadInput();  // waits

// Queue for tests and scripts.
void PushKeyWord(std::uint16_t word);
void PushInput(const InputEvent& ev);
// Feeds raw terminal bytes through the decoder into the queue, as if typed.
void PushTerminalBytes(std::string_view bytes);
// Decodes terminal bytes into events. A lone Esc at the end of the bytes is a
// key when escIsFinal, else it is left (as the first byte of rest) for more.
std::vector<InputEvent> DecodeTerminalBytes(std::string_view bytes, bool escIsFinal, std::string* rest = nullptr);

// Key script for headless runs: the environment variable DEPR_KEYS holds
// terminal bytes (with the escapes \e, \r, \n, \t, \xHH, \\); DEPR_KEYS_FILE
// names a file of raw bytes. When a headless program waits for a key and the
// script is used up, the program ends with status 3 ("key script exhausted").
void LoadKeyScriptFromEnvironment();

// Keyboard shift states of the last key where the terminal told them.
struct ShiftState { bool shift = false, ctrl = false, alt = false, scrollLock = false; };
ShiftState CurrentShiftState();

// Mouse reports are asked of the terminal only after EnableMouse(true).
void EnableMouse(bool on);
bool MouseAvailable();  // the terminal presenter is on (mouse reports can come)

}  // namespace platform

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
bool KeyAvailable();                    // a key can be read now (polls input, never sleeps)
bool PeekKeyWord(std::uint16_t& word);  // the waiting key, not removed
std::uint16_t ReadKeyWord();            // waits (sleeping, showing the screen first)
void FlushKeys();                       // drops every waiting key and report

// Keys and mouse reports together, in arrival order:
bool InputAvailable();
bool PeekInput(InputEvent& ev);
InputEvent ReadInput();  // waits

// The key-waiting test of a loop that must keep doing something while no key
// comes (an idle procedure): shows the screen, then waits up to ms
// milliseconds (sleeping) for input; true when a key or report is waiting.
// Headless with the queue empty it ends the program like a key wait
// ("key script exhausted", status 3).
bool WaitInput(int ms);

// Whether a key wait can still be answered: the terminal is read, or keys
// wait in the queue (a key script, a test). Headless with the queue empty no
// key can come, and a wait for one would never end.
bool KeysCanCome();

// The key-waiting test of a polling loop found nothing waiting. When no file
// was read or written since the last such call, the loop only waits (for a
// key or a time-out): the screen is shown and the call sleeps up to ms
// milliseconds, coming back early when input or a signal comes, so that the
// wait does not spin. A loop over records that looks for a key between
// records never sleeps here. Never ends the program, headless either.
void PauseWhenIdle(int ms);
int IdlePauses();  // the sleeps taken so far

// Queue for tests and scripts.
void PushKeyWord(std::uint16_t word);
void PushInput(const InputEvent& ev);
// Feeds raw terminal bytes through the decoder into the queue, as if typed.
void PushTerminalBytes(std::string_view bytes);
// Decodes terminal bytes into events. A lone Esc at the end of the bytes is a
// key when escIsFinal, else it is left (as the first byte of rest) for more;
// so is an unfinished sequence or UTF-8 character. Keys: F1-F10 59-68, Shift
// 84-93, Ctrl 94-103, Alt 104-113 (F11/F12 133/134 and up), Home 71 Up 72
// PgUp 73 Left 75 Right 77 End 79 Down 80 PgDn 81 Ins 82 Del 83, Ctrl-Left
// 115 Ctrl-Right 116 Ctrl-End 117 Ctrl-PgDn 118 Ctrl-Home 119 Ctrl-PgUp 132,
// Esc+letter is Alt-letter (the letter's scan code, character 0), ESC [ Z
// Shift-Tab (scan 15), 127 and 8 Backspace (0E08h), 13 Enter (1C0Dh), 10
// Ctrl-J (240Ah, as typed: no CR translation),
// Esc 011Bh, Tab 0F09h; other characters with their US scan codes, UTF-8
// characters that code page 437 has as their byte (scan 0). SGR mouse
// reports (ESC [ < b ; x ; y M/m) become mouse events; the wheel is dropped.
std::vector<InputEvent> DecodeTerminalBytes(std::string_view bytes, bool escIsFinal, std::string* rest = nullptr);

// Key script for headless runs: the environment variable DEPR_KEYS holds
// terminal bytes (with the escapes \e, \r, \n, \t, \xHH, \\); DEPR_KEYS_FILE
// names a file of raw bytes. When a headless program waits for a key and the
// script is used up, the program ends with status 3 ("key script exhausted"
// on stderr). The bytes are decoded as if typed at once, so "\ex" is Alt-X
// and "\e[A" is Up; the escape \p is a pause (as the Esc time-out), so
// "\e\px" is Esc and then x. Enter is "\r" ("\n" is Ctrl-J). DEPR_KEYS comes
// first, then the file. StartPresenter loads the script (once).
void LoadKeyScriptFromEnvironment();
// Pushes a script in the DEPR_KEYS form (escapes and pauses) into the queue.
void PushKeyScript(std::string_view script);

// Keyboard shift states of the last key read (ReadKeyWord, ReadInput) where
// the terminal told them (modifier parameters, Esc prefix, control bytes).
struct ShiftState { bool shift = false, ctrl = false, alt = false, scrollLock = false; };
ShiftState CurrentShiftState();

// The BIOS keyboard flag byte as programs keep and restore it: the toggles in
// the high four bits (Insert 80h, Caps Lock 40h, Num Lock 20h, Scroll Lock
// 10h), the shift states in the low four. The terminal reports no toggles, so
// it holds what was last written (0 at start) and changes no key's meaning.
std::uint8_t KeyboardFlags();
void SetKeyboardFlags(std::uint8_t flags);

// Mouse reports are asked of the terminal only after EnableMouse(true). A
// terminal that closes (end of input) ends the program as a hang-up (129).
void EnableMouse(bool on);
bool MouseAvailable();  // the terminal presenter is on (mouse reports can come)

}  // namespace platform

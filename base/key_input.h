// The base key reader: one character per call, an extended key as a zero
// followed on the next call by its scan code; the idle procedure while no key
// is waiting; a key sequence that must be typed before input goes on; and the
// help hot keys that call the program's help procedure (base/hooks.h holds
// IdleHook and HelpProc).
//
// Characters and scan codes are bytes (code page 437), returned unsigned so
// that comparisons with codes above 127 hold.
#pragma once
#include <cstdint>
#include <string>

namespace base {

// GetKey returned 0 for an extended key; its scan code comes next.
extern bool ExtPending;
// While not empty, typed keys are matched against it and not passed on
// (at most 40 characters; store it in upper case unless KeySequenceCase).
extern std::string KeySequence;
extern bool KeySequenceCase;   // true: matched as typed; false: a..z upper-cased
extern std::uint8_t SequencePos;  // characters matched so far
// The help hot keys, as 128 + scan code: F1, Shift-F1, Ctrl-F1.
extern bool HelpKeysOn;            // default false
extern std::uint8_t HelpKeys[3];   // 187, 212, 222
// Which kind of input runs: 0 nobody (help keys off), 1 menu, 2 message box,
// 3 READ, 4 file picker, 8 and 9 the editor (help keys off), 10 WaitKey,
// 11 a caller's own READ context. The reading module sets it and puts the
// previous value back when it ends.
extern std::uint8_t InputContext;
// Character and scan code of the waiting key, as last looked at.
extern std::uint8_t PeekChar, PeekScan;

// True when a key, or the second byte of an extended key, can be read. While
// none can it runs IdleHook (cursor and DbaseCoords kept around it). A help hot
// key is taken here: the keyboard is emptied, HelpProc is called with the
// scan code, and the result is false; with no HelpProc it raises error 220.
// Asked again with no key and no file work in between (a loop that waits for
// a key or a time-out), it sleeps a few milliseconds before it says false.
bool KeyWaiting();

// Waits until KeyWaiting and returns one character: for an extended key 0,
// and the scan code on the next call.
std::uint8_t GetKey();

// One step of the key-sequence matching (KeyWaiting calls it).
void MatchKeySequence();

// Writes Prompt at the cursor (when not empty), waits for a key and drops it
// with every key typed ahead. InputContext is 10 meanwhile, 0 afterwards.
void WaitKey(const std::string& prompt);

}  // namespace base

// READ: the editing loop over the GETs of the current level, its keys, the
// checks on leaving a GET (required, range, date and time validity, VALID),
// the ways out and the values they store, the time-out, and the procedures a
// GET or a function key may carry.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// How the last READ ended:
//   0  ran past the last GET, or Ctrl-End (^W)
//  -1  PgDn (^N), a key of ExitKeys, or a procedure that asked to end READ
//  -2  PgUp (^P), or moving up or left out of the first GET
//   1  ^Q            2  Esc while EscapeOn          3  the time-out
extern std::int8_t ReadResult;
// The last key READ read: a character as typed, an extended key as its code
// in READ's key map, or the ExitKeys value that ended READ.
extern std::uint8_t LastKey;
// The GET being edited was changed by typing, deleting or clearing.
extern bool Updated;
// Procedures of the extended codes 59..113 (function keys with and without
// Shift, Ctrl and Alt); empty at start-up. A key without one does nothing.
extern std::array<void (*)(), 55> KeyProcs;
void SetKeyProc(std::uint8_t scan, void (*proc)());

// What the procedures READ calls (WHEN, VALID, function keys) share with it.
extern std::string* HookEditText;  // the edit text of the GET being edited
extern std::uint8_t HookGetIndex;  // its Index
extern bool HookValid;             // a VALID procedure sets it false to refuse
extern bool HookRepaint;           // show all GETs again afterwards
extern std::uint8_t SGNextField;   // GET to go to next (0 none); also READ's first
extern bool HookExitRead;          // end READ (result -1)
extern bool HookSkipField;         // leave this GET at once

// Edits the GETs of the current level, stores every value back and clears
// them.
void ReadGets();

// Seconds since the tick counter's origin (ticks / 18.20648193).
std::uint32_t SecondsNow();

// The date checks of READ on an edit text in the national order (8 or 10
// characters): true for a valid or an all-blank date. With CenturyOn a year
// of 1..99 is completed by the two-digit-year window in the text itself.
// Refusal sounds the bell.
bool ValidEditDate(std::string& text);
// A time text: blanks become '0'; minutes and seconds at most 59, and the
// first pair of a five-character time too unless hoursAndMinutes.
bool ValidEditTime(std::string& text, bool hoursAndMinutes);
// Year, month and day of a date text as one number that orders dates of the
// same width.
double DateToNumber(std::string_view text, int width);

}  // namespace screen

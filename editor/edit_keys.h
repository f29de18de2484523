// The editor's keys: the two key tables that turn a control key, a prefix
// sequence (^K, ^O, ^Q and the empty rows ^J, ^U, ^Z) or an extended key into
// a numbered command, the program's key procedures, the dispatcher and the
// edit loop with its automatic save.
#pragma once
#include <array>
#include <cstdint>

namespace editor {

// Row r (1..27) is the control code r (^A .. ^Z, Esc); column 0 the key alone
// (0 there makes it a prefix), columns 1..26 the prefix and A..Z, 27 and "[".
using ControlKeyRow = std::array<std::uint8_t, 28>;
extern std::array<ControlKeyRow, 28> ControlKeyTable;  // row 0 unused
// The command of an extended key, by scan code.
extern std::array<std::uint8_t, 241> ScanKeyTable;

// Command codes that are not commands: none, not looked up, a user key.
constexpr std::uint8_t kUnbound = 0, kUndefined = 254, kUserKey = 255;

extern std::uint8_t EditCommand;
// The last key: its character, or an extended key's scan code + 128.
extern std::uint16_t LastKey;

// Enters every binding (EditInit).
void InitKeyTables();

// Reads one key: IsCommand for control keys (up to 27) and extended keys,
// else ch is the typed character.
void EditKeyRead(bool& isCommand, std::uint8_t& ch);
// Turns LastKey (with the second key of a prefix) into EditCommand and
// carries it out, through the program's key procedures where they are set.
void TranslateKey();
// Carries out EditCommand.
void HANDLEFUNC();
// Keys until the edit ends.
void EditLoop();

}  // namespace editor

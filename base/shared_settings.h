// Settings that modules low in the build order read while a later module owns
// them: the forms module sets them (SayColor, InputColor, InsertMode,
// EscapeOn, MessageRow), the direct video routines the coordinate mode; the
// key reader, the table engine's Pack, the boxes and the message boxes only
// read them. Declared here so that nothing below the forms module has to
// include it.
#pragma once
#include <cstdint>

namespace base {

// The dBASE coordinate mode: routines that take a screen position read it as
// a 0-based (row, column) pair while it is set.
extern bool DbaseCoords;      // default false
// Attribute of labels, Say texts and boxes.
extern std::uint8_t SayColor;  // default 07h
// Attribute of the field being edited (low nibble foreground, high nibble
// background); 0 = the field's own colour. The message box's colour code #3
// writes in it.
extern std::uint8_t InputColor;  // default 0
// Typing inserts (true) or overwrites.
extern bool InsertMode;       // default false
// Esc ends a READ (and may abandon a Pack).
extern bool EscapeOn;         // default false
// Screen row of the forms module's range line and of Pack's question.
extern std::uint8_t MessageRow;  // default 1

}  // namespace base

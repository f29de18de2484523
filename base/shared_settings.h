// Settings that modules low in the build order read while a later module owns
// them. The forms module (screen/form_settings.h) owns SayColor, InputColor,
// InsertMode, EscapeOn, MessageRow and the box settings: it documents them,
// its setters change them and it re-exports them as its own; the key reader,
// the cursor routines, the table engine's Pack, the boxes and the message
// boxes only read them. They are stored here, with their defaults, so that
// nothing below the forms module has to include or link it. The coordinate
// mode belongs to the direct video routines.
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

// The box settings (base/boxes.h draws with them):
// DrawBox clears the inside first (default true).
extern bool BoxClearOn;
// ExplodeBox zooms: 0 always, 2 when bit 6 of the style is set (default),
// any other value never.
extern std::uint8_t ExplodeMode;
// Milliseconds between zoom steps (default 20).
extern std::uint8_t ExplodeDelay;

}  // namespace base

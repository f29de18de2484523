// Menus read off the screen: right after a screen image with a menu is drawn,
// the menu rectangle's characters and attributes are read back from the
// screen, its items and hot keys found, and a light bar runs over them. A
// rectangle one row high is a horizontal menu (its words are the items), any
// taller one a vertical menu (its rows are the items). The results are left in
// the module variables below.
//
// Items: a vertical item is a row holding an item start character (10h, 21h
// to A8h, E0h to F0h); a horizontal item starts at a hot-key character (21h to
// A8h, E0h to F0h) and runs while word characters (21h to AFh, E0h to FFh)
// follow. The hot key is the item's first character upper-cased, unless
// exactly one hot-key character of the item stands in another attribute than
// that first character: the highlighted letter.
//
// Keys: Down/Space/Tab next item, Up/Shift-Tab previous (vertical); Right,
// Space, Tab next, Left, Shift-Tab previous (horizontal); both wrap. Enter
// chooses the item under the bar, a hot key its item, Esc ends without a
// choice (while MenuEscAllowed). Left and Right end a vertical menu on the
// current item (MenuSideExits), Up, Down, PgUp, PgDn, Home and End a
// horizontal one (MenuNavKeys).
#pragma once
#include <cstdint>
#include <string>

namespace screen {

// Settings (defaults in brackets).
extern int MenuStartItem;       // (1) the item the bar starts on; after a choice its ordinal
extern std::uint8_t MenuTimeout;  // (0) seconds without a key that act as Esc; 0 none
extern bool MenuEscAllowed;     // (true)
extern bool MenuSideExits;      // (true)
extern bool MenuNavKeys;        // (true)
extern std::string MenuExitKeys;  // scan codes of extended keys that call MenuExitHook
extern void (*MenuIdleHook)();  // while the menu waits for a key
extern void (*MenuMoveHook)();  // after the bar was placed on an item, and once after the choice
extern void (*MenuExitHook)();  // after an exit key; sets MenuQuit to choose the current item
extern bool MenuQuit;
// Attribute of the light bar; every screen image sets it from its header.
// 0: the attribute under the bar with the bits 77h inverted.
extern std::uint8_t MenuBarAttr;

// Results; while the menu runs they describe the item under the bar.
extern std::string MenuChoiceText;  // upper-cased; empty after Esc
extern int MenuChoiceNo;            // ordinal; 0 after Esc
extern char MenuChoiceKey;          // hot key; a blank after Esc
extern char MenuLastKey;            // the last menu code (13 after Enter)
extern bool MenuExitKeyHit;

// Set by the screen image that asks for a menu; RunScreenMenu clears it.
extern bool SqzMenuFlag;

// Runs the menu over the rectangle (absolute screen positions) when
// SqzMenuFlag is set. No item: error 254 "ERROR: No menu choices found.".
void RunScreenMenu(int left, int top, int right, int bottom);

}  // namespace screen

// Settings of the forms module (SAY, GET and READ): colours, delimiters, the
// keys and switches READ obeys, the template characters, the letters that
// stand for true and false in each country, and the bell; with their setters,
// the national switch SetCountry and the module's error setter.
//
// SayColor, InputColor, InsertMode, EscapeOn, MessageRow and the box
// settings are this module's too; they are stored in base/shared_settings.h
// so that the key reader, the cursor routines, the table engine, the boxes
// and the message boxes can read them without linking the forms module, and
// are re-exported here.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/shared_settings.h"

namespace screen {

// A set of characters (code page 437 bytes).
using CharSet = std::bitset<256>;
CharSet CharsOf(std::string_view chars);
inline bool InSet(const CharSet& set, char ch) { return set.test(static_cast<unsigned char>(ch)); }

using base::BoxClearOn;
using base::EscapeOn;      // Esc ends a READ (default false)
using base::ExplodeDelay;
using base::ExplodeMode;
using base::InputColor;    // the field being edited; 0 = its GetAttr
using base::InsertMode;    // typing inserts (default false: overwrites)
using base::MessageRow;    // screen row of the range line (default 1)
using base::SayColor;      // labels and Say texts (default 07h)

extern std::uint8_t GetColor;     // GET fields (default 70h)
// Copied into each new GET (at most one character each; default empty).
extern std::string LeftDelimiter, RightDelimiter;
extern CharSet ExitKeys;          // keys that end a READ at once
extern std::uint16_t ReadTimeout; // seconds without a key that end a READ; 0 none
extern bool ConfirmOn;            // typing past the end stays in the field
extern bool ArrowsStay;           // cursor keys do not leave the field
// Only 32..126 and the national letters (15h 81h 84h 8Eh 94h 99h 9Ah E1h).
extern bool PrintableOnly;
extern bool RangeMessages;        // a range failure shows the range line (default true)
// Template characters that stand for a typed character (! # 9 A L X Y a x).
extern CharSet PictureMaskChars;
// A further template character (default '|'), active in a READ while
// CustomMaskSet is not empty; it accepts the characters of CustomMaskSet.
extern char CustomMaskChar;
extern CharSet CustomMaskSet;
extern CharSet BoolInputLetters;  // letters a logical field accepts (F N T Y f n t y)
extern CharSet TrueLetters;       // upper-cased letters stored as true (T Y)
extern CharSet FalseLetters;      // upper-cased letters stored as false (blank F N)
// The letters shown for false and for true (N, Y).
extern std::array<char, 2> BoolLetters;
extern std::uint16_t BellFreq;    // Hz (default 550)
extern std::int16_t BellCount;    // sounds per bell; 0 or less is silent (default 0)
extern std::uint16_t BellTime;    // ms of one sound and of the pause between (100)
// At the end of a READ the fields lose their delimiters and take the label
// colour (default true).
extern bool GetsToSayAfterRead;

// SayColor from SayFg/SayBg and GetColor from GetFg/GetBg, through the text
// colour setters of the screen output, which is left at SayColor.
void SetColors(std::uint8_t sayFg, std::uint8_t sayBg, std::uint8_t getFg, std::uint8_t getBg);
void GetColors(std::uint8_t& sayFg, std::uint8_t& sayBg, std::uint8_t& getFg, std::uint8_t& getBg);
void SetInputColor(std::uint8_t fg, std::uint8_t bg);  // InputColor := fg + 16 x bg
void AllowAllChars();                                  // PrintableOnly := false
void EnableEscape();                                   // EscapeOn := true
void SetDateFormat(std::uint8_t format);               // 0..6, else 0
// CountryCode and DateFormat := code (0 outside 0..6), then the logical
// letters and separators of that country; code 1 keeps them.
void SetCountry(std::uint8_t code);
// The bell: BellCount sounds of BellFreq Hz for BellTime ms, BellTime ms apart.
void Beep();
// The forms module's error setter: the contract of base::SetBaseError.
void SayGetError(int code, std::string_view text);

}  // namespace screen

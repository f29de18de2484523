/*
 * Holds the forms module's switches, colours and character sets as global variables with their
 * defaults, along with the setters that change them. Colours are built through the screen's own
 * text attribute: ColourFrom sets it and reads it back. SetCountry takes the logical letters and
 * number separators from a table and also sets the country code and date format kept in base.
 */
#include "screen/form_settings.h"

#include "base/errors.h"
#include "base/national.h"
#include "platform/clock.h"
#include "platform/textwin.h"

namespace screen {

CharSet CharsOf(std::string_view chars) {
  CharSet set;
  // The cast keeps codes above 127 from turning negative and pointing outside the 256 bits.
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

std::uint8_t GetColor = 0x70;
std::string LeftDelimiter, RightDelimiter;
CharSet ExitKeys;
std::uint16_t ReadTimeout = 0;
bool ConfirmOn = false;
bool ArrowsStay = false;
bool PrintableOnly = false;
bool RangeMessages = true;
CharSet PictureMaskChars = CharsOf("!#9ALXYax");
char CustomMaskChar = '|';
CharSet CustomMaskSet;
CharSet BoolInputLetters = CharsOf("FNTYfnty");
CharSet TrueLetters = CharsOf("TY");
CharSet FalseLetters = CharsOf(" FN");
std::array<char, 2> BoolLetters = {'N', 'Y'};
std::uint16_t BellFreq = 550;
std::int16_t BellCount = 0;
std::uint16_t BellTime = 100;
bool GetsToSayAfterRead = true;

namespace {

std::uint8_t ColourFrom(std::uint8_t fg, std::uint8_t bg) {
  platform::TextColor(fg);
  platform::TextBackground(bg);
  return platform::TextAttr();
}

struct CountryLetters {
  const char* trueLetters;
  const char* falseLetters;
  char shownFalse, shownTrue;
  const char* inputLetters;
  char decimal, thousands;
};

// By country code 0..6; code 1 keeps what is set.
const CountryLetters kCountries[7] = {
    {"TY", " FN", 'N', 'Y', "FNTYfnty", '.', ','},
    {nullptr, nullptr, 0, 0, nullptr, 0, 0},
    {"TY", " FN", 'N', 'Y', "FNTYfnty", '.', ','},
    {"SV", " IN", 'N', 'S', "INSVinsv", ',', '.'},
    {"OV", " IN", 'N', 'O', "INOVinov", ',', '.'},
    {"JR", " FN", 'N', 'J', "FJNRfjnr", ',', '.'},
    {"SV", " FN", 'N', 'S', "FNSVfnsv", ',', '.'},
};

}  // namespace

void SetColors(std::uint8_t sayFg, std::uint8_t sayBg, std::uint8_t getFg, std::uint8_t getBg) {
  GetColor = ColourFrom(getFg, getBg);
  // Comes last because ColourFrom changes the screen's text attribute; in the other order, output
  // would go on in the field colours.
  SayColor = ColourFrom(sayFg, sayBg);
}

void GetColors(std::uint8_t& sayFg, std::uint8_t& sayBg, std::uint8_t& getFg, std::uint8_t& getBg) {
  sayFg = SayColor & 15;
  // A value of 70h splits into foreground 0 and background 7.
  sayBg = SayColor >> 4;
  getFg = GetColor & 15;
  getBg = GetColor >> 4;
}

// Foreground 15 on background 1 gives 31 (1Fh). Unlike SetColors, this leaves the screen's text
// attribute alone.
void SetInputColor(std::uint8_t fg, std::uint8_t bg) { InputColor = static_cast<std::uint8_t>(fg + 16 * bg); }

void AllowAllChars() { PrintableOnly = false; }

void EnableEscape() { EscapeOn = true; }

void SetDateFormat(std::uint8_t format) { base::DateFormat = format <= 6 ? format : 0; }

void SetCountry(std::uint8_t code) {
  if (code > 6) code = 0;
  base::CountryCode = code;
  SetDateFormat(code);
  const CountryLetters& c = kCountries[code];
  // Going from code 3 to code 1 changes the country code and date format but leaves the letters S
  // and V and the decimal comma in force.
  if (c.trueLetters == nullptr) return;
  TrueLetters = CharsOf(c.trueLetters);
  FalseLetters = CharsOf(c.falseLetters);
  BoolLetters = {c.shownFalse, c.shownTrue};
  BoolInputLetters = CharsOf(c.inputLetters);
  base::DecimalChar = c.decimal;
  base::ThousandsChar = c.thousands;
}

void Beep() {
  platform::NoSound();
  for (int i = 0; i < BellCount; ++i) {
    platform::Sound(BellFreq);
    platform::Delay(BellTime);
    platform::NoSound();
    // No pause follows the last sound: two sounds of 100 ms take 300 ms in all.
    if (i + 1 < BellCount) platform::Delay(BellTime);
  }
}

void SayGetError(int code, std::string_view text) { base::SetBaseError(code, text); }

}  // namespace screen

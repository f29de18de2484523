/*
 * Tests the settings the forms share with the base module: that both names reach one variable,
 * what SetCountry and SetDateFormat store, how colours are packed into attributes, and how often
 * Beep sounds. All of these are globals, so the fixture or the test itself puts them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/national.h"
#include "base/shared_settings.h"
#include "platform/clock.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"

namespace {

// Lists a set's members in ascending code order, so that sets compare as strings. c is an int
// because a byte counter would never reach 256.
std::string Letters(const screen::CharSet& set) {
  std::string s;
  for (int c = 0; c < 256; ++c)
    if (set.test(static_cast<std::size_t>(c))) s += static_cast<char>(c);
  return s;
}

class FormSettings : public ::testing::Test {
 protected:
  void TearDown() override {
    // Country 0 sets letters, separators and date format again; country 1 would leave the letters
    // and the decimal sign as they were.
    screen::SetCountry(0);
    screen::SayColor = 0x07;
    screen::GetColor = 0x70;
    screen::BellCount = 0;
  }
};

TEST_F(FormSettings, TheSharedSettingsAreTheFormsModulesOwn) {
  // One variable, reached by the forms module's name and the base's.
  screen::SayColor = 0x1E;
  EXPECT_EQ(base::SayColor, 0x1E);
  screen::EnableEscape();
  EXPECT_TRUE(base::EscapeOn);
  // Cleared through the base's name, as TearDown does not reset it.
  base::EscapeOn = false;
  screen::InsertMode = true;
  EXPECT_TRUE(base::InsertMode);
  screen::InsertMode = false;
  // Equal addresses prove a single variable, where equal values could be chance.
  EXPECT_EQ(&screen::MessageRow, &base::MessageRow);
  EXPECT_EQ(&screen::BoxClearOn, &base::BoxClearOn);
}

TEST_F(FormSettings, SetCountrySetsTheLettersAndSeparatorsOfEachCountry) {
  struct Case {
    int code;
    std::uint8_t country;
    const char* trueL;
    const char* falseL;
    char shownFalse, shownTrue;
    const char* input;
    char decimal, thousands;
  };
  // Sets are listed in byte order.
  const Case cases[] = {
      {0, 0, "TY", " FN", 'N', 'Y', "FNTYfnty", '.', ','},
      {2, 2, "TY", " FN", 'N', 'Y', "FNTYfnty", '.', ','},
      {3, 3, "SV", " IN", 'N', 'S', "INSVinsv", ',', '.'},
      {4, 4, "OV", " IN", 'N', 'O', "INOVinov", ',', '.'},
      {5, 5, "JR", " FN", 'N', 'J', "FJNRfjnr", ',', '.'},
      {6, 6, "SV", " FN", 'N', 'S', "FNSVfnsv", ',', '.'},
      {9, 0, "TY", " FN", 'N', 'Y', "FNTYfnty", '.', ','},  // outside 0..6 counts as 0
  };
  // The country code also becomes the date format, so both are held against the same column; code
  // 9 must give 0 in each.
  for (const Case& c : cases) {
    screen::SetCountry(4);  // something else first
    screen::SetCountry(static_cast<std::uint8_t>(c.code));
    EXPECT_EQ(base::CountryCode, c.country) << c.code;
    EXPECT_EQ(base::DateFormat, c.country) << c.code;
    EXPECT_EQ(Letters(screen::TrueLetters), c.trueL) << c.code;
    EXPECT_EQ(Letters(screen::FalseLetters), c.falseL) << c.code;
    EXPECT_EQ(screen::BoolLetters[0], c.shownFalse) << c.code;
    EXPECT_EQ(screen::BoolLetters[1], c.shownTrue) << c.code;
    EXPECT_EQ(Letters(screen::BoolInputLetters), c.input) << c.code;
    EXPECT_EQ(base::DecimalChar, c.decimal) << c.code;
    EXPECT_EQ(base::ThousandsChar, c.thousands) << c.code;
  }
}

TEST_F(FormSettings, CountryOneChangesOnlyTheCodeAndTheDateFormat) {
  // Country 3 leaves values unlike the defaults, so the checks below can tell untouched settings
  // from ones reset to country 0.
  screen::SetCountry(3);
  screen::SetCountry(1);
  EXPECT_EQ(base::CountryCode, 1);
  EXPECT_EQ(base::DateFormat, 1);
  EXPECT_EQ(Letters(screen::TrueLetters), "SV");
  EXPECT_EQ(screen::BoolLetters[1], 'S');
  EXPECT_EQ(base::DecimalChar, ',');
}

TEST_F(FormSettings, DateFormatOutsideItsRangeIsZero) {
  for (int f : {0, 3, 6, 7, 200}) {
    screen::SetDateFormat(static_cast<std::uint8_t>(f));
    // 6 is the last format kept; 7 and 200 both become 0.
    EXPECT_EQ(base::DateFormat, f <= 6 ? f : 0) << f;
  }
}

TEST_F(FormSettings, ColoursAreSetThroughTheTextColoursAndReadBack) {
  platform::SetTextAttr(0x07);
  // Arguments are foreground, then background, for each colour; the background goes into the high
  // half: 14 + 1 * 16 = 1Eh and 15 + 4 * 16 = 4Fh.
  screen::SetColors(14, 1, 15, 4);
  EXPECT_EQ(screen::SayColor, 0x1E);
  EXPECT_EQ(screen::GetColor, 0x4F);
  EXPECT_EQ(platform::TextAttr(), 0x1E) << "the text attribute is left at SayColor";
  std::uint8_t sf, sb, gf, gb;
  screen::GetColors(sf, sb, gf, gb);
  EXPECT_EQ(sf, 14);
  EXPECT_EQ(sb, 1);
  EXPECT_EQ(gf, 15);
  EXPECT_EQ(gb, 4);
  screen::SetInputColor(0, 7);
  EXPECT_EQ(screen::InputColor, 0x70);
  screen::InputColor = 0;
}

TEST_F(FormSettings, BeepSoundsBellCountTimes) {
  // Zero and negative counts must both stay silent.
  for (int count : {0, -1, 1, 2}) {
    screen::BellCount = static_cast<std::int16_t>(count);
    screen::BellTime = 0;
    // The recorder's count runs on between rounds, so only the difference is checked.
    const int before = platform::RecordedTones();
    screen::Beep();
    EXPECT_EQ(platform::RecordedTones() - before, count > 0 ? count : 0) << count;
  }
  // TearDown resets BellCount but not BellTime.
  screen::BellTime = 100;
}

}  // namespace

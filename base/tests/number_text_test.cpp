/*
 * Checks the routines that write numbers as text and read them back. RealToStr and the Parse
 * readers follow the national separators, which are globals, while FormatMoney and ValReal keep
 * fixed ones. The Parse readers accept typed text with currency signs, thousands marks and
 * trailing words; the Val readers give zero unless the text as a whole is a number. The fixture
 * sets '.' and ',' before each test, since the expected texts depend on them.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/money_text.h"
#include "base/national.h"

namespace {

// Puts the national separators back after each test.
class NumberText : public ::testing::Test {
 protected:
  void SetUp() override { UseCountry(0, '.', ','); }
  void TearDown() override { UseCountry(0, '.', ','); }
  // Writes the globals directly, so the COUNTRY variable plays no part unless a test sets it.
  static void UseCountry(std::uint8_t code, char dec, char thousands) {
    base::CountryCode = code;
    base::DecimalChar = dec;
    base::ThousandsChar = thousands;
  }
};

struct RealCase {
  double value;
  int width, decimals;
  const char* text;
};

// Rounding works on the value as seen to 11 significant digits. 1.005 is stored slightly below
// that, at 1.00499999999999989, yet gives 1.01; rounding the binary value directly would give
// 1.00.
TEST_F(NumberText, StrRealRoundsHalvesAwayFromZeroOnTheDecimalValue) {
  const RealCase cases[] = {
      {0.125, 0, 2, "0.13"},
      {-0.125, 0, 2, "-0.13"},
      {148.14 / 12, 0, 2, "12.35"},
      {2.675, 0, 2, "2.68"},
      {1.005, 0, 2, "1.01"},
      {0.5, 0, 0, "1"},
      {-2.5, 0, 0, "-3"},
      {9.995, 0, 2, "10.00"},
      {0.1 + 0.2, 0, 11, "0.30000000000"},
      {1.0 / 3, 0, 11, "0.33333333333"},
      {2.0 / 3, 0, 15, "0.66666666667"},  // at most 11 decimals
      {123456789012345.0, 0, 2, "123456789010000.00"},  // 11 significant digits
      {1e20, 0, 0, "100000000000000000000"},
      {0.0, 0, 2, "0.00"},
  };
  for (const RealCase& c : cases)
    EXPECT_EQ(base::StrReal(c.value, c.width, c.decimals), c.text) << c.value << ":" << c.width << ":" << c.decimals;
}

// The sign is settled after rounding: -0.001 becomes zero at two decimals and loses its minus,
// while -0.125 in the test above keeps it as -0.13.
TEST_F(NumberText, NegativeZeroIsWrittenWithoutASign) {
  EXPECT_EQ(base::StrReal(-0.001, 0, 2), "0.00");
  EXPECT_EQ(base::StrReal(-0.0, 6, 2), "  0.00");
  EXPECT_EQ(base::StrReal(-0.4, 0, 0), "0");
  EXPECT_EQ(base::FormatMoney(-0.004), "0.00");
  EXPECT_EQ(base::RealStr(-0.0, 255), "0");
}

TEST_F(NumberText, WidthRightAlignsAndAWiderNumberTakesItsFullLength) {
  EXPECT_EQ(base::StrReal(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(base::StrReal(-3.14159, 8, 3), "  -3.142");
  // The width is a minimum: nine characters are written although five were asked for, and no digit
  // is cut.
  EXPECT_EQ(base::StrReal(123456.789, 5, 2), "123456.79");
  EXPECT_EQ(base::IntToStr(42, 5), "   42");
  EXPECT_EQ(base::IntToStr(-123456, 3), "-123456");
  // The smallest 32-bit value is built by subtraction because 2147483648 does not fit a 32-bit int
  // literal.
  EXPECT_EQ(base::IntStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(base::StrReal(1.0, 300, 0).size(), 255u);  // never past 255
}

// As a number of decimals, 255 is a special value: trailing zeros go, and the point goes with them
// if no decimal is left. The zeros of 100 stay, being integer digits.
TEST_F(NumberText, RealStrWithDecimals255DropsTrailingZeros) {
  EXPECT_EQ(base::RealStr(2.5, 255), "2.5");
  EXPECT_EQ(base::RealStr(1.5, 255), "1.5");
  EXPECT_EQ(base::RealStr(3, 255), "3");
  EXPECT_EQ(base::RealStr(0, 255), "0");
  EXPECT_EQ(base::RealStr(100, 255), "100");
  EXPECT_EQ(base::RealStr(0.1 + 0.2, 255), "0.3");
  EXPECT_EQ(base::RealStr(12.5, 2), "12.50");
  EXPECT_EQ(base::RealStr(-7, 0), "-7");
}

TEST_F(NumberText, FormatMoneyPutsCommasBetweenFourToNineIntegerDigits) {
  const struct { double value; const char* text; } cases[] = {
      {1234.5, "1,234.50"},
      {123.4, "123.40"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},
      {148.14 / 12, "12.35"},
      {999.995, "1,000.00"},
      {123456.0, "123,456.00"},
      {-1234567.891, "-1,234,567.89"},
      {123456789.0, "123,456,789.00"},
      {1234567890.0, "1234567890.00"},  // 10 integer digits: no comma
      {-1234567890.0, "-1234567890.00"},
      {-123.0, "-123.00"},
      {0.0, "0.00"},
  };
  // Digits are counted after rounding and without the sign: 999.995 becomes 1000.00 first and so
  // gets a comma.
  for (const auto& c : cases) EXPECT_EQ(base::FormatMoney(c.value), c.text) << c.value;
}

TEST_F(NumberText, GermanSettingsChangeTheDecimalCharButNotMoneyText) {
  // Goes through COUNTRY to cover the way from 049 to the separators. The variable is removed at
  // once so that later tests do not inherit it, and the assertions stop the test if the settings
  // did not take.
  ASSERT_EQ(setenv("COUNTRY", "049", 1), 0);
  base::SetCountryFormats();
  unsetenv("COUNTRY");
  ASSERT_EQ(base::CountryCode, 5);
  ASSERT_EQ(base::DecimalChar, ',');
  ASSERT_EQ(base::ThousandsChar, '.');

  // The text 1234,50 has 7 characters, so three blanks fill the width of 10; RealToStr adds no
  // thousands mark.
  EXPECT_EQ(base::RealToStr(1234.5, 10, 2), "   1234,50");
  EXPECT_EQ(base::RealToStr(-0.125, 0, 2), "-0,13");
  EXPECT_EQ(base::RealToStr(12, 4, 0), "  12");
  EXPECT_EQ(base::FormatMoney(1234.5), "1,234.50");
  EXPECT_DOUBLE_EQ(base::ParseReal("1.234,5"), 1234.5);
  EXPECT_DOUBLE_EQ(base::ParseReal("-,5"), -0.5);
  EXPECT_DOUBLE_EQ(base::ParseReal("1,234.5"), 1.2345);  // '.' is a thousands mark here
  EXPECT_EQ(base::ParseInt("1.234"), 1234);
  // The points are skipped as thousands marks, and the part after the comma is cut off.
  EXPECT_EQ(base::ParseLong("12.345.678,9"), 12345678);
  // The plain readers keep '.' as the point whatever the setting.
  EXPECT_DOUBLE_EQ(base::ValReal("2.5"), 2.5);
}

TEST_F(NumberText, ParseIntReadsTypedNumbers) {
  const struct { const char* text; int value; } cases[] = {
      {" +1,234 $", 1234},
      {"$1,234", 1234},
      {"40000", 32767},
      {"-40000", -32768},
      {"-12abc", -12},
      {"12 34", 12},
      {"1-2", 0},
      {"", 0},
      {"abc", 0},
      {"99999999999", 0},  // beyond 32 bits
  };
  // The result is held to 16 bits, so 40000 gives 32767, but a number beyond 32 bits gives 0
  // instead of the limit. A letter or a blank after the digits ends the number, whereas the '-' in
  // "1-2" spoils it.
  for (const auto& c : cases) EXPECT_EQ(base::ParseInt(c.text), c.value) << c.text;
}

TEST_F(NumberText, ParseRealReadsTypedNumbers) {
  const struct { const char* text; double value; } cases[] = {
      {"-.5", -0.5},
      {"- .5", -0.5},
      {"$1,234.56", 1234.56},
      {"  ++12.5", 12.5},
      {".25", 0.25},
      {"12.", 12.0},
      {"1.2.3", 0.0},
      {"12.5abc", 12.5},
      {"3 4", 3.0},
      {"-", 0.0},
      {"", 0.0},
      {"1-2", 1.0},  // a '-' after the first place ends the number
  };
  // Unlike ParseInt, ParseReal keeps the 1 of "1-2"; a second point, as in "1.2.3", makes the
  // whole result zero.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(base::ParseReal(c.text), c.value) << c.text;
  EXPECT_EQ(base::ParseLong("-12.9"), -12);
  // ParseLong stops at the 32-bit limits, where ParseInt gives 0 for the same text.
  EXPECT_EQ(base::ParseLong("99999999999"), 2147483647);
  EXPECT_EQ(base::ParseLong("-99999999999"), -2147483647 - 1);
}

TEST_F(NumberText, ValRealAndValIntegersGiveZeroOnBadText) {
  EXPECT_DOUBLE_EQ(base::ValReal(".5"), 0.5);
  EXPECT_DOUBLE_EQ(base::ValReal("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(base::ValReal("7."), 7.0);
  EXPECT_DOUBLE_EQ(base::ValReal("  1.5e2"), 150.0);
  EXPECT_DOUBLE_EQ(base::ValReal("1,5"), 0.0);
  // Too large for a double: the result is zero, not infinity.
  EXPECT_DOUBLE_EQ(base::ValReal("1e400"), 0.0);
  EXPECT_DOUBLE_EQ(base::ValReal(""), 0.0);

  EXPECT_EQ(base::ValLong("  -123"), -123);
  EXPECT_EQ(base::ValLong("$FF"), 255);
  // Hex digits are taken as a 32-bit pattern, so this is -1, while the decimal 2147483648 below
  // counts as out of range and gives 0.
  EXPECT_EQ(base::ValLong("$FFFFFFFF"), -1);
  EXPECT_EQ(base::ValLong("2147483647"), 2147483647);
  EXPECT_EQ(base::ValLong("2147483648"), 0);
  EXPECT_EQ(base::ValLong("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(base::ValLong("12x"), 0);
  EXPECT_EQ(base::ValLong("+-1"), 0);
  EXPECT_EQ(base::ValLong(""), 0);
  // ValInt wraps where ParseInt stops at its limit: 70000 - 65536 = 4464.
  EXPECT_EQ(base::ValInt("70000"), 4464);  // low 16 bits
  EXPECT_EQ(base::ValInt("-1"), -1);
  EXPECT_EQ(base::ValInt("$8000"), -32768);
}

// The values have at most two decimals, so writing two loses nothing. Reading FormatMoney's commas
// back works because SetUp made ',' the thousands mark.
TEST_F(NumberText, TextRoundTripsThroughTheReaders) {
  for (double v : {0.13, -0.13, 12.35, 1234567.89, -98765.4}) {
    EXPECT_DOUBLE_EQ(base::ValReal(base::RealStr(v, 2)), v);
    EXPECT_DOUBLE_EQ(base::ParseReal(base::FormatMoney(v)), v);
  }
}

}  // namespace

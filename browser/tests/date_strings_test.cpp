// Date strings: the six formats, the 00-77 century window, validity and the
// day serial, checked against dates counted by hand and by the calendar.
#include "browser/date_strings.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace browser;

namespace {

struct ReadCase {
  const char* text;
  DateStrFormat format;
  int day, month, year;
  bool valid;
};

TEST(DateStrings, ReadsDayMonthYearAndValidity) {
  const ReadCase cases[] = {
      {"01/15/90", 1, 15, 1, 1990, true},
      {"011590", 1, 15, 1, 1990, true},        // digits only count
      {"02/29/00", 1, 29, 2, 2000, true},      // 2000 is a leap year
      {"02/29/1900", 2, 29, 2, 1900, false},   // 1900 is not
      {"02/29/78", 1, 29, 2, 1978, false},
      {"12/31/78", 1, 31, 12, 1978, true},
      {"12/31/77", 1, 31, 12, 2077, true},     // the window: 77 is 2077
      {"01/01/2079", 2, 1, 1, 2079, false},
      {"12/31/2078", 2, 31, 12, 2078, true},
      {"0115", 3, 1, 1, 2015, true},           // no day: counts as 1
      {"13/90", 3, 1, 13, 1990, false},
      {"01159", 1, 15, 1, 1999, true},         // the missing digit is the last character
      {"", 1, 0, 0, 2000, false},
      {"04/31/95", 1, 31, 4, 1995, false},
      {"31/12/99", 5, 31, 12, 1999, true},
      {"15/01/2000", 6, 15, 1, 2000, true},
      {"06/0050", 4, 1, 6, 2050, true},        // a four-digit year below 78 too
      {"01/01/0150", 2, 1, 1, 2050, true},     // 100 to 999 get 1900 added
      {"1/15/90", 1, 59, 11, 2000, false},     // digits 11 59 0, the last character for the 6th
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Day_Of_Date_Str(c.text, c.format), c.day);
    EXPECT_EQ(Month_Of_Date_Str(c.text, c.format), c.month);
    EXPECT_EQ(Year_Of_Date_Str(c.text, c.format), c.year);
    EXPECT_EQ(Valid_Date_Str(c.text, c.format), c.valid);
  }
}

TEST(DateStrings, SerialsOfKnownDates) {
  const struct { std::uint16_t serial; DateStrFormat format; const char* text; } cases[] = {
      {0, 1, "  /  /  "},   {0, 2, "  /  /    "}, {0, 3, "  /  "},        {0, 4, "  /    "},
      {0, 5, "  /  /  "},   {0, 6, "  /  /    "}, {1, 2, "01/02/1900"},   {30, 2, "01/31/1900"},
      {31, 2, "02/01/1900"}, {58, 2, "02/28/1900"}, {59, 1, "03/01/00"},  {59, 2, "03/01/1900"},
      {365, 2, "01/01/1901"}, {36524, 1, "01/01/00"}, {36524, 6, "01/01/2000"},
      {65378, 2, "12/31/2078"}, {36538, 6, "15/01/2000"}, {36538, 1, "01/15/00"}, {36538, 4, "01/2000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Serial_To_Date_Str(c.serial, c.format), c.text);
    // Two-digit years of 1900 read back as 2000, so only four-digit formats
    // with a day go both ways.
    if (c.serial != 0 && (c.format == 2 || c.format == 6)) {
      EXPECT_EQ(Date_Str_To_Serial(c.text, c.format), c.serial);
    }
  }
}

// Every serial from 1 March 1900 to the last valid date agrees with the
// calendar of the standard library, both ways, in a four-digit format.
TEST(DateStrings, SerialsAgreeWithTheCalendarOverTheWholeRange) {
  using namespace std::chrono;
  const sys_days base = sys_days{year{1900} / March / 1};
  for (int s = 59; s <= kLastDateSerial; ++s) {
    year_month_day ymd{base + days{s - 59}};
    std::string text = Make_Date_Str(static_cast<std::uint16_t>(unsigned(ymd.day())),
                                     static_cast<std::uint16_t>(unsigned(ymd.month())),
                                     static_cast<std::uint16_t>(int(ymd.year())), 2);
    ASSERT_EQ(Serial_To_Date_Str(static_cast<std::uint16_t>(s), 2), text) << s;
    ASSERT_EQ(Date_Str_To_Serial(text, 2), s) << text;
    ASSERT_TRUE(Valid_Date_Str(text, 2)) << text;
  }
}

TEST(DateStrings, DigitHelpers) {
  EXPECT_EQ(Digits_Only("01/15/90"), "011590");
  EXPECT_EQ(Digits_Only(" a-"), "");
  EXPECT_EQ(Date_Digit_At("01/15/90", 3), '1');
  EXPECT_EQ(Date_Digit_At("01/15/90", 6), '0');
  EXPECT_EQ(Date_Digit_At("01/1x", 5), 'x');  // fewer digits: the last character
  EXPECT_EQ(Date_Digit_At("", 1), '\0');
  EXPECT_EQ(Make_Date_Str(5, 7, 8, 1), "07/05/08");
  EXPECT_EQ(Make_Date_Str(5, 7, 8, 2), "07/05/2008");    // below 78: 20xx
  EXPECT_EQ(Make_Date_Str(5, 7, 85, 6), "05/07/1985");
  EXPECT_EQ(Make_Date_Str(5, 7, 1985, 5), "05/07/85");
}

}  // namespace

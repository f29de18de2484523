/*
 * Exercises the date functions of base, which work on text in the order that DateFormat selects
 * and convert it to and from a month/day/year form. Validation, differences and day numbers build
 * on the parts read from that text. DateFormat and CenturyOn are globals that change how the same
 * string is read or written, and failures are reported through ErrorCode and ErrorMsg, so each
 * test starts from a known setting of these. The last tests turn the time of day into timer ticks.
 */
#include "base/date_math.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "base/national.h"
#include "platform/clock.h"
#include "tests/support/error_state.h"

namespace {

class DateMath : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetErrors(false);
    base::DateFormat = 0;
    base::CenturyOn = false;
  }
  void TearDown() override {
    base::DateFormat = 0;
    base::CenturyOn = false;
    // Some tests set today's date; the zeros replace it so that it does not reach the tests that
    // follow.
    platform::SetToday(0, 0, 0);
  }
};

// DateToMDY rewrites its argument in place. Taking the string by value gives it a copy to change,
// so table literals can be passed directly.
std::string ToMDY(std::string s) {
  base::DateToMDY(s);
  return s;
}
std::string ToDisplay(std::string s) {
  base::MDYToDate(s);
  return s;
}

// The year is widened before the leap day is checked: 02/29/76 is valid because 76 means 2076,
// while 02/29/78 means 1978 and fails. A three-digit year such as 199 is rejected, not padded.
TEST_F(DateMath, ValidDatesTable) {
  struct {
    const char* date;
    bool valid;
  } cases[] = {
      {"12/31/93", true},   {"01/15/05", true},   {"12/31/1993", true}, {"3/1/93", true},
      {"02/29/96", true},   {"02/29/93", false},  {"02/29/00", true},   {"02/29/2000", true},
      {"02/29/1900", false}, {"02/29/80", true},  {"02/29/78", false},  {"02/29/76", true},
      {"02/29/77", false},  {"04/31/93", false},  {"02/30/92", false},  {"06/30/93", true},
      {"13/01/93", false},  {"00/10/93", false},  {"12/00/93", false},  {"12/32/93", false},
      // Blanks anywhere make a date invalid; the blank date is not a date.
      {"1 /15/96", false},  {" 1/15/96", false},  {"12/3 /93", false},  {"12/31/ 3", false},
      {"12/31/9 ", false},  {"  /  /  ", false},  {"        ", false},  {"", false},
      // Other malformed texts (a one-digit part is padded: 12/31/9 is 12/31/09).
      {"1a/01/93", false},  {"12x31x93", false},  {"12/31/9", true},    {"12/31/199", false},
      {"12/31/-3", false},  {"+1/01/93", false},  {"12-31-93", true},   {"12.31.93", true},
  };
  for (const auto& c : cases) EXPECT_EQ(base::ValidDate(c.date), c.valid) << '"' << c.date << '"';
}

TEST_F(DateMath, TwoDigitYearsUseTheFixedWindowWhateverTheClock) {
  // The window runs from 1978 to 2077: 78 to 99 belong to the 1900s and 00 to 77 to the 2000s.
  // Moving the clock across three dates shows that stored two-digit years never change meaning as
  // time passes.
  for (int clockYear : {1993, 2026, 2099}) {
    platform::SetToday(clockYear, 6, 15);
    EXPECT_EQ(base::SplitDate("12/31/93").Year, 1993) << clockYear;
    EXPECT_EQ(base::SplitDate("01/15/05").Year, 2005) << clockYear;
    EXPECT_EQ(base::SplitDate("01/01/77").Year, 2077) << clockYear;
    EXPECT_EQ(base::SplitDate("01/01/78").Year, 1978) << clockYear;
    EXPECT_EQ(base::SplitDate("01/01/00").Year, 2000) << clockYear;
    EXPECT_TRUE(base::ValidDate("02/29/00")) << clockYear;
    // 00 is 2000 and 99 is 1999, so these neighbouring days differ by 1 and not by minus a
    // century.
    EXPECT_EQ(base::DateDiff("01/01/00", "12/31/99"), 1) << clockYear;
  }
  EXPECT_EQ(base::CenturyOfYear(77), 2000);
  EXPECT_EQ(base::CenturyOfYear(78), 1900);
}

// Unlike CenturyOfYear, which is given a two-digit year, this result depends on today's date, so
// the clock is set first.
TEST_F(DateMath, CurrentCenturyFollowsTheClock) {
  platform::SetToday(1993, 3, 31);
  EXPECT_EQ(base::CurrentCentury(), 1900);
  platform::SetToday(2026, 12, 27);
  EXPECT_EQ(base::CurrentCentury(), 2000);
}

TEST_F(DateMath, SplitDateReadsBlanksAndJunkAsZero) {
  base::DateParts p = base::SplitDate("12/31/1993");
  EXPECT_EQ(p.Year, 1993);
  EXPECT_EQ(p.Month, 12);
  EXPECT_EQ(p.Day, 31);
  p = base::SplitDate(" 3/ 1/1993");  // blanks become zeros: 03/01
  EXPECT_EQ(p.Month, 3);
  EXPECT_EQ(p.Day, 1);
  // Letters give zero parts and no error. Month and day 0 are out of range, so a caller can tell
  // that nothing usable was read.
  p = base::SplitDate("ab/cd/efgh");
  EXPECT_EQ(p.Month, 0);
  EXPECT_EQ(p.Day, 0);
  EXPECT_EQ(p.Year, 0);
}

TEST_F(DateMath, JulianDayNumbersAcrossTheCenturies) {
  // Differences between rows check the leap rule: 1900-03-01 is 59 days after 1900-01-01 (31 +
  // 28), so 1900 has no leap day, while 2001-01-01 is 366 days after 2000-01-01. The two 1582 rows
  // are consecutive numbers although ten calendar dates lie between them.
  struct {
    std::int16_t y;
    std::uint8_t m, d;
    std::int32_t jd;
  } cases[] = {
      {2000, 1, 1, 2451545},   {1999, 12, 31, 2451544}, {2000, 2, 29, 2451604},
      {2001, 1, 1, 2451911},   {1900, 1, 1, 2415021},   {1900, 3, 1, 2415080},
      {1978, 1, 1, 2443510},   {1993, 12, 31, 2449353}, {2077, 12, 31, 2480034},
      {1582, 10, 15, 2299161},  // first day of the Gregorian calendar
      {1582, 10, 4, 2299160},   // the day before it, in the Julian calendar
  };
  for (const auto& c : cases) {
    // The casts make month and day print as numbers; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(base::JulianDay({c.y, c.m, c.d}), c.jd) << c.y << "-" << int(c.m) << "-" << int(c.d);
  }
}

TEST_F(DateMath, LeapYearsByTheGregorianRule) {
  EXPECT_FALSE(base::LeapYear(1900));
  EXPECT_TRUE(base::LeapYear(2000));
  EXPECT_TRUE(base::LeapYear(1996));
  EXPECT_FALSE(base::LeapYear(1993));
  EXPECT_FALSE(base::LeapYear(2100));
  EXPECT_TRUE(base::LeapYear(2400));
}

TEST_F(DateMath, DateDiffCountsDaysFromTheSecondToTheFirst) {
  // The result is the first date minus the second, so swapping them flips the sign. From 01/01/95
  // to 01/01/05 is 10 * 365 = 3650 days plus the leap days of 1996, 2000 and 2004, giving 3653.
  // Two-digit and four-digit years may be mixed in one call.
  struct {
    const char *d1, *d2;
    int days;
  } cases[] = {
      {"03/01/92", "02/28/92", 2},     {"02/28/92", "03/01/92", -2},
      {"01/01/93", "12/31/92", 1},     {"12/31/92", "01/01/93", -1},
      {"03/01/00", "02/28/00", 2},     {"03/01/1900", "02/28/1900", 1},
      {"12/31/93", "12/31/93", 0},     {"12/31/93", "03/31/93", 275},
      {"01/01/05", "01/01/95", 3653},  {"12/31/1993", "12/31/92", 365},
  };
  for (const auto& c : cases) {
    // A stale code is planted so that the check below proves a successful call writes 0 itself.
    base::ErrorCode = 99;
    EXPECT_EQ(base::DateDiff(c.d1, c.d2), c.days) << c.d1 << " - " << c.d2;
    EXPECT_EQ(base::ErrorCode, 0);
  }
}

TEST_F(DateMath, DateDiffOfAnInvalidDateRaisesError220) {
  // An invalid date returns 0, the same value as two equal dates, so callers must look at
  // ErrorCode to tell them apart. The message repeats both arguments as they were passed, blanks
  // included.
  EXPECT_EQ(base::DateDiff("02/30/92", "01/01/92"), 0);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "[DateDiff(02/30/92,01/01/92)]");
  EXPECT_EQ(base::DateDiff("12/31/93", "  /  /  "), 0);
  EXPECT_EQ(base::ErrorMsg, "[DateDiff(12/31/93,  /  /  )]");
  EXPECT_EQ(base::DateDiff("1 /15/96", "01/15/96"), 0);
  EXPECT_EQ(base::ErrorCode, 220);
  // A good pair afterwards clears the code.
  EXPECT_EQ(base::DateDiff("01/16/96", "01/15/96"), 1);
  EXPECT_EQ(base::ErrorCode, 0);
}

TEST_F(DateMath, DateFromBuildsTheDisplayForm) {
  // The year's width follows the number given: 93 yields two digits and 1993 yields four, even
  // with CenturyOn off. CenturyOn widens the short ones through the fixed window, so 5 becomes
  // 2005.
  struct {
    int y, m, d;
    const char* text;
  } cases[] = {
      {93, 4, 31, "04/31/93"},    // a 31st in a 30-day month is accepted here
      {93, 12, 31, "12/31/93"},   {5, 1, 15, "01/15/05"},   {0, 2, 29, "02/29/00"},
      {92, 2, 29, "02/29/92"},    {1993, 3, 1, "03/01/1993"}, {2000, 2, 29, "02/29/2000"},
  };
  for (const auto& c : cases) {
    base::ErrorCode = 99;
    EXPECT_EQ(base::DateFrom(c.y, c.m, c.d), c.text);
    EXPECT_EQ(base::ErrorCode, 0) << c.text;
  }
  // DateFrom accepts April 31 without an error, so its success does not mean that the date exists;
  // ValidDate still has to be asked.
  EXPECT_FALSE(base::ValidDate(base::DateFrom(93, 4, 31)));
  base::CenturyOn = true;
  EXPECT_EQ(base::DateFrom(93, 12, 31), "12/31/1993");
  EXPECT_EQ(base::DateFrom(5, 1, 15), "01/15/2005");
  base::CenturyOn = false;
  base::DateFormat = 3;
  EXPECT_EQ(base::DateFrom(93, 3, 31), "31-03-93");
}

TEST_F(DateMath, DateFromOutOfRangeStillGivesTheTextAndRaises220) {
  // The text is returned even when 220 is raised. Month and day are padded to two characters and
  // never cut, so 100 stays 100 and -1 stays -1. The message lists year, month, day, whatever the
  // display order. February 29 is checked against the leap year here, unlike the 31st of a short
  // month.
  struct {
    int y, m, d;
    const char *text, *msg;
  } cases[] = {
      {93, 0, 31, "00/31/93", "[DateFrom(93,00,31)]"},
      {93, 13, 1, "13/01/93", "[DateFrom(93,13,01)]"},
      {93, 12, 32, "12/32/93", "[DateFrom(93,12,32)]"},
      {93, 1, 0, "01/00/93", "[DateFrom(93,01,00)]"},
      {93, 2, 29, "02/29/93", "[DateFrom(93,02,29)]"},
      {1900, 2, 29, "02/29/1900", "[DateFrom(1900,02,29)]"},
      {93, -1, 5, "-1/05/93", "[DateFrom(93,-1,05)]"},
      {93, 100, 5, "100/05/93", "[DateFrom(93,100,05)]"},
  };
  for (const auto& c : cases) {
    base::ErrorCode = 0;
    EXPECT_EQ(base::DateFrom(c.y, c.m, c.d), c.text);
    EXPECT_EQ(base::ErrorCode, 220) << c.text;
    EXPECT_EQ(base::ErrorMsg, c.msg);
  }
  // A year that no four-digit text holds.
  base::ErrorCode = 0;
  base::DateFrom(12000, 1, 1);
  EXPECT_EQ(base::ErrorCode, 220);
}

// Each row is converted both ways, so display text must lead back to exactly the month-first text
// it came from. Formats 4, 5 and 6 give the same result. A blank date keeps its blanks but still
// takes the separator of the format.
TEST_F(DateMath, DisplayFormsByDateFormat) {
  struct {
    int format;
    bool century;
    const char *mdy, *display;
  } cases[] = {
      {0, false, "12/31/93", "12/31/93"},     {1, false, "12/31/93", "93.12.31"},
      {2, false, "12/31/93", "31/12/93"},     {3, false, "12/31/93", "31-12-93"},
      {4, false, "12/31/93", "31.12.93"},     {5, false, "12/31/93", "31.12.93"},
      {6, false, "12/31/93", "31.12.93"},     {3, false, "03/31/93", "31-03-93"},
      {0, true, "12/31/1993", "12/31/1993"},  {1, true, "12/31/1993", "1993.12.31"},
      {2, true, "12/31/1993", "31/12/1993"},  {4, true, "12/31/1993", "31.12.1993"},
      {0, false, "  /  /  ", "  /  /  "},     {2, false, "  /  /  ", "  /  /  "},
      {4, false, "  /  /  ", "  .  .  "},     {3, false, "  /  /  ", "  -  -  "},
  };
  for (const auto& c : cases) {
    base::DateFormat = static_cast<std::uint8_t>(c.format);
    base::CenturyOn = c.century;
    EXPECT_EQ(ToDisplay(c.mdy), c.display) << "format " << c.format;
    EXPECT_EQ(ToMDY(c.display), c.mdy) << "format " << c.format;
  }
}

TEST_F(DateMath, TheReaderTakesAnySeparatorAndPadsShortParts) {
  EXPECT_EQ(ToMDY("3/1/93"), "03/01/93");
  EXPECT_EQ(ToMDY("12-31-93"), "12/31/93");
  EXPECT_EQ(ToMDY("123193"), "123193");  // no separator: left as it is
  EXPECT_EQ(ToMDY("1 /15/96"), "1 /15/96");
  // A missing year is filled in as 00, which the window then reads as 2000.
  EXPECT_EQ(ToMDY("12/31"), "12/31/00");
  base::DateFormat = 4;
  // DateFormat alone decides the order of the parts; the separator in the text has no say in it.
  EXPECT_EQ(ToMDY("31/12/93"), "12/31/93");  // a day-first date with '/'
  EXPECT_EQ(ToMDY("31-12-93"), "12/31/93");
  EXPECT_TRUE(base::ValidDate("29.02.00"));
  EXPECT_FALSE(base::ValidDate("30.02.00"));
  base::DateFormat = 2;
  EXPECT_TRUE(base::ValidDate("31/12/93"));
  EXPECT_EQ(base::DateDiff("01/03/92", "28/02/92"), 2);
  base::DateFormat = 1;
  EXPECT_TRUE(base::ValidDate("93.12.31"));
  // A four-digit year stays four digits although CenturyOn is off.
  EXPECT_EQ(ToMDY("1993.12.31"), "12/31/1993");
}

TEST_F(DateMath, PartsOfADate) {
  EXPECT_EQ(base::DateMonth("03/31/93"), 3);
  EXPECT_EQ(base::DateDay("03/31/93"), 31);
  // DateYear returns the year as written, without the century that SplitDate adds: 93 here, 1993
  // there.
  EXPECT_EQ(base::DateYear("03/31/93"), 93);
  EXPECT_EQ(base::DateYear("03/31/1993"), 1993);
  EXPECT_EQ(base::DateMonth(" 3/ 1/93"), 3);  // leading blanks allowed
  EXPECT_EQ(base::DateDay(" 3/ 1/93"), 1);
  EXPECT_EQ(base::DateMonth("ab/cd/ef"), 0);
  EXPECT_EQ(base::DateDay("3 /1 /93"), 0);  // trailing blanks are not a number
  EXPECT_EQ(base::DateYear("  /  /  "), 0);
  // The same calendar day is now written day first, and the month must come from the second part.
  base::DateFormat = 2;
  EXPECT_EQ(base::DateMonth("31/03/93"), 3);
  EXPECT_EQ(base::DateDay("31/03/93"), 31);
}

TEST_F(DateMath, ZeroFillTurnsBlanksIntoZeros) {
  // The fill is done in place and touches the blanks only; the separators stay where they are.
  std::string s = "  /  /  ";
  base::ZeroFill(s);
  EXPECT_EQ(s, "00/00/00");
  s = " 3/ 1/93";
  base::ZeroFill(s);
  EXPECT_EQ(s, "03/01/93");
}

TEST_F(DateMath, MalformedTextNeverFails) {
  const char* junk[] = {"", "/", "//", "///////////", "-", "..", "a/b/c", "99999/99999/99999",
                        "\xff\xfe/\x01", "12/31/93 and more text", "0/0/0", "-1/-1/-1"};
  for (const char* j : junk) {
    std::string s = j;
    base::DateToMDY(s);
    // Ten characters is the length of MM/DD/YYYY, so even long input must come out no wider than a
    // full date.
    EXPECT_LE(s.size(), 10u);
    base::MDYToDate(s);
    EXPECT_LE(s.size(), 10u);
    // The results are dropped on purpose: these calls only have to return normally on such input.
    base::SplitDate(j);
    base::DateMonth(j);
    base::DateDay(j);
    base::DateYear(j);
    EXPECT_FALSE(base::ValidDate(j)) << j;
  }
}

TEST_F(DateMath, TicksOfTheTimeOfDay) {
  // Noon is 43200 seconds at about 18.2065 ticks each, or 786520. A whole day would be 1573040,
  // and the last hundredth of a second before midnight gives 1573039 because fractions are rounded
  // down.
  EXPECT_EQ(base::TicksAtTime(12, 0, 0, 0), 786520u);
  EXPECT_EQ(base::TicksAtTime(0, 0, 0, 0), 0u);
  EXPECT_EQ(base::TicksAtTime(23, 59, 59, 99), 1573039u);
}

TEST_F(DateMath, SyncTickCountSetsTheCounterFromTheClock) {
  // Starts the counter at an arbitrary low value, so that the range check below normally passes
  // only if DateMathInit has replaced it.
  platform::SetTickCount(5);
  // The counter is read between two clock readings, so its value must lie between their tick
  // counts. The order of these calls matters, and one extra tick is allowed at the top.
  platform::DateTime before = platform::Now();
  base::DateMathInit();
  std::uint32_t ticks = platform::BiosTicks();
  platform::DateTime after = platform::Now();
  std::uint32_t lo = base::TicksAtTime(before.hour, before.minute, before.second, before.hundredths);
  std::uint32_t hi = base::TicksAtTime(after.hour, after.minute, after.second, after.hundredths);
  // The time of day restarts at midnight, which would leave the upper bound below the lower one.
  if (hi < lo) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(ticks, lo);
  EXPECT_LE(ticks, hi + 1);
}

}  // namespace

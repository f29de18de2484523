// Date arithmetic: date strings between the national display form and the
// month-first form "MM/DD/YY" or "MM/DD/YYYY", validity, day numbers and day
// counts, dates built from numbers and taken apart, and the setting of the
// tick counter from the time of day at start-up.
//
// Two-digit years: 00 to 77 are 2000 to 2077, 78 to 99 are 1978 to 1999,
// whatever the clock says. A date is valid only when its month, day and year
// are all digits and it has its separators in place; the blank date stays the
// blank date through the conversions and is never valid.
//
// Display forms (DateFormat, base/national.h; YY is four digits with
// CenturyOn):
//   0  MM/DD/YY      1  YY.MM.DD      2  DD/MM/YY
//   3  DD-MM-YY      4, 5, 6  DD.MM.YY
// The reader accepts '/', '.' or '-' in any of them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

struct DateParts {
  std::int16_t Year;   // the full year
  std::uint8_t Month;
  std::uint8_t Day;
};

// The century of a two-digit year (0 to 99): 2000 for 00-77, 1900 for 78-99.
int CenturyOfYear(int twoDigitYear);

// Every blank becomes '0'.
void ZeroFill(std::string& date);

// The clock's century (1900 in 1993, 2000 in 2026).
int CurrentCentury();

// Display form to month-first form, in place. A text without separators is
// left as it is; parts that are not numbers are carried as they are.
void DateToMDY(std::string& date);

// Month-first form to display form, in place.
void MDYToDate(std::string& date);

// The numbers of a month-first date (blanks read as 0, text that is not a
// number as 0).
DateParts SplitDate(std::string_view mdy);

// Day number (January 1st, 2000 is 2451545); Julian calendar before the
// Gregorian reform.
std::int32_t JulianDay(const DateParts& parts);

bool LeapYear(int year);

// The date (display form) exists.
bool ValidDate(std::string_view date);

// Days from d2 to d1 (d1 - d2), both in display form. An invalid date raises
// error 220 "[DateDiff(" d1 "," d2 ")]" and gives 0; otherwise the error code
// is set to 0.
std::int32_t DateDiff(std::string_view d1, std::string_view d2);

// The date of the numbers in display form. A year of 99 or less is a
// two-digit year (its century is added; with CenturyOn off the text keeps two
// digits). Numbers out of range (month 1-12, day 1-31, February 29th only in
// leap years, a full year 0-9999) still give the text but raise error 220
// "[DateFrom(" year "," month "," day ")]"; otherwise the error code is set
// to 0. A day 31 in a 30-day month is accepted here; ValidDate refuses it.
std::string DateFrom(int year, int month, int day);

// Month, day and year (as written: 93 or 1993) of a date in display form; 0
// when the part is not a number.
int DateMonth(std::string_view date);
int DateDay(std::string_view date);
int DateYear(std::string_view date);

// Ticks of a time of day: the whole part of the seconds since midnight times
// 18.20648193 (786520 at noon).
std::uint32_t TicksAtTime(int hour, int minute, int second, int hundredths);

// Sets the tick counter to the ticks of the current time of day when it
// differs.
void SyncTickCount();

// Module start-up: SyncTickCount.
void DateMathInit();

}  // namespace base

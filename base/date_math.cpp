/*
 * Converts, checks and counts with date strings, using the month-first form as the common ground.
 * Display dates pass through DateToMDY, then SplitDate turns the text into numbers and JulianDay
 * into a day count; DateFrom goes the other way and ends in MDYToDate. DateFormat and CenturyOn
 * steer the conversions, so a string must be read under the same DateFormat it was written in.
 * DateDiff and DateFrom also set the shared ErrorCode, to 0 on success.
 */
#include "base/date_math.h"

#include <cmath>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/national.h"
#include "platform/clock.h"

namespace base {

namespace {

constexpr std::size_t kMaxDate = 10;

std::string Copy(std::string_view date) {
  return std::string(date.substr(0, std::min(date.size(), kMaxDate)));
}

// Characters from..to (1-based, inclusive) of s, as far as s reaches.
std::string Chars(std::string_view s, std::size_t from, std::size_t to) {
  // A start beyond the text gives an empty string, which Number reads as 0, so short dates need no
  // checks in the callers.
  if (from > s.size() || to < from) return std::string();
  std::size_t n = std::min(to, s.size()) - from + 1;
  return std::string(s.substr(from - 1, n));
}

// The number of a text: leading blanks, an optional sign, digits, nothing
// after them. Anything else gives 0.
int Number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return 0;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
    if (v > 99999) return 0;  // no date part is this long
  }
  return static_cast<int>(negative ? -v : v);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string RightJustified(int v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// Full year of a month-first date's year text: two digits get their century.
int FullYear(const std::string& mdy, const std::string& yearText) {
  int y = Number(yearText);
  // A length of 8 is the sign of a two-digit year: "12/31/93" gives 1993 and "12/31/05" gives
  // 2005, while a ten-character date keeps its year as written.
  if (mdy.size() == 8 && y >= 0 && y <= 99) y += CenturyOfYear(y);
  return y;
}

}  // namespace

int CenturyOfYear(int twoDigitYear) { return twoDigitYear <= 77 ? 2000 : 1900; }

void ZeroFill(std::string& date) {
  for (char& c : date)
    if (c == ' ') c = '0';
}

int CurrentCentury() { return platform::Now().year / 100 * 100; }

void DateToMDY(std::string& date) {
  std::string s = Copy(date);
  char sep = 0;
  // When a text mixes separators, the last one in this list that occurs is used for the split.
  for (char c : {'/', '.', '-'})
    if (s.find(c) != std::string::npos) sep = c;
  if (sep == 0) {
    date = s;
    return;
  }
  std::size_t first = s.find(sep);
  std::size_t second = s.find(sep, first + 1);
  std::string part[3];
  part[0] = s.substr(0, first);
  if (second == std::string::npos) {
    part[1] = s.substr(first + 1);
  } else {
    part[1] = s.substr(first + 1, second - first - 1);
    part[2] = s.substr(second + 1);
  }
  // Short parts are padded to two places, so "1/5/93" becomes "01/05/93" in format 0; a missing
  // third part becomes "00". Parts of two blanks are long enough and stay blank.
  for (std::string& p : part) {
    if (p.size() > 4) p.resize(4);
    if (p.size() < 2) p.insert(0, 2 - p.size(), '0');
  }
  std::string r;
  // The parts are still in display order here. In format 1, "1993.12.31" has the year first and
  // comes out as "12/31/1993".
  switch (DateFormat) {
    case 0: r = part[0] + "/" + part[1] + "/" + part[2]; break;
    case 1: r = part[1] + "/" + part[2] + "/" + part[0]; break;
    default: r = part[1] + "/" + part[0] + "/" + part[2]; break;
  }
  if (r.size() > kMaxDate) r.resize(kMaxDate);
  date = r;
}

void MDYToDate(std::string& date) {
  std::string s = Copy(date);
  if (DateFormat == 0) {
    date = s;
    return;
  }
  std::string y = CenturyOn ? Chars(s, 7, 10) : Chars(s, 7, 8);
  std::string mm = Chars(s, 1, 2), dd = Chars(s, 4, 5);
  std::string r;
  if (DateFormat == 1) {
    r = y + "." + mm + "." + dd;
  } else {
    r = dd + "/" + mm + "/" + y;
    // Day-first forms: '/' for format 2, '-' for 3, '.' for the others.
    char sep = DateFormat == 2 ? '/' : DateFormat == 3 ? '-' : '.';
    // Only the characters at the two separator places change: "12/31/93" is first "31/12/93" and
    // in format 3 becomes "31-12-93".
    if (r.size() >= 3) r[2] = sep;
    if (r.size() >= 6) r[5] = sep;
  }
  date = r;
}

DateParts SplitDate(std::string_view mdy) {
  std::string s = Copy(mdy);
  ZeroFill(s);
  DateParts p{};
  p.Month = static_cast<std::uint8_t>(Number(Chars(s, 1, 2)));
  p.Day = static_cast<std::uint8_t>(Number(Chars(s, 4, 5)));
  if (s.size() == 8) {
    p.Year = static_cast<std::int16_t>(FullYear(s, Chars(s, 7, 8)));
  } else {
    p.Year = static_cast<std::int16_t>(Number(Chars(s, 7, 10)));
  }
  return p;
}

std::int32_t JulianDay(const DateParts& parts) {
  int y = parts.Year;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year. For January 1st, 2000, t is 6715 and m is 13, so j = 2452653 +
  // 428 + 1 - 1524 = 2451558 and g = j + 2 - 19 + 4 = 2451545.
  int t = y < 0 ? y + 4717 : y + 4716;
  int m = parts.Month;
  if (m < 3) {
    m += 12;
    --t;
    --y;
  }
  std::int32_t j = ((static_cast<std::int32_t>(t) * 1461) >> 2) + ((m + 1) * 153) / 5 +
                   parts.Day - 1524;
  std::int32_t g = j + 2 - y / 100 + y / 400 - y / 4000;
  // October 15th, 1582 gives g = 2299161, the first Gregorian day; October 4th falls back to j =
  // 2299160, so the two are adjacent.
  return g >= 2299161 ? g : j;
}

bool LeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

bool ValidDate(std::string_view date) {
  std::string s = Copy(date);
  DateToMDY(s);
  // The length test must come before the separator test, which reads positions 2 and 5.
  if (s.size() != 8 && s.size() != 10) return false;
  if (s[2] != '/' || s[5] != '/') return false;
  std::string ys = s.substr(6), ms = s.substr(0, 2), ds = s.substr(3, 2);
  if (!AllDigits(ys) || !AllDigits(ms) || !AllDigits(ds)) return false;
  int year = FullYear(s, ys);
  // Comparing text is the same as comparing numbers here, because both parts are exactly two
  // digits by now.
  if (ms < "01" || ms > "12") return false;
  if (ds < "01" || ds > "31") return false;
  if (ms == "02" && ds > "29") return false;
  if (ds > "30" && (ms == "04" || ms == "06" || ms == "09" || ms == "11")) return false;
  if (!LeapYear(year) && ms == "02" && ds > "28") return false;
  return true;
}

std::int32_t DateDiff(std::string_view d1, std::string_view d2) {
  std::string a = Copy(d1), b = Copy(d2);
  if (!ValidDate(a) || !ValidDate(b)) {
    // With ShowErrors set and no ErrorHook, SetBaseError shows the message and halts; the 0 is for
    // callers that have turned the display off or installed a hook.
    SetBaseError(kErrInvalidParameter, "[DateDiff(" + a + "," + b + ")]");
    return 0;
  }
  ErrorCode = 0;
  DateToMDY(a);
  DateToMDY(b);
  return JulianDay(SplitDate(a)) - JulianDay(SplitDate(b));
}

std::string DateFrom(int year, int month, int day) {
  std::string ms = RightJustified(month, 2), ds = RightJustified(day, 2);
  bool centuryAdded = year <= 99;
  int fullYear = year;
  // 93 becomes 1993 and 5 becomes 2005; a negative year counts back from 2000, so -5 becomes 1995.
  if (centuryAdded) fullYear = year >= 0 ? year + CenturyOfYear(year) : year + 2000;
  std::string ys = RightJustified(fullYear, 4);
  if (centuryAdded && !CenturyOn && ys.size() >= 2) ys = ys.substr(ys.size() - 2);
  std::string r = ms + "/" + ds + "/" + ys;
  ZeroFill(r);
  MDYToDate(r);
  // The leap-year test needs the full year, not the two digits that may be left in ys.
  bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
               (month != 2 || day <= 28 || LeapYear(fullYear)) && fullYear >= 0 &&
               fullYear <= 9999;
  if (valid) {
    ErrorCode = 0;
  } else {
    std::string msg = "[DateFrom(" + ys + "," + ms + "," + ds + ")]";
    ZeroFill(msg);
    SetBaseError(kErrInvalidParameter, msg);
  }
  return r;
}

int DateMonth(std::string_view date) {
  std::string s = Copy(date);
  DateToMDY(s);
  return Number(Chars(s, 1, 2));
}

int DateDay(std::string_view date) {
  std::string s = Copy(date);
  DateToMDY(s);
  return Number(Chars(s, 4, 5));
}

int DateYear(std::string_view date) {
  std::string s = Copy(date);
  DateToMDY(s);
  return Number(Chars(s, 7, kMaxDate));
}

std::uint32_t TicksAtTime(int hour, int minute, int second, int hundredths) {
  // The last hundredth of the day, 23:59:59.99, gives 1573039, the highest count for a valid time.
  double s = hour * 3600.0 + minute * 60.0 + second + hundredths / 100.0;
  return static_cast<std::uint32_t>(std::floor(s * 18.20648193));
}

void SyncTickCount() {
  platform::DateTime now = platform::Now();
  std::uint32_t ticks = TicksAtTime(now.hour, now.minute, now.second, now.hundredths);
  if (ticks != platform::BiosTicks()) platform::SetTickCount(ticks);
}

void DateMathInit() { SyncTickCount(); }

}  // namespace base

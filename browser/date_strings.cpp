/*
 * Reads and writes calendar dates as text and converts them to and from a 16-bit day count. The
 * day, month and year readers ask LayoutOf where their digits stand, and DigitsAt collects them
 * through Date_Digit_At, so separators play no part. Valid_Date_Str and Date_Str_To_Serial both
 * build on these readers. The general formulas in both directions let a year run from March to
 * February.
 */
#include "browser/date_strings.h"

#include "base/date_math.h"
#include "base/number_text.h"

namespace browser {

namespace {

struct Layout {
  int dayAt, monthAt, yearAt, yearDigits;  // digit positions from 1; dayAt 0: no day
};

Layout LayoutOf(DateStrFormat format) {
  switch (format) {
    case 1: return {3, 1, 5, 2};
    case 2: return {3, 1, 5, 4};
    case 3: return {0, 1, 3, 2};
    case 4: return {0, 1, 3, 4};
    case 5: return {1, 3, 5, 2};
    case 6: return {1, 3, 5, 4};
    // Any format outside 1 to 6 is read like format 1.
    default: return {3, 1, 5, 2};
  }
}

// count digits from position `from`, read as a number (0 when one is no digit).
std::uint16_t DigitsAt(std::string_view s, int from, int count) {
  // A text with too few digits repeats its last character: 1/5 in format 1 gives month 15 and day
  // 55. A blank template ends in a space and so gives 0.
  std::string text;
  for (int i = 0; i < count; ++i) text += Date_Digit_At(s, from + i);
  for (char c : text)
    if (!Is_Date_Digit(c)) return 0;
  return static_cast<std::uint16_t>(base::ValInt(text));
}

std::string TwoDigits(unsigned n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

}  // namespace

bool Is_Date_Digit(char c) { return c >= '0' && c <= '9'; }

std::string Digits_Only(std::string_view s) {
  std::string out;
  for (char c : s)
    if (Is_Date_Digit(c)) out += c;
  return out;
}

char Date_Digit_At(std::string_view s, int n) {
  if (s.empty()) return '\0';
  int seen = 0;
  for (char c : s)
    if (Is_Date_Digit(c) && ++seen == n) return c;
  return s.back();
}

std::uint16_t Day_Of_Date_Str(std::string_view s, DateStrFormat format) {
  Layout l = LayoutOf(format);
  return l.dayAt == 0 ? 1 : DigitsAt(s, l.dayAt, 2);
}

std::uint16_t Month_Of_Date_Str(std::string_view s, DateStrFormat format) {
  return DigitsAt(s, LayoutOf(format).monthAt, 2);
}

std::uint16_t Year_Of_Date_Str(std::string_view s, DateStrFormat format) {
  Layout l = LayoutOf(format);
  unsigned y = DigitsAt(s, l.yearAt, l.yearDigits);
  // 77 becomes 2077 and 78 becomes 1978, while 1990 stays as it is. An unreadable year arrives as
  // 0 and comes out as 2000.
  if (y < 78) return static_cast<std::uint16_t>(2000 + y);
  if (y < 1000) return static_cast<std::uint16_t>(1900 + y);
  return static_cast<std::uint16_t>(y);
}

bool Valid_Date_Str(std::string_view s, DateStrFormat format) {
  unsigned d = Day_Of_Date_Str(s, format), m = Month_Of_Date_Str(s, format), y = Year_Of_Date_Str(s, format);
  if (d < 1 || d > 31 || m < 1 || m > 12) return false;
  // 2078 is the last year whose days all fit into a 16-bit serial.
  if ((y >= 100 && y < 1900) || y > 2078) return false;
  unsigned last = 31;
  if (m == 4 || m == 6 || m == 9 || m == 11) last = 30;
  else if (m == 2) last = base::LeapYear(static_cast<int>(y)) ? 29 : 28;
  return d <= last;
}

std::uint16_t Date_Str_To_Serial(std::string_view s, DateStrFormat format) {
  std::int32_t d = Day_Of_Date_Str(s, format), m = Month_Of_Date_Str(s, format), y = Year_Of_Date_Str(s, format);
  if (y == 1900 && m == 1) return static_cast<std::uint16_t>(d - 1);
  if (y == 1900 && m == 2) return static_cast<std::uint16_t>(d + 30);
  std::int32_t mm, yy;
  // March is month 0, and January and February are months 10 and 11 of the year before. The leap
  // day thus comes last and shifts no other month.
  if (m >= 3) {
    mm = m - 3;
    yy = y;
  } else {
    mm = m + 9;
    yy = y - 1;
  }
  // The middle term is the number of days before month mm: 0, 31, 61 and so on. For 15 January
  // 1990, mm is 10 and yy 1989, giving 32507 + 306 + 15 + 58 = 32886.
  std::int32_t serial = ((yy - 1900) * 1461) / 4 + (153 * mm + 2) / 5 + d + 58;
  return static_cast<std::uint16_t>(serial);
}

std::string Serial_To_Date_Str(std::uint16_t serial, DateStrFormat format) {
  if (serial == 0) {
    switch (format) {
      case 2: case 6: return "  /  /    ";
      case 3: return "  /  ";
      case 4: return "  /    ";
      default: return "  /  /  ";
    }
  }
  unsigned day, month, year;
  // January and February 1900 need their own branches: c below would be negative, -1 for serial
  // 58.
  if (serial <= 30) {
    day = serial + 1u, month = 1, year = 1900;
  } else if (serial <= 58) {
    day = serial - 30u, month = 2, year = 1900;
  } else {
    // The inverse, traced for 32886: c is 131311, y 89, e 1602 and k 10; the rest of 72 gives day
    // 15, and k above 9 means January of the following year, 1990.
    std::int32_t c = 4 * static_cast<std::int32_t>(serial) - 233;
    std::int32_t y = c / 1461;
    std::int32_t e = ((c % 1461) / 4) * 5 + 2;
    std::int32_t k = e / 153;
    day = static_cast<unsigned>((e % 153) / 5 + 1);
    year = static_cast<unsigned>(1900 + y);
    if (k < 10) {
      month = static_cast<unsigned>(k + 3);
    } else {
      month = static_cast<unsigned>(k - 9);
      ++year;
    }
  }
  return Make_Date_Str(static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                       static_cast<std::uint16_t>(year), format);
}

std::string Make_Date_Str(std::uint16_t day, std::uint16_t month, std::uint16_t year, DateStrFormat format) {
  std::string d = TwoDigits(day), m = TwoDigits(month), y;
  if (format == 1 || format == 3 || format == 5) {
    y = TwoDigits(year > 99 ? year % 100u : year);
  } else {
    unsigned full = year;
    if (full < 1900) full += full < 78 ? 2000 : 1900;
    y = std::to_string(full);
    while (y.size() < 4) y = "0" + y;
  }
  switch (format) {
    case 3: case 4: return m + "/" + y;
    case 5: case 6: return d + "/" + m + "/" + y;
    default: return m + "/" + d + "/" + y;
  }
}

std::string Date_Format_Name(DateStrFormat format) {
  static const char* const kNames[] = {"MM/DD/YY", "MM/DD/YYYY", "MM/YY", "MM/YYYY", "DD/MM/YY", "DD/MM/YYYY"};
  return format >= 1 && format <= 6 ? kNames[format - 1] : "";
}

void DateStringsInit() {}

}  // namespace browser

// Date strings of the field tables: day, month and year read out of a date
// text in one of six formats, validity, and the conversion between date texts
// and a 16-bit day serial (0 is 1 January 1900, which also stands for no date).
// Only the digits of a text count: 01/15/90 and 011590 are the same date in
// format 1. Two-digit years below 78 are 20xx, the others 19xx. The module is
// independent of the national settings and has no state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace browser {

// 1 "MM/DD/YY", 2 "MM/DD/YYYY", 3 "MM/YY", 4 "MM/YYYY", 5 "DD/MM/YY",
// 6 "DD/MM/YYYY".
using DateStrFormat = std::uint8_t;

// The last valid serial: 31 December 2078.
constexpr std::uint16_t kLastDateSerial = 65378;

bool Is_Date_Digit(char c);
// s without every character that is not '0' to '9'.
std::string Digits_Only(std::string_view s);
// The n-th digit of s (digits counted from 1, other characters skipped); the
// last character of s when it has fewer digits; character 0 for an empty s.
char Date_Digit_At(std::string_view s, int n);
// Day (1 for formats 3 and 4), month and year (with the century rule: below
// 78 plus 2000, 78 to 999 plus 1900). A pair holding anything but digits
// reads as 0.
std::uint16_t Day_Of_Date_Str(std::string_view s, DateStrFormat format);
std::uint16_t Month_Of_Date_Str(std::string_view s, DateStrFormat format);
std::uint16_t Year_Of_Date_Str(std::string_view s, DateStrFormat format);
// Valid from 1 January 1900 to 31 December 2078, day existing in the month.
bool Valid_Date_Str(std::string_view s, DateStrFormat format);
// The serial of the text's date (not tested for validity).
std::uint16_t Date_Str_To_Serial(std::string_view s, DateStrFormat format);
// The date text of a serial with '/' separators; serial 0 gives the format's
// blank template ("  /  /  " and so on).
std::string Serial_To_Date_Str(std::uint16_t serial, DateStrFormat format);
std::string Make_Date_Str(std::uint16_t day, std::uint16_t month, std::uint16_t year, DateStrFormat format);
// The format's name as the user sees it ("MM/DD/YY" ...); empty outside 1..6.
std::string Date_Format_Name(DateStrFormat format);
// Module start-up: nothing to set up.
void DateStringsInit();

}  // namespace browser

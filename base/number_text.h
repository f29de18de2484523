// Numbers to text and text to numbers, without the C locale: the point is '.'
// unless a routine says it follows the national DecimalChar. None of them
// reports an error: text that is not a number gives 0.
//
// Writing a real: the value is rounded by RoundTo (base/rounding.h: 11
// significant digits, then the decimals wanted, halves away from zero), so
// 0.125 with 2 decimals gives "0.13" and -0.125 gives "-0.13". At most 11
// decimals are written; digits past the 11th significant one are written as 0.
// A value that rounds to zero is written without a sign: -0.001 with 2
// decimals gives "0.00", never "-0.00". The text is right-aligned in the width;
// a wider number takes its full length (the width never cuts a number).
// Results are cut at 255 characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// x with `decimals` decimals (0 to 11; more counts as 11, no point when 0),
// right-aligned in width, '.' as the point.
std::string StrReal(double x, int width, int decimals);

// x with width 20 and dec decimals, leading blanks removed; dec 255 writes 11
// decimals and then removes trailing zeros and a trailing point (2.5 gives
// "2.5", 3 gives "3").
std::string RealStr(double x, std::uint8_t dec);

// x in width with decimals; when DecimalChar is not '.' and decimals is not 0,
// the point becomes DecimalChar.
std::string RealToStr(double x, std::uint8_t width, std::uint8_t decimals);

// Decimal text of l without blanks.
std::string IntStr(std::int32_t l);
// l right-aligned in width (a wider number takes its full length).
std::string IntToStr(std::int32_t l, std::uint8_t width);

// s read as a real ('.' as the point, leading blanks allowed): empty gives 0;
// ".5" and "-.5" are read as 0.5 and -0.5; one trailing '.' is dropped; any
// other text that is not a number gives 0.
double ValReal(std::string_view s);

// s read as an integer: leading blanks and one sign allowed, "$" followed by
// hexadecimal digits is read as hexadecimal; empty text, any other character,
// or a value beyond the 32-bit range gives 0. ValInt keeps the low 16 bits of
// a value outside -32768..32767.
std::int16_t ValInt(std::string_view s);
std::int32_t ValLong(std::string_view s);

// Readers of typed numbers, tolerant of blanks, '+', '$' and the thousands
// separators of the national setting (',' when DecimalChar is '.', else '.').
// ParseInt clamps to -32768..32767; ParseLong is ParseReal clamped to the
// 32-bit range and truncated toward zero.
std::int16_t ParseInt(std::string_view s);
double ParseReal(std::string_view s);
std::int32_t ParseLong(std::string_view s);

}  // namespace base

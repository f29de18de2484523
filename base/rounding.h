// Rounding of amounts: halves go away from zero on the decimal value, not on
// the binary one. The value is first taken to 11 significant digits (the
// precision of the 6-byte real), then rounded to the places wanted, so 0.125
// gives 0.13 and 148.14 / 12 gives 12.35. Every module rounds through here.
#pragma once

namespace base {

// value rounded to `places` decimals (a negative count rounds to tens,
// hundreds, ...). A result of zero is always +0, so it never prints "-0.00".
// NaN gives 0; infinities are returned as they are.
double RoundTo(double value, int places);

// The nearest whole number, halves away from zero, on the decimal value.
double RoundWhole(double value);

// The decimal digits of |value| taken to 11 significant digits (halves away
// from zero), trailing zeros dropped, with the power of ten of the first
// digit: 12.345 gives "12345" and 1. Zero gives no digits.
struct DecimalDigits {
  char digits[24];
  int count = 0;
  int exp10 = 0;
};
DecimalDigits SignificantDigits(double value);

// The digits of RoundTo(value, places) as SignificantDigits gives them, found
// without making the double and taking it apart again (a number of at most
// 11 digits comes back from its double unchanged).
DecimalDigits RoundedDigits(double value, int places);

}  // namespace base

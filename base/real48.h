// Real48: the 6-byte real of record images, stored bit for bit. Byte 0 is the
// exponent biased by 129 (0 means the value 0); bytes 1 to 5 hold the 39-bit
// fraction, least significant byte first, with the sign in the top bit of
// byte 5. Value = (-1)^sign * 2^(exp - 129) * (1 + fraction / 2^39).
// Arithmetic runs in double; values go back into records as Real48.
#pragma once
#include <cstdint>

namespace base {

struct Real48 {
  std::uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};

  Real48() = default;
  Real48(double v) { *this = FromDouble(v); }  // NOLINT: converts like a number
  operator double() const { return ToDouble(); }  // NOLINT

  // Rounds to the nearest representable value (ties to even). Values too small
  // for the format become 0; values too large, infinities and NaN become the
  // largest value of their sign (NaN: 0).
  static Real48 FromDouble(double v);
  double ToDouble() const;

  static double Largest();   // about 1.7e38
  static double Smallest();  // 2^-128, about 2.9e-39
};

static_assert(sizeof(Real48) == 6, "Real48 is six bytes");

}  // namespace base

#include "base/real48.h"

#include <cmath>
#include <limits>

namespace base {

namespace {
constexpr int kBias = 129;
constexpr std::uint64_t kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

// The caller passes an exponent of 1 to 255 and a fraction below 2^39, so the top bit of byte 5 is
// free for the sign. -2.5 has exponent 130 and fraction 2^37, which makes byte 5 first 20h, then
// A0h.
Real48 Pack(bool negative, int exponent, std::uint64_t fraction) {
  Real48 r;
  r.bytes[0] = static_cast<std::uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= 0x80;
  return r;
}
}  // namespace

double Real48::Largest() { return std::ldexp(2.0 - std::ldexp(1.0, -39), 255 - kBias); }
double Real48::Smallest() { return std::ldexp(1.0, 1 - kBias); }

Real48 Real48::FromDouble(double v) {
  if (std::isnan(v) || v == 0.0) return Real48();
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  if (std::isinf(a)) return Pack(negative, 255, kFractionMask);
  int e2 = 0;
  double m = std::frexp(a, &e2);  // a = m * 2^e2, m in [0.5, 1)
  // Scale the significand to 40 bits (leading 1 included) and round.
  double scaled = std::ldexp(m, 40);  // in [2^39, 2^40)
  double rounded = std::nearbyint(scaled);  // ties to even under the default mode
  std::uint64_t sig = static_cast<std::uint64_t>(rounded);
  int exponent = e2 - 1 + kBias;  // value = 1.f * 2^(e2-1)
  // Only 2^40 itself gets here; halved it is 2^39, whose masked fraction is 0.
  if (sig >> 40) {  // rounding carried into a new bit
    sig >>= 1;
    ++exponent;
  }
  if (exponent <= 0) return Real48();
  if (exponent > 255) return Pack(negative, 255, kFractionMask);
  return Pack(negative, exponent, sig & kFractionMask);
}

double Real48::ToDouble() const {
  if (bytes[0] == 0) return 0.0;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= std::uint64_t{bytes[1 + i]} << (8 * i);
  bool negative = (fraction >> kFractionBits) & 1;
  fraction &= kFractionMask;
  double v = std::ldexp(static_cast<double>(fraction | (std::uint64_t{1} << kFractionBits)),
                        bytes[0] - kBias - static_cast<int>(kFractionBits));
  return negative ? -v : v;
}

}  // namespace base

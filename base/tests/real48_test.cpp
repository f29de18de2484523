#include "base/real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Bytes = std::array<std::uint8_t, 6>;

Bytes BytesOf(const base::Real48& r) {
  Bytes b;
  std::memcpy(b.data(), r.bytes, 6);
  return b;
}

base::Real48 FromBytes(const Bytes& b) {
  base::Real48 r;
  std::memcpy(r.bytes, b.data(), 6);
  return r;
}

struct Case {
  double value;
  Bytes bytes;  // exponent byte, then the fraction from its lowest byte; sign on top
};

// Bit patterns worked out by hand from value = 2^(e - 129) * 1.f.
const Case kCases[] = {
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {2.0, {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {0.01, {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    {-12.35, {0x84, 0x9A, 0x99, 0x99, 0x99, 0xC5}},
    {123456.78, {0x91, 0x0A, 0xD7, 0x63, 0x20, 0x71}},
    {1e-30, {0x1D, 0x5E, 0xF7, 0x5F, 0x42, 0x22}},
    {1e38, {0xFF, 0xB5, 0x50, 0x99, 0x76, 0x16}},
    {-1e38, {0xFF, 0xB5, 0x50, 0x99, 0x76, 0x96}},
};

TEST(Real48, StoresValuesBitForBit) {
  for (const Case& c : kCases) {
    EXPECT_EQ(BytesOf(base::Real48(c.value)), c.bytes) << c.value;
  }
}

TEST(Real48, ReadsBitPatternsBackToTheNearestDouble) {
  for (const Case& c : kCases) {
    double back = FromBytes(c.bytes).ToDouble();
    // Within half a unit of the 40-bit significand.
    EXPECT_NEAR(back, c.value, std::fabs(c.value) * std::ldexp(1.0, -40)) << c.value;
    // And storing it again gives the same bytes.
    EXPECT_EQ(BytesOf(base::Real48(back)), c.bytes) << c.value;
  }
}

TEST(Real48, LargestAndSmallest) {
  EXPECT_EQ(BytesOf(base::Real48(base::Real48::Largest())),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(BytesOf(base::Real48(-base::Real48::Largest())),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(BytesOf(base::Real48(base::Real48::Smallest())),
            (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(base::Real48::Smallest(), std::ldexp(1.0, -128));
  EXPECT_NEAR(base::Real48::Largest(), 1.7014118346e38, 1e28);
  EXPECT_EQ(FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}).ToDouble(),
            base::Real48::Largest());
}

TEST(Real48, RoundTripIsExactUpToFortySignificantBits) {
  std::mt19937_64 rng(20261227);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t sig = (rng() & ((std::uint64_t{1} << 40) - 1)) | (std::uint64_t{1} << 39);
    int shift = static_cast<int>(rng() % 200) - 100;
    double v = std::ldexp(static_cast<double>(sig), shift - 39);
    if (rng() & 1) v = -v;
    ASSERT_EQ(base::Real48(v).ToDouble(), v) << std::hexfloat << v;
  }
  // Money amounts of cents are not exact in binary but survive the trip
  // closely enough to print the same.
  EXPECT_NEAR(base::Real48(27.78).ToDouble(), 27.78, 1e-10);
}

TEST(Real48, RoundsToNearestWithTiesToEven) {
  const double ulp = std::ldexp(1.0, -39);  // one unit of the fraction at 1.0
  struct {
    double in, out;
  } cases[] = {
      {1.0 + ulp / 2, 1.0},                              // tie, even stays
      {1.0 + ulp / 2 + std::ldexp(1.0, -52), 1.0 + ulp},  // just above the tie
      {1.0 + ulp * 1.5, 1.0 + 2 * ulp},                  // tie, odd goes up
      {1.0 + ulp / 4, 1.0},                              // below the tie
      {-(1.0 + ulp * 0.75), -(1.0 + ulp)},               // negative rounds by magnitude
      {2.0 - ulp / 4, 2.0},                              // carry into the exponent
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::Real48(c.in).ToDouble(), c.out) << std::hexfloat << c.in;
  }
  EXPECT_EQ(BytesOf(base::Real48(2.0 - ulp / 4)), (Bytes{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real48, OverflowBecomesTheLargestOfItsSign) {
  const double big = base::Real48::Largest();
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {1e39, 1e300, inf, big * (1 + std::ldexp(1.0, -41))}) {
    EXPECT_EQ(base::Real48(v).ToDouble(), big) << v;
    EXPECT_EQ(base::Real48(-v).ToDouble(), -big) << v;
  }
}

TEST(Real48, UnderflowAndNaNBecomeZero) {
  const double tiny = base::Real48::Smallest();
  for (double v : {tiny / 2, tiny / 4, 1e-40, 1e-300, std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::quiet_NaN(), -0.0}) {
    EXPECT_EQ(BytesOf(base::Real48(v)), (Bytes{0, 0, 0, 0, 0, 0})) << v;
  }
  EXPECT_EQ(BytesOf(base::Real48(-tiny / 2)), (Bytes{0, 0, 0, 0, 0, 0}));
  // Just under the smallest value, rounding carries up to it.
  EXPECT_EQ(base::Real48(tiny * (1 - std::ldexp(1.0, -42))).ToDouble(), tiny);
}

TEST(Real48, ZeroExponentReadsAsZeroWhateverTheFraction) {
  EXPECT_EQ(FromBytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}).ToDouble(), 0.0);
}

TEST(Real48, ConvertsLikeANumber) {
  base::Real48 r = 1200.5;
  double d = r;
  EXPECT_EQ(d, 1200.5);
  r = r - 0.5;
  EXPECT_EQ(static_cast<double>(r), 1200.0);
  static_assert(sizeof(base::Real48) == 6);
}

}  // namespace

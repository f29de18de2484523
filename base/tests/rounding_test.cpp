#include "base/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
  double value;
  int places;
  double expected;
};

TEST(RoundTo, HalvesGoAwayFromZeroOnTheDecimalValue) {
  const Case cases[] = {
      {0.125, 2, 0.13},          {-0.125, 2, -0.13},      {148.14 / 12, 2, 12.35},
      {2.675, 2, 2.68},          {1.005, 2, 1.01},        {0.5, 0, 1.0},
      {-0.5, 0, -1.0},           {1.5, 0, 2.0},           {2.5, 0, 3.0},
      {0.045, 2, 0.05},          {1000.0 / 36, 2, 27.78}, {200.0, 2, 200.0},
      {12.344, 2, 12.34},        {9.995, 2, 10.0},        {999999.995, 2, 1000000.0},
      {100000000.125, 2, 100000000.13},                   {0.0049, 2, 0.0},
      {1234.5678, 0, 1235.0},    {1234.5678, -2, 1200.0}, {0.3333333333333, 11, 0.33333333333},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::RoundTo(c.value, c.places), c.expected)
        << c.value << " to " << c.places << " places";
  }
}

TEST(RoundTo, ElevenSignificantDigitsComeFirst) {
  // 0.1 + 0.2 is 0.30000000000000004 in binary; at 11 digits it is 0.3.
  EXPECT_EQ(base::RoundTo(0.1 + 0.2, 11), 0.3);
  // A value just under a half by binary noise only still rounds up.
  EXPECT_EQ(base::RoundTo(4.015, 2), 4.02);  // 4.01499999... in binary
  EXPECT_EQ(base::RoundTo(1.0 / 3 * 3, 5), 1.0);
}

TEST(RoundTo, ZeroIsNeverNegative) {
  double r = base::RoundTo(-0.001, 2);
  EXPECT_EQ(r, 0.0);
  EXPECT_FALSE(std::signbit(r));
  EXPECT_FALSE(std::signbit(base::RoundTo(-0.0, 2)));
}

TEST(RoundTo, NonFiniteValues) {
  EXPECT_EQ(base::RoundTo(std::nan(""), 2), 0.0);
  EXPECT_EQ(base::RoundTo(INFINITY, 2), INFINITY);
  EXPECT_EQ(base::RoundTo(-INFINITY, 2), -INFINITY);
}

TEST(RoundTo, LargeAndTinyMagnitudes) {
  EXPECT_EQ(base::RoundTo(1e38, 2), 1e38);
  EXPECT_EQ(base::RoundTo(1e-30, 2), 0.0);
  EXPECT_EQ(base::RoundWhole(-2.5), -3.0);
  EXPECT_EQ(base::RoundWhole(7.49), 7.0);
}

}  // namespace

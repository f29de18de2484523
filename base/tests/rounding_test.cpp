#include "base/rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/number_text.h"

namespace {

// The rounding and the number text as they were written over printf's
// "%.16e": the new routines must give the same digits for every value.
namespace printf_form {

// Expects a finite magnitude without sign. One digit before the point and 16 after give 17 digits;
// exp10 is the power of ten of the first. 12.5 gives 1, 2, 5 and fourteen zeros with exp10 1. The
// digits are not zero-terminated, so count must go with them.
base::DecimalDigits ToDecimal(double magnitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16e", magnitude);
  base::DecimalDigits d{};
  const char* p = text;
  for (; *p && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '0' && *p <= '9' && d.count < 17) d.digits[d.count++] = *p;
  d.exp10 = (*p == 'e' || *p == 'E') ? std::atoi(p + 1) : 0;
  return d;
}

// Keeps the first keep digits, rounding halves up in magnitude. With keep 0 the first digit alone
// decides: 0.5 to 0 places is digit 5 with exp10 -1, and becomes digit 1 with exp10 0. A negative
// keep means the value lies below a tenth of the last place, so nothing remains.
void RoundDigits(base::DecimalDigits& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // Reached when the kept digits were all nines, or none were kept. 9.995 to 2 places keeps 999,
    // which turns into 100 with exp10 raised from 0 to 1, that is 10.0.
    d.digits[0] = '1';
    d.count = keep > 0 ? keep : 1;
    for (int j = 1; j < d.count; ++j) d.digits[j] = '0';
    ++d.exp10;
  }
}

base::DecimalDigits SignificantDigits(double value) {
  if (!std::isfinite(value) || value == 0.0) return base::DecimalDigits{};
  base::DecimalDigits d = ToDecimal(std::fabs(value));
  // Rounding to 11 digits first removes binary noise. 2.675 is stored as 2.67499999999999982; at
  // 11 digits it is 2.675 again, so the later rounding to 2 places gives 2.68 and not 2.67.
  RoundDigits(d, 11);
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

double RoundTo(double value, int places) {
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value) || value == 0.0) return value == 0.0 ? 0.0 : value;
  base::DecimalDigits d = SignificantDigits(value);
  // Digits before the point plus places. 1234.5678 to -2 places has exp10 3, so 3 + 1 - 2 = 2
  // digits stay: 12, scaled by 100 below to 1200.
  RoundDigits(d, d.exp10 + 1 + places);
  if (d.count == 0) return 0.0;
  std::int64_t m = 0;
  for (int i = 0; i < d.count; ++i) m = m * 10 + (d.digits[i] - '0');
  int k = d.exp10 - (d.count - 1);
  double mm = static_cast<double>(m), r;
  // The digits form an integer below 10^11, exact in a double. Powers of ten are exact up to
  // 10^22, so within that range the division rounds only once; 268 / 100 gives the double nearest
  // 2.68. Multiplying by 0.01 could differ in the last bit.
  if (k >= 0) r = mm * std::pow(10.0, k);
  else if (-k <= 22) r = mm / std::pow(10.0, -k);
  else r = mm / std::pow(10.0, 22) / std::pow(10.0, -k - 22);
  if (r == 0.0) return 0.0;
  return value < 0 ? -r : r;
}

std::string StrReal(double x, int width, int decimals) {
  double r = RoundTo(x, decimals);
  base::DecimalDigits g = SignificantDigits(r);
  // Gives 0 outside the stored digits. 1200 is held as 12 with exp10 3, so the tens and units come
  // from here, as do the zeros after the point in 0.05.
  auto digitAt = [&](int power) {
    int i = g.exp10 - power;
    return (i >= 0 && i < g.count) ? g.digits[i] : '0';
  };
  std::string text;
  // A result rounded to zero has no digits and so gets no minus sign: -0.001 with 2 decimals reads
  // 0.00.
  if (g.count > 0 && r < 0) text.push_back('-');
  if (g.count == 0 || g.exp10 < 0) text.push_back('0');
  else
    for (int p = g.exp10; p >= 0; --p) text.push_back(digitAt(p));
  if (decimals > 0) {
    text.push_back('.');
    for (int p = -1; p >= -decimals; --p) text.push_back(digitAt(p));
  }
  if (text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace printf_form

// A fixed sample of the values the system meets and of any double: amounts in
// cents and mills, halves at every place, quotients and products of amounts,
// values spread over every magnitude, and random bit patterns.
std::vector<double> Sample(std::size_t n) {
  std::mt19937_64 rng(0x5EEDF00Dull);
  std::vector<double> v;
  v.reserve(n);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  // Counts accepted values, not rounds, because the random bit patterns below can be rejected.
  while (v.size() < n) {
    double x = 0;
    switch (rng() % 6) {
      case 0: x = static_cast<double>(static_cast<std::int64_t>(rng() % 100000000000ull)) / std::pow(10.0, rng() % 7); break;
      case 1: x = (static_cast<double>(rng() % 10000000) + 0.5) / std::pow(10.0, rng() % 9); break;
      case 2: x = static_cast<double>(rng() % 10000000) / static_cast<double>(1 + rng() % 360); break;
      case 3: x = static_cast<double>(rng() % 100000000) / 100.0 * uniform(0, 1); break;
      case 4: x = std::pow(10.0, uniform(-14, 38)); break;
      default: {
        std::uint64_t bits = rng();
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || std::fabs(x) > 1e38) continue;
      }
    }
    if (rng() % 2) x = -x;
    v.push_back(x);
  }
  return v;
}

// Joins only the first count digits with the exponent, so whatever lies beyond them in the array
// cannot make two equal results differ.
std::string Digits(const base::DecimalDigits& d) {
  return std::string(d.digits, static_cast<std::size_t>(d.count)) + "e" + std::to_string(d.exp10);
}

TEST(RoundTo, GivesTheDigitsOfThePrintfFormOverAMillionValues) {
  std::mt19937 rng(7);
  for (double x : Sample(1000000)) {
    ASSERT_EQ(Digits(base::SignificantDigits(x)), Digits(printf_form::SignificantDigits(x))) << x;
    int places = static_cast<int>(rng() % 15) - 3;  // -3 .. 11
    double want = printf_form::RoundTo(x, places), got = base::RoundTo(x, places);
    // The sign bit is compared as well, because == takes 0.0 and -0.0 as equal.
    ASSERT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << x << " to " << places;
    int decimals = static_cast<int>(rng() % 12);
    ASSERT_EQ(base::StrReal(x, 12, decimals), printf_form::StrReal(x, 12, decimals)) << x << " with " << decimals;
  }
}

// The rule worked out on whole numbers instead: the 17 significant digits of
// the double (libc's "%.16e") as one integer, taken to 11 digits and then to
// the places wanted by integer division with half added, and made a double
// again by strtod. None of the steps above or of the product is used.
namespace integer_form {

struct Rounded {
  bool negative = false;
  std::string units = "0";  // the result in units of 10^-places, in digits
  double value = 0.0;
};

std::uint64_t Pow10(int n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

Rounded RoundTo(double x, int places) {
  Rounded r;
  if (x == 0.0) return r;
  char text[64];
  std::snprintf(text, sizeof text, "%.16e", std::fabs(x));
  std::uint64_t digits17 = 0;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits17 = digits17 * 10 + static_cast<std::uint64_t>(*p - '0');
  int exp10 = std::atoi(p + 1);
  std::uint64_t digits11 = (digits17 + 500000) / 1000000;  // |x| = digits11 * 10^(exp10 - 10)
  int shift = exp10 - 10 + places;  // digits11 in units of 10^-places is digits11 * 10^shift
  if (shift >= 0) {
    r.units = std::to_string(digits11) + std::string(static_cast<std::size_t>(shift), '0');
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits11), exp10 - 10);
  } else {
    std::uint64_t unit = -shift <= 12 ? Pow10(-shift) : 0;
    std::uint64_t units = unit == 0 ? 0 : (digits11 + unit / 2) / unit;
    if (units == 0) return r;
    r.units = std::to_string(units);
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(units), -places);
  }
  r.negative = x < 0;
  r.value = std::strtod(text, nullptr);
  if (r.negative) r.value = -r.value;
  return r;
}

// The text of StrReal from the units: a decimal point put `decimals` places
// from the right, a sign when something is left, blanks in front.
std::string StrReal(double x, int width, int decimals) {
  Rounded r = RoundTo(x, decimals);
  std::string n = r.units;
  if (n.size() < static_cast<std::size_t>(decimals) + 1) n.insert(0, static_cast<std::size_t>(decimals) + 1 - n.size(), '0');
  if (decimals > 0) n.insert(n.size() - static_cast<std::size_t>(decimals), ".");
  if (r.negative) n.insert(0, "-");
  if (n.size() < static_cast<std::size_t>(width)) n.insert(0, static_cast<std::size_t>(width) - n.size(), ' ');
  return n;
}

}  // namespace integer_form

TEST(RoundTo, AgreesWithIntegerArithmeticOverAMillionValues) {
  std::mt19937 rng(11);
  for (double x : Sample(1000000)) {
    // From 1e23 up the product scales by a power of ten that is not exact and
    // may land one unit in the last place away from the nearest double.
    if (!std::isfinite(x) || std::fabs(x) >= 1e23) continue;
    int places = static_cast<int>(rng() % 15) - 3;  // -3 .. 11
    double want = integer_form::RoundTo(x, places).value, got = base::RoundTo(x, places);
    ASSERT_TRUE(got == want && (got != 0.0 || !std::signbit(got)))
        << x << " to " << places << ": " << got << " not " << want;
    int decimals = static_cast<int>(rng() % 12);
    ASSERT_EQ(base::StrReal(x, 12, decimals), integer_form::StrReal(x, 12, decimals)) << x << " with " << decimals;
  }
}

struct Case {
  double value;
  int places;
  double expected;
};

// 0.0049 to 2 places has to give 0: the digit after the cut is 4, and the 9 behind it must not
// lift it to 5 first.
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

// 1e38 has no digits past the cut and stays as it is; 1e-30 lies far below half a cent and becomes
// zero.
TEST(RoundTo, LargeAndTinyMagnitudes) {
  EXPECT_EQ(base::RoundTo(1e38, 2), 1e38);
  EXPECT_EQ(base::RoundTo(1e-30, 2), 0.0);
  EXPECT_EQ(base::RoundWhole(-2.5), -3.0);
  EXPECT_EQ(base::RoundWhole(7.49), 7.0);
}

}  // namespace

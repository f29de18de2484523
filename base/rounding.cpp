#include "base/rounding.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace base {

namespace {

constexpr int kSignificant = 11;

// 17 significant digits identify a double: its exact binary value rounded to
// 17 digits (to_chars in scientific form with 16 decimals, "d.ddd...e+XX",
// gives the digits printf's "%.16e" gives, in no locale).
DecimalDigits ToDecimal(double magnitude) {
  char text[40];
  auto res = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
  DecimalDigits d{};
  const char* p = text;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && d.count < 17) d.digits[d.count++] = *p;
  }
  if (p < res.ptr) {  // the exponent: a sign and at least two digits
    ++p;
    bool negative = p < res.ptr && *p == '-';
    if (p < res.ptr && (*p == '-' || *p == '+')) ++p;
    int e = 0;
    for (; p < res.ptr; ++p) e = e * 10 + (*p - '0');
    d.exp10 = negative ? -e : e;
  }
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the digit
// that follows. keep <= 0 leaves either nothing (0) or a single 1 one place up.
void RoundDigits(DecimalDigits& d, int keep) {
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') {
    d.digits[i] = '0';
    --i;
  }
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // All nines (or nothing kept): the value becomes 1 at the next power.
    d.digits[0] = '1';
    d.count = keep > 0 ? keep : 1;
    for (int j = 1; j < d.count; ++j) d.digits[j] = '0';
    ++d.exp10;
  }
}

double Power10(int k) {
  static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (k >= 0 && k <= 22) return kExact[k];
  return std::pow(10.0, k);
}

double FromDecimal(const DecimalDigits& d) {
  if (d.count == 0) return 0.0;
  std::int64_t m = 0;
  for (int i = 0; i < d.count; ++i) m = m * 10 + (d.digits[i] - '0');
  int k = d.exp10 - (d.count - 1);  // value = m * 10^k
  double mm = static_cast<double>(m);  // at most 11 digits: exact
  if (k >= 0) return mm * Power10(k);
  if (-k <= 22) return mm / Power10(-k);  // one correctly rounded division
  return mm / Power10(22) / Power10(-k - 22);
}

}  // namespace

DecimalDigits RoundedDigits(double value, int places) {
  DecimalDigits d = SignificantDigits(value);
  RoundDigits(d, d.exp10 + 1 + places);
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

double RoundTo(double value, int places) {
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value) || value == 0.0) return value == 0.0 ? 0.0 : value;
  bool negative = value < 0;
  DecimalDigits d = SignificantDigits(value);
  RoundDigits(d, d.exp10 + 1 + places);
  double r = FromDecimal(d);
  if (r == 0.0) return 0.0;
  return negative ? -r : r;
}

double RoundWhole(double value) { return RoundTo(value, 0); }

DecimalDigits SignificantDigits(double value) {
  if (!std::isfinite(value) || value == 0.0) return DecimalDigits{};
  DecimalDigits d = ToDecimal(std::fabs(value));
  RoundDigits(d, kSignificant);
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  return d;
}

}  // namespace base

/*
 * Writes reals and integers as decimal text and reads such text back. Writing a real goes through
 * StrReal, which takes rounded digits from RoundedDigits and places them by power of ten; RealStr
 * and RealToStr then reshape its result. Reading has two layers: strict readers accept or reject
 * the whole text, and the public routines around them repair or strip the text first and turn a
 * rejection into 0. ParseInt, ParseReal and RealToStr look at DecimalChar on each call, so the
 * national setting has to be in place before them.
 */
#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/national.h"
#include "base/real48.h"
#include "base/rounding.h"

namespace base {

namespace {

constexpr std::size_t kMaxText = 255;
constexpr int kMaxDecimals = 11;

void Cut(std::string& s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit of g at a power of ten, exp10 being the power of the first digit: with digits 125 and
// exp10 0, power -2 gives 5. Powers outside the stored digits give '0', which fills the gap after
// the point as well as the places past the last digit.
char DigitAt(const DecimalDigits& g, int power) {
  int i = g.exp10 - power;
  return (i >= 0 && i < g.count) ? g.digits[i] : '0';
}

// Strict reading of a real: [blanks][sign]digits[.digits][(e|E)[sign]digits].
bool ReadReal(std::string_view s, double& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // from_chars takes no leading '+', so the sign is read by hand and conversion starts after it. v
  // is then never negative, and one upper bound covers both signs.
  std::size_t start = i;
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i > from;
  };
  // A digit is required here, which also keeps the words inf and nan, known to from_chars, from
  // being read as numbers.
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  const char* first = s.data() + start;
  const char* last = s.data() + s.size();
  auto res = std::from_chars(first, last, v);
  if (res.ec != std::errc() || res.ptr != last) return false;
  if (!std::isfinite(v) || v > Real48::Largest()) return false;
  out = negative ? -v : v;
  return true;
}

// Strict reading of a decimal integer [sign]digits within the 32-bit range.
bool ReadDecimal(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    // Checked after each digit, so v cannot overflow 64 bits however long the text is. The limit
    // lets -2147483648 through; a positive 2147483648 is refused once the sign has been applied.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  out = v;
  return true;
}

// ValLong's reader: leading blanks, one sign, decimal digits or '$' and hex.
bool ReadInteger(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s.remove_prefix(i);
  bool negative = false;
  std::size_t j = 0;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
  if (j < s.size() && s[j] == '$') {
    ++j;
    if (j == s.size()) return false;
    std::uint64_t v = 0;
    for (; j < s.size(); ++j) {
      char c = s[j];
      int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<std::uint64_t>(d);
      if (v > 0xFFFFFFFFULL) return false;
    }
    std::int64_t r = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));  // $FFFFFFFF is -1
    out = negative ? -r : r;
    // Negating can leave the range: -$80000000 becomes 2147483648 and is refused.
    return out >= std::numeric_limits<std::int32_t>::min() && out <= std::numeric_limits<std::int32_t>::max();
  }
  return ReadDecimal(s, out);
}

std::string RemoveAll(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

std::string CutAtBlank(std::string s) {
  std::size_t b = s.find(' ');
  if (b != std::string::npos) s.resize(b);
  return s;
}

}  // namespace

std::string StrReal(double x, int width, int decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  width = std::clamp(width, 0, static_cast<int>(kMaxText));
  if (std::isnan(x)) x = 0.0;
  if (std::isinf(x)) x = x > 0 ? Real48::Largest() : -Real48::Largest();
  DecimalDigits g = RoundedDigits(x, decimals);
  std::string text;
  if (g.count > 0 && x < 0) text.push_back('-');
  // No digits means the value rounded to zero, and a negative exp10 means it is below 1; both need
  // a zero before the point. For 0.05 the loop after the point then writes 0 and 5.
  if (g.count == 0 || g.exp10 < 0) {
    text.push_back('0');
  } else {
    for (int p = g.exp10; p >= 0 && text.size() <= kMaxText; --p) text.push_back(DigitAt(g, p));
  }
  if (decimals > 0) {
    text.push_back('.');
    for (int p = -1; p >= -decimals; --p) text.push_back(DigitAt(g, p));
  }
  if (text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  Cut(text);
  return text;
}

std::string RealStr(double x, std::uint8_t dec) {
  std::string s = StrReal(x, 20, dec == 255 ? kMaxDecimals : dec);
  s.erase(0, s.find_first_not_of(' '));
  if (dec == 255 && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the zero loop, so 100 keeps its own zeros and loses just the point.
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string RealToStr(double x, std::uint8_t width, std::uint8_t decimals) {
  std::string s = StrReal(x, width, decimals);
  if (DecimalChar != '.' && decimals != 0) {
    std::size_t p = s.find('.');
    if (p != std::string::npos) s[p] = DecimalChar;
  }
  return s;
}

std::string IntStr(std::int32_t l) { return std::to_string(l); }

std::string IntToStr(std::int32_t l, std::uint8_t width) {
  std::string s = std::to_string(l);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

double ValReal(std::string_view s) {
  if (s.empty()) return 0.0;
  std::string t(s.substr(0, kMaxText));
  // ReadReal wants a digit on both sides of a point, hence the zero added in front and the
  // trailing point dropped below.
  if (t[0] == '.')
    t.insert(0, "0");
  else if (t.size() >= 2 && t[0] == '-' && t[1] == '.')
    t.insert(1, "0");
  if (!t.empty() && t.back() == '.') t.pop_back();
  double v = 0.0;
  return ReadReal(t, v) ? v : 0.0;
}

std::int32_t ValLong(std::string_view s) {
  std::int64_t v = 0;
  return ReadInteger(s.substr(0, kMaxText), v) ? static_cast<std::int32_t>(v) : 0;
}

std::int16_t ValInt(std::string_view s) {
  // The low 16 bits are reinterpreted as signed, so 40000 gives -25536; ParseInt clamps instead.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(ValLong(s)) & 0xFFFF));
}

std::int16_t ParseInt(std::string_view s) {
  if (s.empty()) return 0;
  std::string t(s.substr(0, kMaxText));
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
  t = RemoveAll(std::move(t), DecimalChar == '.' ? ',' : '.');
  std::size_t dollar = t.find('$');
  if (dollar != std::string::npos) t.erase(dollar, 1);
  t = CutAtBlank(std::move(t));
  // Reading stops at the first other character, so 12.7 gives 12 when '.' is the decimal point. A
  // '-' inside the digits is kept and makes ReadDecimal reject the text, giving 0.
  std::size_t keep = 0;
  while (keep < t.size() && (IsDigit(t[keep]) || t[keep] == '-')) ++keep;
  t.resize(keep);
  std::int64_t v = 0;
  if (!ReadDecimal(t, v)) return 0;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

double ParseReal(std::string_view s) {
  if (s.empty()) return 0.0;
  std::string t = RemoveAll(std::string(s.substr(0, kMaxText)), '$');
  t.erase(0, std::min(t.find_first_not_of(" +"), t.size()));
  if (!t.empty() && t[0] == '-') {
    // Blanks and further signs after the minus are skipped and a single '-' is put back, so "- 5"
    // gives -5.
    t.erase(0, std::min(t.find_first_not_of(" +-"), t.size()));
    if (t.empty()) return 0.0;
    if (t[0] == DecimalChar) t.insert(0, "0");
    t.insert(0, "-");
  }
  if (DecimalChar == '.') {
    t = RemoveAll(std::move(t), ',');
  } else {
    // Thousands points must go before DecimalChar becomes '.', or the two could not be told apart:
    // with ',' as DecimalChar, 1.234,56 becomes 1234,56 and then 1234.56.
    t = RemoveAll(std::move(t), '.');
    std::size_t p = t.find(DecimalChar);
    if (p != std::string::npos) t[p] = '.';
  }
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  t = CutAtBlank(std::move(t));
  std::size_t keep = 0;
  while (keep < t.size() && (IsDigit(t[keep]) || t[keep] == '.' || (t[keep] == '-' && keep == 0))) ++keep;
  t.resize(keep);
  if (!t.empty() && t.back() == '.') t.pop_back();
  double v = 0.0;
  return ReadReal(t, v) ? v : 0.0;
}

std::int32_t ParseLong(std::string_view s) {
  double v = ParseReal(s);
  // Clamping comes before the cast because converting a double outside the 32-bit range is
  // undefined; both bounds are exact as doubles.
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(std::trunc(v));
}

}  // namespace base

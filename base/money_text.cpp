/*
 * Formats the amount through StrReal, then edits that text in place.
 */
#include "base/money_text.h"

#include "base/number_text.h"

namespace base {

std::string FormatMoney(double x) {
  std::string s = StrReal(x, 12, 2);
  s.erase(0, s.find_first_not_of(' '));
  std::size_t sign = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t point = s.find('.');
  if (point == std::string::npos) point = s.size();
  std::size_t intDigits = point - sign;
  if (intDigits >= 4 && intDigits <= 9) {
    // Works right to left so positions still to come stay valid: 1234567.00 gets commas at 4, then
    // 1.
    for (std::size_t p = point; p > sign + 3; p -= 3) s.insert(p - 3, 1, ',');
  }
  return s;
}

}  // namespace base

// Money amounts as text for printouts and screens: two decimals, thousands
// commas. The comma and the point are always ',' and '.', whatever the
// national setting (money texts are read back with '.').
#pragma once
#include <string>

namespace base {

// x with 2 decimals (rounded as every real text is, see base/number_text.h),
// no leading blanks, and ',' between thousands when the digits before the
// point number 4 to 9; 3 or fewer and 10 or more get no comma. A minus sign
// stays in front: 1234.5 gives "1,234.50", -1234567.891 "-1,234,567.89",
// 1234567890 "1234567890.00", -0.001 "0.00".
std::string FormatMoney(double x);

}  // namespace base

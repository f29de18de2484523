// Typed numbers and strings of any bytes through the readers, the writers and
// the string routines: no crash, no result past 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/money_text.h"
#include "base/national.h"
#include "base/number_text.h"
#include "base/str_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes are settings and the text starts at the third, so an input of exactly two
  // bytes still runs, with an empty string.
  if (size < 2) return 0;
  const char mode = static_cast<char>(data[0]);
  const bool comma = (data[1] & 1) != 0;
  base::DecimalChar = comma ? ',' : '.';
  base::CountryCode = comma ? 5 : 0;
  std::string s(reinterpret_cast<const char*>(data + 2), size - 2);

  double values[] = {base::ParseReal(s), base::ValReal(s), static_cast<double>(base::ParseLong(s)),
                     static_cast<double>(base::ParseInt(s)), static_cast<double>(base::ValLong(s)),
                     static_cast<double>(base::ValInt(s))};
  for (double v : values) {
    // The remainder keeps the last argument within 0 to 12: a first byte of 200 gives 5.
    if (base::RealStr(v, 255).size() > 255 || base::FormatMoney(v).size() > 255 ||
        base::RealToStr(v, data[1], data[0] % 13).size() > 255)
      std::abort();
  }
  // Justify and UpperNational work on a copy, so CenterStr below still gets the text as it came
  // in.
  std::string t = s;
  base::Justify(mode, data[1], t);
  base::UpperNational(t);
  // CenterStr has to return exactly the asked width, also when that is 0 or the text is longer.
  if (t.size() > 255 || base::CenterStr(s, data[1], '*').size() != data[1]) std::abort();
  base::TrimChars(mode, ' ', s);
  base::NthCharPos(data[1], mode, s);
  return 0;
}

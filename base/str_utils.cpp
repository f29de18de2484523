/*
 * Helpers that justify, trim, search, change case and convert to and from hex, treating one byte
 * as one character. Apart from UpperAscii and the two hex routines, those taking a whole string
 * first cut it to kMaxStr characters and drop the rest silently. Upper-casing has three layers:
 * plain ASCII, ASCII plus the pairs of kCasePairs, and UpperNational, which runs the second and
 * may then lengthen the text. Positions returned count from 1, with 0 for not found.
 */
#include "base/str_utils.h"

#include <algorithm>

#include "base/national.h"

namespace base {

namespace {

// Searched in both directions, so a code may stand only once in each column. The members are
// unsigned because these codes would be negative in a signed char; callers convert before
// comparing.
struct CasePair { unsigned char lower, upper; };
constexpr CasePair kCasePairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};
constexpr unsigned char kSharpS = 0xE1;

char LowCaseChar(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch - 'A' + 'a');
  unsigned char u = static_cast<unsigned char>(ch);
  for (const CasePair& p : kCasePairs)
    if (p.upper == u) return static_cast<char>(p.lower);
  return ch;
}

void Cut(std::string& s) {
  if (s.size() > kMaxStr) s.resize(kMaxStr);
}

// Stops at the last character, so an all-blank text keeps one blank instead of becoming empty.
void StripLeadingWhileLonger(std::string& s) {
  std::size_t i = 0;
  while (s.size() - i > 1 && s[i] == ' ') ++i;
  s.erase(0, i);
}

void StripTrailingWhileLonger(std::string& s) {
  while (s.size() > 1 && s.back() == ' ') s.pop_back();
}

void PadRight(std::string& s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

// Works in place; the mode letter may be in either case. A text longer than width is not shortened
// to it. S, T, U and D ignore width, and an unknown mode does no more than the cut.
void Justify(char mode, int width, std::string& s) {
  Cut(s);
  std::size_t w = static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(kMaxStr)));
  switch (UpperAsciiChar(mode)) {
    case 'C':
      StripLeadingWhileLonger(s);
      // An odd blank goes to the right: "abc" in width 6 gets (6 - 3) / 2 = 1 blank before it and
      // PadRight adds 2 after.
      if (s.size() < w) s.insert(0, (w - s.size()) / 2, ' ');
      PadRight(s, w);
      break;
    case 'L':
      StripLeadingWhileLonger(s);
      PadRight(s, w);
      break;
    case 'P':
      PadRight(s, w);
      break;
    case 'R':
      StripTrailingWhileLonger(s);
      if (s.size() < w) s.insert(0, w - s.size(), ' ');
      break;
    case 'S':
      // For an all-blank text the search gives npos; min turns that into the full size, so the
      // text becomes empty, unlike under C and L.
      s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
      break;
    case 'T': {
      std::size_t last = s.find_last_not_of(' ');
      s.resize(last == std::string::npos ? 0 : last + 1);
      break;
    }
    case 'U':
      for (char& c : s) c = UpperAsciiChar(c);
      break;
    case 'D':
      for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      break;
    case 'N':
      // The old text is dropped; even width 0 leaves one NUL character.
      s.assign(std::max<std::size_t>(w, 1), '\0');
      break;
    default:
      break;
  }
}

std::string CenterStr(std::string_view s, std::uint8_t width, char fill) {
  s = s.substr(0, kMaxStr);
  // A text that is too long keeps its middle: 7 characters in width 4 start at (7 - 4) / 2 = 1,
  // losing one on the left and two on the right.
  if (s.size() >= width) return std::string(s.substr((s.size() - width) / 2, width));
  std::size_t left = (width - s.size()) / 2;
  std::string r(left, fill);
  r.append(s);
  r.append(width - r.size(), fill);
  return r;
}

std::string UpperAsciiCopy(std::string_view s) { return UpperAscii(s.substr(0, kMaxStr)); }

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperAsciiChar(c);
  return r;
}

char UpperAsciiChar(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Mode A removes ch everywhere, also inside the text; L, R and B strip the ends only. Another mode
// returns the text merely cut.
std::string TrimChars(char mode, char ch, std::string_view s) {
  s = s.substr(0, kMaxStr);
  char m = UpperAsciiChar(mode);
  if (m == 'A') {
    std::string r;
    for (char c : s)
      if (c != ch) r.push_back(c);
    return r;
  }
  std::size_t from = 0, to = s.size();
  if (m == 'L' || m == 'B')
    while (from < to && s[from] == ch) ++from;
  if (m == 'R' || m == 'B')
    while (to > from && s[to - 1] == ch) --to;
  return std::string(s.substr(from, to - from));
}

std::uint8_t RPosChar(char ch, std::string_view s) {
  s = s.substr(0, kMaxStr);
  std::size_t p = s.rfind(ch);
  return p == std::string_view::npos ? 0 : static_cast<std::uint8_t>(p + 1);
}

std::uint8_t CountChar(char ch, std::string_view s) {
  s = s.substr(0, kMaxStr);
  return static_cast<std::uint8_t>(std::count(s.begin(), s.end(), ch));
}

std::uint8_t NthCharPos(std::uint8_t n, char ch, std::string_view s) {
  s = s.substr(0, kMaxStr);
  if (n == 0) return 0;
  int seen = 0;
  // The count goes up only on a match: the second '-' of "a-b-c" is found at index 3 and returned
  // as 4.
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == ch && ++seen == n) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

std::string Replicate(char ch, int n) {
  // Tested before the cast, since a negative n would become a huge size and give kMaxStr
  // characters.
  if (n <= 0) return std::string();
  return std::string(std::min<std::size_t>(static_cast<std::size_t>(n), kMaxStr), ch);
}

std::string Space(int n) { return Replicate(' ', n); }

std::string LTrim(std::string_view s) {
  s = s.substr(0, kMaxStr);
  std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string RTrim(std::string_view s) {
  s = s.substr(0, kMaxStr);
  std::size_t p = s.find_last_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + 1));
}

std::string HexText(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    // Without the cast, a byte from 80h up could be negative and index before the digits.
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes digits of either case. An odd length fails with bytes untouched; a bad digit fails with
// the pairs before it already stored, so "41zz" leaves "A". Use the result only on true.
bool BytesOfHex(std::string_view text, std::string& bytes) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

char UpCaseChar(char ch) {
  if (ch >= 'a' && ch <= 'z') return UpperAsciiChar(ch);
  unsigned char u = static_cast<unsigned char>(ch);
  for (const CasePair& p : kCasePairs)
    if (p.lower == u) return static_cast<char>(p.upper);
  return ch;
}

void UpperStr437(std::string& s) {
  Cut(s);
  for (char& c : s) c = UpCaseChar(c);
}

std::string UpperStr437Copy(std::string_view s) {
  std::string r(s.substr(0, kMaxStr));
  UpperStr437(r);
  return r;
}

void LowerStr(std::string& s) {
  Cut(s);
  for (char& c : s) c = LowCaseChar(c);
}

// kSharpS has no entry in kCasePairs, so it survives UpperStr437 and can still be found here.
void UpperNational(std::string& s) {
  UpperStr437(s);
  if (CountryCode != 5) return;
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (static_cast<unsigned char>(c) == kSharpS)
      r.append("SS");
    else
      r.push_back(c);
  }
  // Each replacement adds a character, so a full-length text loses its tail here.
  Cut(r);
  s = std::move(r);
}

std::string UpperNationalCopy(std::string_view s) {
  std::string r(s.substr(0, kMaxStr));
  UpperNational(r);
  return r;
}

}  // namespace base

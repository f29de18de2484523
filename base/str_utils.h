// String routines on length-byte strings (at most 255 characters): justifying
// by mode letter, centring, trimming, searching, repeating, and upper and lower
// case for code page 437 with the national sharp-s rule. A result that would
// grow beyond 255 characters is cut at 255. None of them reports an error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

constexpr std::size_t kMaxStr = 255;

// Changes s by the mode letter (upper-cased first); width is taken at most 255:
//   C  leading blanks off (while longer than 1), centred, padded to width
//   L  leading blanks off (while longer than 1), padded to width
//   P  padded with blanks to width
//   R  trailing blanks off (while longer than 1), blanks in front up to width
//   S  every leading blank off      T  every trailing blank off
//   U  a..z upper-cased             D  A..Z lower-cased
//   N  width NUL characters (at least one)
// Any other mode changes nothing. A text longer than width is never cut.
void Justify(char mode, int width, std::string& s);

// s centred in exactly width characters of fill, the odd fill character on the
// right; a longer s gives its middle width characters (odd one cut on the right).
std::string CenterStr(std::string_view s, std::uint8_t width, char fill);

// Copy of s with a..z upper-cased and nothing else changed.
std::string UpperAsciiCopy(std::string_view s);
// The same for names and paths, which are never cut: all of s.
std::string UpperAscii(std::string_view s);
// ch with a..z upper-cased.
char UpperAsciiChar(char ch);

// s without ch by the upper-cased mode: L from the start, R from the end, B
// from both ends, A everywhere; another mode returns s.
std::string TrimChars(char mode, char ch, std::string_view s);

// Last position (from 1) of ch in s, 0 when none.
std::uint8_t RPosChar(char ch, std::string_view s);

// Number of occurrences of ch in s.
std::uint8_t CountChar(char ch, std::string_view s);
// Position (from 1) of the n-th occurrence of ch in s (n from 1); 0 when fewer.
std::uint8_t NthCharPos(std::uint8_t n, char ch, std::string_view s);

// n copies of ch: n <= 0 gives "", more than 255 gives 255.
std::string Replicate(char ch, int n);
std::string Space(int n);

std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// The bytes as lower-case hexadecimal text, two digits a byte, and back
// (either case read): false for text of odd length or with a character that
// is no hexadecimal digit.
std::string HexText(std::string_view bytes);
bool BytesOfHex(std::string_view text, std::string& bytes);

// a..z and the code-page-437 lower-case letters with an upper-case pair
// (81h, 82h, 84h, 86h, 87h, 91h, 94h, A4h) to upper case.
char UpCaseChar(char ch);
void UpperStr437(std::string& s);
std::string UpperStr437Copy(std::string_view s);
// A..Z and the upper-case letters of those pairs to lower case.
void LowerStr(std::string& s);
// UpperStr437, then, when CountryCode is 5, every sharp s (E1h) becomes "SS"
// (the text grows by one each time, at most to 255).
void UpperNational(std::string& s);
std::string UpperNationalCopy(std::string_view s);

}  // namespace base

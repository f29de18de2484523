/*
 * Checks the string helpers by giving them literal input and comparing the whole result. Two
 * families meet here: helpers bound to 255 characters, with positions counted from 1, and
 * whole-length ones such as UpperAscii and the hex pair. Helpers that rewrite their argument work
 * on local strings, so the cases stay independent. The one piece of shared state is CountryCode,
 * which its test saves and puts back.
 */
#include "base/str_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "base/national.h"

namespace {

// Justify rewrites its argument, so s is taken by value and returned; a table row can then pass a
// literal.
std::string Justified(char mode, int width, std::string s) {
  base::Justify(mode, width, s);
  return s;
}

// The expected text is a std::string because mode N yields NUL bytes, and a plain C string would
// end at the first one. Width 0 in mode N still gives one byte.
TEST(Justify, ModesChangeTheTextAsTheirLetterSays) {
  const struct { char mode; int width; const char* in; std::string out; } cases[] = {
      {'R', 6, "AB  ", "    AB"},
      {'C', 7, "AB", "  AB   "},
      {'c', 7, "  AB", "  AB   "},
      {'L', 5, "  AB", "AB   "},
      {'L', 3, "   ", "   "},  // one blank is kept, then padded
      {'P', 4, " A", " A  "},
      {'S', 0, "   A ", "A "},
      {'S', 0, "   ", ""},
      {'T', 0, " A   ", " A"},
      {'U', 0, "abZ\x81", "ABZ\x81"},
      {'D', 0, "ABz\x9A", "abz\x9A"},
      {'N', 0, "xyz", std::string(1, '\0')},
      {'N', 3, "", std::string(3, '\0')},
      {'X', 9, "ab", "ab"},
      {'R', 2, "ABCDE", "ABCDE"},  // never cut
      {'C', 3, "ABCDE", "ABCDE"},
  };
  for (const auto& c : cases) EXPECT_EQ(Justified(c.mode, c.width, c.in), c.out) << c.mode << " '" << c.in << "'";
}

TEST(Justify, WidthIsAtMost255) {
  EXPECT_EQ(Justified('P', 1000, "A").size(), 255u);
  EXPECT_EQ(Justified('N', 300, "").size(), 255u);
  // A negative width acts like one the text already exceeds: nothing is padded or cut.
  EXPECT_EQ(Justified('R', -4, "A"), "A");
}

// An odd difference is halved downwards for the left side. Cutting "ABCDE" to 2 drops three
// characters, one on the left and two on the right, which leaves "BC". Filling "AB" to 5 adds one
// on the left and two on the right.
TEST(CenterStr, CentresWithTheOddFillOnTheRightOrCutsTheMiddle) {
  EXPECT_EQ(base::CenterStr("ABCDE", 2, '*'), "BC");
  EXPECT_EQ(base::CenterStr("ABCD", 3, '*'), "ABC");
  EXPECT_EQ(base::CenterStr("AB", 5, '-'), "-AB--");
  EXPECT_EQ(base::CenterStr("AB", 6, ' '), "  AB  ");
  EXPECT_EQ(base::CenterStr("", 3, '.'), "...");
  EXPECT_EQ(base::CenterStr("AB", 0, '.'), "");
}

TEST(StringSearch, TrimCountAndPositions) {
  EXPECT_EQ(base::TrimChars('l', '0', "0012300"), "12300");
  EXPECT_EQ(base::TrimChars('R', '0', "0012300"), "00123");
  EXPECT_EQ(base::TrimChars('B', '0', "0012300"), "123");
  EXPECT_EQ(base::TrimChars('A', '0', "0012300"), "123");
  // An unknown side letter returns the text unchanged.
  EXPECT_EQ(base::TrimChars('Q', '0', "0012300"), "0012300");
  EXPECT_EQ(base::TrimChars('B', 'x', "xxx"), "");
  // Positions count from 1 and 0 means not found, so the last slash of "12/31/99" is at 6. An
  // occurrence number of 0, or one beyond the count, gives 0 as well.
  EXPECT_EQ(base::RPosChar('/', "12/31/99"), 6);
  EXPECT_EQ(base::RPosChar('-', "12/31/99"), 0);
  EXPECT_EQ(base::CountChar('/', "12/31/99"), 2);
  EXPECT_EQ(base::NthCharPos(2, '/', "12/31/99"), 6);
  EXPECT_EQ(base::NthCharPos(3, '/', "12/31/99"), 0);
  EXPECT_EQ(base::NthCharPos(0, '/', "12/31/99"), 0);
  EXPECT_EQ(base::LTrim("  a b  "), "a b  ");
  EXPECT_EQ(base::RTrim("  a b  "), "  a b");
  EXPECT_EQ(base::LTrim("   "), "");
  EXPECT_EQ(base::UpperAsciiCopy("abc\x84z"), "ABC\x84Z");
}

TEST(StringSearch, ReplicateAndSpaceStayWithin255) {
  EXPECT_EQ(base::Replicate('x', 3), "xxx");
  EXPECT_EQ(base::Replicate('x', 0), "");
  EXPECT_EQ(base::Replicate('x', -5), "");
  EXPECT_EQ(base::Replicate('x', 1000).size(), 255u);
  EXPECT_EQ(base::Space(2), "  ");
}

TEST(StringSearch, StringsOf255CharactersStayWhole) {
  // The slash lands at position 255, the largest value an unsigned byte holds, so a length or
  // index that wraps or is one short shows up here.
  std::string s(254, 'a');
  s += '/';
  EXPECT_EQ(base::RPosChar('/', s), 255);
  EXPECT_EQ(base::NthCharPos(1, '/', s), 255);
  EXPECT_EQ(base::CountChar('a', s), 254);
  EXPECT_EQ(base::CenterStr(s, 255, ' '), s);
  std::string t = s;
  base::Justify('C', 255, t);
  EXPECT_EQ(t, s);
  EXPECT_EQ(base::UpperAsciiCopy(s).size(), 255u);
  EXPECT_EQ(base::TrimChars('A', 'a', s), "/");
  // Longer input is taken as its first 255 characters.
  EXPECT_EQ(base::CountChar('b', std::string(300, 'b')), 255);
}

TEST(CaseRules, CodePage437PairsGoBothWays) {
  const char lower[] = "\x81\x82\x84\x86\x87\x91\x94\xA4";
  const char upper[] = "\x9A\x90\x8E\x8F\x80\x92\x99\xA5";
  // E1h has no partner in the two strings and must survive both directions.
  std::string s = std::string("az") + lower + "\xE1";
  base::UpperStr437(s);
  EXPECT_EQ(s, std::string("AZ") + upper + "\xE1");
  base::LowerStr(s);
  EXPECT_EQ(s, std::string("az") + lower + "\xE1");
  EXPECT_EQ(base::UpCaseChar('q'), 'Q');
  EXPECT_EQ(base::UpCaseChar('\x94'), '\x99');
  EXPECT_EQ(base::UpCaseChar('\xE1'), '\xE1');
  EXPECT_EQ(base::UpCaseChar('1'), '1');
}

TEST(CaseRules, SharpSBecomesSSOnlyUnderCountryCode5) {
  // A failed EXPECT does not leave the function, so the restore at the end is still reached.
  std::uint8_t saved = base::CountryCode;
  base::CountryCode = 0;
  // The literal is split because a hex escape swallows the hex digits after it, and the e would
  // become part of the escape.
  EXPECT_EQ(base::UpperNationalCopy("stra\xE1" "e"), "STRA\xE1" "E");
  base::CountryCode = 5;
  EXPECT_EQ(base::UpperNationalCopy("stra\xE1" "e"), "STRASSE");
  // Growth stops at 255 characters.
  std::string s(200, '\xE1');
  // 200 sharp s characters would double to 400. The limit is odd, so the last pair is cut in half.
  base::UpperNational(s);
  EXPECT_EQ(s, std::string(255, 'S'));
  base::CountryCode = saved;
}

// Names and paths are upper-cased whole, however long; only a..z change.
TEST(StrUtils, UpperAsciiKeepsLongPathsWhole) {
  // 5 + 300 + 9 = 314 characters, well past the 255 at which the bounded helpers stop.
  std::string path = "/tmp/" + std::string(300, 'd') + "/hist.dbf";
  std::string up = base::UpperAscii(path);
  EXPECT_EQ(up.size(), path.size());
  EXPECT_EQ(up, "/TMP/" + std::string(300, 'D') + "/HIST.DBF");
  EXPECT_EQ(base::UpperAscii("m\x84\xe1n-1.ntx"), "M\x84\xe1N-1.NTX");
  EXPECT_EQ(base::UpperAsciiChar('q'), 'Q');
  EXPECT_EQ(base::UpperAsciiChar('\x81'), '\x81');
}

}  // namespace

TEST(HexText, EveryByteComesBackAndMalformedTextIsRefused) {
  std::string all;
  // The counter is an int because an 8-bit char never reaches 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string text = base::HexText(all);
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(text.substr(0, 6), "000102");
  EXPECT_EQ(text.substr(506), "fdfeff");
  std::string back;
  ASSERT_TRUE(base::BytesOfHex(text, back));
  EXPECT_EQ(back, all);
  ASSERT_TRUE(base::BytesOfHex("4A6b", back));
  EXPECT_EQ(back, "Jk");
  // back still holds "Jk" here, so the empty result shows that a successful call replaces the old
  // contents.
  ASSERT_TRUE(base::BytesOfHex("", back));
  EXPECT_EQ(back, "");
  // "4" fails by its odd length. The others have an even length, so g, the sign, the blank and the
  // x must be refused as non-digits.
  for (const char* bad : {"4", "4g", "-1", " 1", "0x"}) EXPECT_FALSE(base::BytesOfHex(bad, back)) << bad;
}

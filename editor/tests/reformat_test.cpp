// The paragraph reformat, called on a prepared document: joins, breaks,
// indents, stops, and never loses text or runs on.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "editor/edit_text.h"

using namespace edit_test;

namespace {

struct ReformatCase {
  const char* name;
  std::vector<std::string> text;
  int width;
  std::vector<std::string> want;
  int line;  // where the cursor ends
};
void PrintTo(const ReformatCase& c, std::ostream* os) { *os << c.name; }


class ReformatTest : public ::testing::TestWithParam<ReformatCase> {
 protected:
  void SetUp() override { StartEditor(); }
};

TEST_P(ReformatTest, FormsTheParagraph) {
  const ReformatCase& c = GetParam();
  PrepareMemoState(c.text);
  // ReformatParagraph does nothing while word wrap is off, so the cases turn it on; the last check
  // sees that it stays on.
  engine::WordWrapOn = true;
  editor::ReformatParagraph(static_cast<std::uint8_t>(c.width));
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(editor::CurLine, c.line);
  EXPECT_TRUE(engine::WordWrapOn);
}

// At width 20 the five short words join into 14 columns, and the blank line ends the paragraph
// with the cursor on it. At width 10 "aaaa bbbb" takes 9 columns and a third word would need 14,
// so the line breaks there. A word longer than the width is not cut; its line stays whole. The
// last case would need 200 + 1 + 60 = 261 columns, more than 254, so the two lines stay apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReformatTest,
    ::testing::Values(
        ReformatCase{"JoinsShortLines", {"aa bb", "cc dd", "ee", "", "next"}, 20, {"aa bb cc dd ee", "", "next"}, 2},
        ReformatCase{"BreaksAfterTheLastWordWithinTheWidth", {"aaaa bbbb cccc dddd", ""}, 10,
                     {"aaaa bbbb", "cccc dddd", ""}, 3},
        ReformatCase{"JoinsTheDocumentsLastLineToo", {"aa", "bb"}, 20, {"aa bb"}, 1},
        ReformatCase{"KeepsTheIndentOfTheFirstLine", {"  aaaa bbbb cccc", ""}, 12, {"  aaaa bbbb", "  cccc", ""}, 3},
        ReformatCase{"JoinsAfterOneBlankDroppingLeadingBlanks", {"aa  ", "   bb"}, 20, {"aa bb"}, 1},
        ReformatCase{"OneWordALineAtTheNarrowestWidth", {"a b c d e f"}, 2, {"a", "b", "c", "d", "e", "f"}, 6},
        ReformatCase{"FirstWordPastTheWidthStops", {"abcdefghijklmnop qq"}, 10, {"abcdefghijklmnop qq"}, 1},
        ReformatCase{"UnbreakableLastLineEnds", {"abcdefghijkl"}, 10, {"abcdefghijkl"}, 1},
        ReformatCase{"UnbreakableLinesAreSkipped", {"abcdefghijkl", "aa", "bb"}, 10, {"abcdefghijkl", "aa bb"}, 2},
        ReformatCase{"OnABlankLineMovesDown", {"", "aa"}, 10, {"", "aa"}, 2},
        ReformatCase{"AJoinPast254IsLeftOut", {std::string(200, 'a'), std::string(60, 'b')}, 254,
                     {std::string(200, 'a'), std::string(60, 'b')}, 2}),
    [](const ::testing::TestParamInfo<ReformatCase>& p) { return std::string(p.param.name); });

TEST(ReformatLimits, DoesNothingReadOnlyOrWithoutWrap) {
  StartEditor();
  PrepareMemoState({"aa", "bb"});
  engine::WordWrapOn = false;
  editor::ReformatParagraph(20);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aa", "bb"}));
  engine::WordWrapOn = true;
  // Wrap is on again by now, so it is NoEdit alone that stops the second call.
  editor::Options.NoEdit = true;
  editor::ReformatParagraph(20);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aa", "bb"}));
}

TEST(ReformatLimits, AFullDocumentKeepsItsTextAndSaysSo) {
  StartEditor();
  // The three lines fill the document, so breaking the first one would need a fourth line that
  // there is no room for.
  engine::MaxLines = 3;
  PrepareMemoState({"aaaa bbbb cccc", "x", "y"});
  engine::WordWrapOn = true;
  platform::PushKeyScript("!");  // closes the message
  editor::ReformatParagraph(10);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa bbbb cccc", "x", "y"}));
  EXPECT_FALSE(base::KeyWaiting());  // the message took its key
  engine::FreeMemoLines(true);
  // The limit is shared with the later tests and has to be put back.
  engine::MaxLines = 1024;
}

TEST(ReformatLimits, AWaitingKeyStopsItAfterTheCurrentLine) {
  StartEditor();
  PrepareMemoState({"aaaa bbbb cccc dddd eeee", ""});
  engine::WordWrapOn = true;
  // The key waits before the reformat starts, yet the first break is still made; the 14 columns
  // left over stay on one line although they pass the width of 10.
  platform::PushKeyScript("z");
  editor::ReformatParagraph(10);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa bbbb", "cccc dddd eeee", ""}));
  EXPECT_TRUE(base::KeyWaiting());  // the key stays for the edit loop
  platform::FlushKeys();
}

// Ctrl-O and r open the prompt inside a running edit. Word wrap is on through WRAP, which is why
// the new width also reformats the text.
TEST(ReformatLimits, WidthPromptReformatsAtTheAnswer) {
  StartEditor();
  LoadMemo({"aaaa bbbb cccc"});
  // "1" is refused and asked again; 10 is taken.
  RunEdit("WRAP", R"(\x0fr1\r10\r)");
  EXPECT_EQ(editor::WrapWidth, 10);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa bbbb", "cccc"}));
}

TEST(ReformatLimits, WidthPromptZeroMeansTheWindowWidth) {
  StartEditor();
  // Columns 17 to 68 are 52 wide; without the one at each side 50 remain, the width expected
  // below.
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"aa"});
  RunEdit("", R"(\x0fr0\r)");
  EXPECT_EQ(editor::WrapWidth, 50);
  EXPECT_EQ(Lines(), std::vector<std::string>{"aa"});  // word wrap is off: no reformat
}

}  // namespace

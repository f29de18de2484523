// Blocks: each case edits a memo with keys that mark, copy, move, delete or
// hide a block, and looks at the text, the cursor and the marks left.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_state.h"

using namespace edit_test;

namespace {

// Raw strings, so that the backslash escapes reach the key script as text and are decoded there.
const std::string kHome = R"(\e[H)", kEnd = R"(\e[F)", kUp = R"(\e[A)";
// Each is ^K and a letter. In an ordinary literal \x0bb would be a single character, since C++
// takes every hex digit that follows; the script takes two and leaves the b as a key.
const std::string kBegin = R"(\x0bb)", kEndMark = R"(\x0bk)", kCopy = R"(\x0bc)", kMove = R"(\x0bv)",
                  kDelete = R"(\x0by)", kHide = R"(\x0bh)";

struct BlockCase {
  const char* name;
  std::vector<std::string> text;
  std::string keys;
  std::vector<std::string> want;
  // The cursor after the edit, counted from 1: Rights(2) from the start of a line gives column 3.
  int line, col;
  bool blockOn;
  std::string firstFrag;  // of the block left marked
};
// googletest finds this by the argument's type and prints the case name in its messages; without
// it a failure would show the struct's raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlocksTest : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override { StartEditor(); }
  // The line table is global and would otherwise be carried into the next test.
  void TearDown() override { engine::FreeMemoLines(true); }
};

// The cursor and the marks are read after the edit has ended, so the editor must leave these
// variables as the last key left them.
TEST_P(BlocksTest, LeavesTextCursorAndMarks) {
  const BlockCase& c = GetParam();
  LoadMemo(c.text);
  // Esc asks nothing for an unchanged memo; a changed one is abandoned.
  RunEdit("", c.keys);
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(editor::CurLine, c.line);
  EXPECT_EQ(editor::CurCol, c.col);
  EXPECT_EQ(editor::BlockOn, c.blockOn);
  // Cases that end without a block give an empty fragment, which is not compared.
  if (c.blockOn) {
    EXPECT_EQ(editor::BlkFirstFrag, c.firstFrag);
  }
}

// The end mark is the first column not taken: begin at column 2 and end at column 4 of "abcdef"
// mark "bc". After a copy or move the marks lie on the new text and the cursor stands at its
// start, so the first case ends at column 7. An end at column 1 takes whole lines up to the line
// before. A delete inside lines joins what is left: "hello " and "bar" become "hello bar" with the
// cursor at column 7. No name generator is given, so the tests are numbered and PrintTo supplies
// the names.
INSTANTIATE_TEST_SUITE_P(
    Keys, BlocksTest,
    ::testing::Values(
        BlockCase{"CopyOnItsLineToTheRight", {"abcdef"}, Rights(1) + kBegin + Rights(2) + kEndMark + kEnd + kCopy,
                  {"abcdefbc"}, 1, 7, true, "bc"},
        BlockCase{"CopyOnItsLineToTheLeftPushesTheSource", {"abcdef"}, Rights(4) + kBegin + Rights(2) + kEndMark + kHome + kCopy,
                  {"efabcdef"}, 1, 1, true, "ef"},
        BlockCase{"MoveOnItsLineToTheRight", {"abcdef"}, Rights(1) + kBegin + Rights(2) + kEndMark + kEnd + kMove,
                  {"adefbc"}, 1, 5, true, "bc"},
        BlockCase{"MoveOnItsLineToTheLeft", {"abcdef"}, Rights(4) + kBegin + Rights(2) + kEndMark + kHome + kMove,
                  {"efabcd"}, 1, 1, true, "ef"},
        BlockCase{"CopyIntoItsOwnColumnsDoesNothing", {"abcdef"}, Rights(1) + kBegin + Rights(3) + kEndMark + kHome + Rights(2) + kCopy,
                  {"abcdef"}, 1, 3, true, "bcd"},
        BlockCase{"EndAtColumnOneTakesWholeLinesBeforeTheCursorLine", {"a", "b", "c", "d", "e"},
                  Downs(1) + kBegin + Downs(2) + kEndMark + Downs(1) + kCopy, {"a", "b", "c", "d", "b", "c", "e"}, 5, 1, true, "b"},
        BlockCase{"CopyIntoTheMiddleOfALineSplitsIt", {"one two", "xy", "three"},
                  Rights(4) + kBegin + Downs(1) + kHome + Rights(2) + kEndMark + Downs(1) + kHome + Rights(2) + kCopy,
                  {"one two", "xy", "thtwo", "xyree"}, 3, 3, true, "two"},
        BlockCase{"CopyWithTheCursorInsideTheBlockGoesAfterIt", {"aa", "bb", "cc", "dd"},
                  kBegin + Downs(2) + kEndMark + kUp + Rights(1) + kCopy, {"aa", "bb", "aa", "bb", "cc", "dd"}, 3, 1, true, "aa"},
        BlockCase{"MoveUpwardTakesExactlyTheSource", {"1", "2", "3", "4"},
                  Downs(2) + kBegin + Downs(1) + kEndMark + kUp + kUp + kUp + kMove, {"3", "1", "2", "4"}, 1, 1, true, "3"},
        BlockCase{"MoveDownwardInsideLines", {"ab12cd", "xyz"},
                  Rights(2) + kBegin + Rights(2) + kEndMark + Downs(1) + kHome + Rights(1) + kMove, {"abcd", "x12yz"}, 2, 2, true, "12"},
        BlockCase{"MoveOfLinesDownward", {"1", "2", "3", "4"},
                  kBegin + Downs(1) + kEndMark + Downs(2) + kMove, {"2", "3", "1", "4"}, 3, 1, true, "1"},
        BlockCase{"DeleteFromColumnOnePastTheLastLineEndRemovesTheLines", {"a", "bb", "cc", "d"},
                  Downs(1) + kBegin + Downs(1) + kEnd + kEndMark + kDelete, {"a", "d"}, 2, 1, false, ""},
        BlockCase{"DeleteInsideLinesJoinsThem", {"hello world", "foo bar"},
                  Rights(6) + kBegin + Downs(1) + kHome + Rights(4) + kEndMark + kDelete, {"hello bar"}, 1, 7, false, ""},
        BlockCase{"DeleteOfAWholeOneLineBlockRemovesTheLine", {"abc", "def"},
                  kBegin + kEnd + kEndMark + kDelete, {"def"}, 1, 1, false, ""},
        BlockCase{"DeleteOfWholeLinesEndingAtColumnOne", {"a", "b", "c"},
                  kBegin + Downs(2) + kEndMark + kDelete, {"c"}, 1, 1, false, ""},
        BlockCase{"EqualMarksUnmark", {"abc"}, Rights(1) + kBegin + kEndMark + kDelete, {"abc"}, 1, 2, false, ""},
        BlockCase{"EndBeforeBeginShowsNoBlock", {"abc", "def"},
                  kEndMark + Downs(1) + kBegin + kDelete, {"abc", "def"}, 2, 1, false, ""},
        BlockCase{"HideUnmarks", {"abc"}, kBegin + Rights(2) + kEndMark + kHide + kDelete, {"abc"}, 1, 3, false, ""},
        BlockCase{"TypingBeforeTheBlockKeepsTheMarksOnItsText", {"abcd"},
                  Rights(1) + kBegin + Rights(2) + kEndMark + kHome + "XY", {"XYabcd"}, 1, 3, true, "bc"},
        BlockCase{"TypingInsideTheBlockWidensIt", {"abcd"}, Rights(1) + kBegin + Rights(2) + kEndMark + kHome + Rights(2) + "X",
                  {"abXcd"}, 1, 4, true, "bXc"},
        BlockCase{"DeletingACharacterBeforeTheBlock", {"abcde"}, Rights(2) + kBegin + Rights(2) + kEndMark + kHome + R"(\e[3~)",
                  {"bcde"}, 1, 1, true, "cd"},
        BlockCase{"EnterBeforeTheBlockCarriesItDown", {"abcd"}, Rights(2) + kBegin + Rights(2) + kEndMark + kHome + R"(\r)",
                  {"", "abcd"}, 2, 1, true, "cd"},
        BlockCase{"EnterInsideTheBlockSplitsIt", {"abcd"}, Rights(1) + kBegin + Rights(2) + kEndMark + kHome + Rights(2) + R"(\r)",
                  {"ab", "cd"}, 2, 1, true, "b"},
        BlockCase{"JoiningTheBlocksLineKeepsItsText", {"xy", "abcd"},
                  Downs(1) + Rights(1) + kBegin + Rights(2) + kEndMark + kHome + R"(\x7f)", {"xy abcd"}, 1, 3, true, "bc"},
        BlockCase{"DeletingALineAboveMovesTheMarksUp", {"x", "abcd"},
                  Downs(1) + Rights(1) + kBegin + Rights(2) + kEndMark + kUp + R"(\x19)", {"abcd"}, 1, 1, true, "bc"},
        BlockCase{"ToBlockBeginAndEnd", {"abc", "defgh"},
                  Rights(1) + kBegin + Downs(1) + Rights(2) + kEndMark + kHome + kUp + R"(\x11k)", {"abc", "defgh"}, 2, 4, true, "bc"},
        BlockCase{"ToBlockBegin", {"abc", "defgh"},
                  Rights(1) + kBegin + Downs(1) + Rights(2) + kEndMark + R"(\x11b)", {"abc", "defgh"}, 1, 2, true, "bc"}));

// The sum of 260 is over the limit of 254 characters a line. The last \r is for the message; if it
// reached the text it would break a line and the comparison would fail. The start line still being
// 2 shows that the marks stayed on the source.
TEST(BlockLimits, ACopyPastAFullLineIsRefusedAndNothingChanges) {
  StartEditor();
  std::string longLine(200, 'a');
  LoadMemo({longLine, std::string(60, 'b')});
  // The 60 b's copied into the long line would make it 260 characters.
  RunEdit("", Downs(1) + kBegin + kEnd + kEndMark + kUp + kEnd + kCopy + R"(\r)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{longLine, std::string(60, 'b')}));
  EXPECT_EQ(editor::BlkStartLine, 2);
  engine::FreeMemoLines(true);
}

// The copy would need 40 lines. It must be refused as a whole: filling the ten free lines and then
// stopping would also fail the comparison.
TEST(BlockLimits, ACopyPastTheLineLimitIsRefused) {
  StartEditor();
  engine::MaxLines = 30;
  std::vector<std::string> text;
  for (int i = 0; i < 20; ++i) text.push_back("line " + std::to_string(i + 1));
  LoadMemo(text);
  // Twenty whole lines copied into a document of twenty with room for thirty.
  RunEdit("", kBegin + R"(\x11c)" + kEnd + Rights(1) + kEndMark + kCopy + R"(\r)");
  EXPECT_EQ(Lines(), text);
  engine::FreeMemoLines(true);
}

// The begin mark at column 200 leaves 199 a's and the end mark at column 2 of the last line leaves
// 199 b's, so the joined line would have 398 characters. The middle line must survive too, which
// shows that the length is checked before anything is removed.
TEST(BlockLimits, ADeleteThatWouldJoinPast254IsRefused) {
  StartEditor();
  std::string a(200, 'a'), b(200, 'b');
  LoadMemo({a, "mid", b});
  RunEdit("", Rights(199) + kBegin + Downs(2) + kHome + Rights(1) + kEndMark + kDelete + R"(\r)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{a, "mid", b}));
  engine::FreeMemoLines(true);
}

// The first edit is read-only, the second switches to overwrite with Ins before the copy and the
// move. The second Ins switches insert mode on again. The memo is loaded anew in between, so each
// half starts from the same text.
TEST(BlockLimits, ReadOnlyAndOverwriteLeaveTheBlockCommandsOut) {
  StartEditor();
  LoadMemo({"abcdef"});
  RunEdit("NOEDIT", Rights(1) + kBegin + Rights(2) + kEndMark + kEnd + kCopy + kDelete, R"(\e)");
  EXPECT_EQ(Lines(), std::vector<std::string>{"abcdef"});
  LoadMemo({"abcdef"});
  RunEdit("", Rights(1) + kBegin + Rights(2) + kEndMark + kEnd + R"(\e[2~)" + kCopy + kMove + R"(\e[2~)");
  EXPECT_EQ(Lines(), std::vector<std::string>{"abcdef"});
  engine::FreeMemoLines(true);
}

}  // namespace

// The marks stay on their text through the edits that join and break lines
// (the reformat, ^O R) and through an Enter that finds the document full:
// the block commands that follow act on the marked text and nothing else.
struct MarksCase {
  const char* name;
  const char* options;
  // Becomes engine::MaxLines for the case; 3 makes a document that is full or one line short of
  // it.
  int maxLines;
  std::vector<std::string> text;
  std::string keys;
  std::vector<std::string> want;
  bool blockOn;
  std::string firstFrag;  // of the block left marked
};
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class MarksTest : public ::testing::TestWithParam<MarksCase> {
 protected:
  void SetUp() override { StartEditor(); }
  // MaxLines is global as well: a limit of 3 left behind would make later tests refuse their
  // lines.
  void TearDown() override {
    engine::FreeMemoLines(true);
    engine::MaxLines = 1024;
  }
};

// The limit is set before the memo is loaded, so that the load already works under it. The cursor
// is not compared here; a block command that follows the edit shows where the marks really are.
TEST_P(MarksTest, BlockCommandsActOnTheMarkedText) {
  const MarksCase& c = GetParam();
  engine::MaxLines = static_cast<std::uint16_t>(c.maxLines);
  LoadMemo(c.text);
  RunEdit(c.options, c.keys);
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(editor::BlockOn, c.blockOn);
  if (c.blockOn) {
    EXPECT_EQ(editor::BlkFirstFrag, c.firstFrag);
  }
}

// ^Q R goes to the first line, and ^B reformats. Do not count on column 1 after kTop: in the last
// case below, Rights(1) after it stands past the end of "ab", as the Enter leaves that text whole.
const std::string kTop = R"(\x11r)", kReformat = R"(\x02)";

INSTANTIATE_TEST_SUITE_P(
    Keys, MarksTest,
    ::testing::Values(
        // "DELETE ME" is joined up and broken between its words, then
        // deleted. (The keys that follow stop the reformat after its first
        // line, as a key pressed during it does.)
        MarksCase{"ReformatJoinsAndBreaksAndTheDeleteTakesTheMarkedWords", "WRAP=20", 1024,
                  {"one two", "three DELETE ME four five"},
                  Downs(1) + Rights(6) + kBegin + Rights(9) + kEndMark + kTop + kReformat + kDelete,
                  {"one two three  four five"}, false, ""},
        MarksCase{"ReformatJoinsAndTheCopyTakesTheMarkedWord", "WRAP=40", 1024, {"aa bb", "cc MARK dd", ""},
                  Downs(1) + Rights(3) + kBegin + Rights(4) + kEndMark + kTop + kReformat + kTop + kEnd + kCopy,
                  {"aa bb cc MARK ddMARK", ""}, true, "MARK"},
        // The marks of the last line would point past a document of one line.
        MarksCase{"ReformatOfTheWholeDocumentKeepsTheLastLinesMarks", "WRAP=40", 1024, {"a", "b", "c", "d", "e"},
                  Downs(4) + kBegin + kEnd + kEndMark + kTop + kReformat + kDelete, {"a b c d"}, false, ""},
        MarksCase{"ABeginPastTheLineEndStartsAtTheJoinedText", "WRAP=40", 1024, {"ab", "cd"},
                  Rights(9) + kBegin + Downs(1) + kEnd + kEndMark + kTop + kReformat + kDelete, {"ab"}, false, ""},
        MarksCase{"WrapWidthPromptReformatsWithTheMarks", "WRAP", 1024, {"aaaa bbbb cccc"},
                  Rights(10) + kBegin + kEnd + kEndMark + kTop + R"(\x0fr10\r)", {"aaaa bbbb", "cccc"}, true, "cccc"},
        MarksCase{"AnIndentedBreakKeepsTheMarkOnTheWord", "WRAP=12", 1024, {"  aaaa bbbb cccc", ""},
                  Rights(12) + kBegin + kEnd + kEndMark + kTop + kReformat, {"  aaaa bbbb", "  cccc", ""}, true,
                  "cccc"},
        // A full document: the message, and neither text nor marks move.
        MarksCase{"EnterInAFullDocumentLeavesTheMarks", "", 3, {"ab", "cd", "ef"},
                  Downs(1) + kBegin + kEnd + kEndMark + kTop + Rights(1) + R"(\r!)" + kDelete, {"ab", "ef"}, false, ""},
        MarksCase{"TheEnterThatFillsTheDocumentCarriesTheMarksDown", "", 3, {"ab", "cd"},
                  Downs(1) + kBegin + kEnd + kEndMark + kTop + Rights(1) + R"(\r)", {"ab", "", "cd"}, true, "cd"}),
    [](const ::testing::TestParamInfo<MarksCase>& p) { return std::string(p.param.name); });

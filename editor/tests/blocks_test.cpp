// Blocks: each case edits a memo with keys that mark, copy, move, delete or
// hide a block, and looks at the text, the cursor and the marks left.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_state.h"

using namespace edit_test;

namespace {

// Feeds scripted editor commands to a real edit and compares the global line table and editor
// state that outlive it. LoadMemo fills the table, RunEdit pushes the keys, runs EditFile to its
// end and drops what is left of the script, and the checks then read Lines(), CurLine, CurCol and
// the block marks. Most cases sit in one parameter table, while the limit tests stand apart
// because they need long lines, a lower MaxLines or two edits. StartEditor has to run before
// LoadMemo, since it sets the line limit and initialises the editor.
const std::string kHome = R"(\e[H)", kEnd = R"(\e[F)", kUp = R"(\e[A)";
// Raw strings keep the backslashes for the key script to decode. \x0b is Ctrl-K, and the letter
// after it picks the block command.
const std::string kBegin = R"(\x0bb)", kEndMark = R"(\x0bk)", kCopy = R"(\x0bc)", kMove = R"(\x0bv)",
                  kDelete = R"(\x0by)", kHide = R"(\x0bh)";

// Line and col count from 1 and are the cursor's place once the keys have run. When blockOn is
// false firstFrag is not looked at, so those cases leave it empty.
struct BlockCase {
  const char* name;
  std::vector<std::string> text;
  std::string keys;
  std::vector<std::string> want;
  int line, col;
  bool blockOn;
  std::string firstFrag;  // of the block left marked
};
// GoogleTest finds this by argument lookup and prints the case's name with the parameter. The
// suite below gives no name generator, so its tests are numbered and this is where a failure shows
// which case it was.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlocksTest : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override { StartEditor(); }
  void TearDown() override { engine::FreeMemoLines(true); }
};

TEST_P(BlocksTest, LeavesTextCursorAndMarks) {
  const BlockCase& c = GetParam();
  LoadMemo(c.text);
  // Esc asks nothing for an unchanged memo; a changed one is abandoned.
  RunEdit("", c.keys);
  // Lines() goes by the current LineCount, so a line too many or too few fails here as well as a
  // wrong text.
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(editor::CurLine, c.line);
  EXPECT_EQ(editor::CurCol, c.col);
  EXPECT_EQ(editor::BlockOn, c.blockOn);
  if (c.blockOn) {
    EXPECT_EQ(editor::BlkFirstFrag, c.firstFrag);
  }
}

// The end mark's own column is outside the block: on abcdef, Rights(1), begin, Rights(2), end
// marks columns 2 and 3, bc, and a copy at column 7 gives abcdefbc with the cursor still at 7, the
// start of the copy. An end at column 1 takes whole lines above it, so marks at 2,1 and 4,1 cover
// b and c. The cases for equal marks, reversed marks and hiding add a delete at the end; the
// unchanged text shows that it found no block.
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

// The closing \r is meant for the message box. Had the copy gone through without one, Enter would
// add a line and the comparison would fail.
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

TEST(BlockLimits, ACopyPastTheLineLimitIsRefused) {
  StartEditor();
  // Set after StartEditor, which puts 1024 back, and before LoadMemo allocates the table.
  engine::MaxLines = 30;
  std::vector<std::string> text;
  for (int i = 0; i < 20; ++i) text.push_back("line " + std::to_string(i + 1));
  LoadMemo(text);
  // Twenty whole lines copied into a document of twenty with room for thirty.
  RunEdit("", kBegin + R"(\x11c)" + kEnd + Rights(1) + kEndMark + kCopy + R"(\r)");
  EXPECT_EQ(Lines(), text);
  engine::FreeMemoLines(true);
}

TEST(BlockLimits, ADeleteThatWouldJoinPast254IsRefused) {
  StartEditor();
  std::string a(200, 'a'), b(200, 'b');
  LoadMemo({a, "mid", b});
  RunEdit("", Rights(199) + kBegin + Downs(2) + kHome + Rights(1) + kEndMark + kDelete + R"(\r)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{a, "mid", b}));
  engine::FreeMemoLines(true);
}

// The first edit is read-only and ends with a plain Esc, as nothing has changed. The second
// presses Ins before the copy and the move, so both arrive in overwrite mode, and presses it again
// afterwards to return to insert mode.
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

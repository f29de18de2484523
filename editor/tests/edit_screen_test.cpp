// What the editor shows: the status line clipped to the window, the text
// rows and the block colour, the ruler, page moves, and the window mode.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "editor/edit_screen.h"
#include "editor/edit_text.h"
#include "platform/video.h"

using namespace edit_test;

namespace {

// Drives whole edits of a memo from key scripts, then compares what was drawn, or the state left
// in the editor's globals, with fixed values. Cells are looked at through a copy taken in
// mid-edit: a function key hook fills gScreen, and Shown and AttrAt read from it once RunEdit has
// returned. A script must therefore send F5 before its ending keys if the test reads cells. Cursor
// and window checks need no copy, since those globals outlive the edit.
class EditScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEditor(); }
  void TearDown() override { engine::FreeMemoLines(true); }
};

// The screen while the edit waits for its last keys, taken by F5.
std::vector<platform::Cell> gScreen;
void TakeScreen() { gScreen.assign(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount()); }
// Rows and columns count from 1 and the row comes first, unlike platform::GetCell. Row 13, column
// 18 is cell 12 * 80 + 17 = 977, so the screen has to be 80 columns wide.
platform::Cell CellAt(int y, int x) { return gScreen[static_cast<std::size_t>((y - 1) * 80 + x - 1)]; }
// Both end columns are included: 18 to 67 gives 50 characters.
std::string Shown(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(platform::CellChar(CellAt(y, x))));
  return s;
}
std::uint8_t AttrAt(int y, int x) { return platform::CellAttr(CellAt(y, x)); }


const char* kF5 = R"(\e[15~)";
const std::string kUp = R"(\e[A)", kDn = R"(\e[B)", kLeft = R"(\e[D)", kRight = R"(\e[C)";
std::string Times(const std::string& k, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += k;
  return s;
}

class ShownTest : public EditScreenTest {
 protected:
  void SetUp() override {
    EditScreenTest::SetUp();
    // 63 is the PC scan code of F5, and the table starts at kFirstFunctionScan, hence the
    // subtraction. The hook goes in after the base SetUp has run EditInit.
    editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = TakeScreen;
  }
  void TearDown() override {
    // The table is global, so the hook is taken out again before other tests run.
    editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = nullptr;
    EditScreenTest::TearDown();
  }
};

TEST_F(ShownTest, TheNotesWindowShowsTheMemoStatusClippedToItsWidth) {
  editor::SetMemoEditColor(1, 0, 7);
  // The frame takes columns 17 and 68 and rows 11 and 17. That leaves 50 columns, 18 to 67, with
  // the status on row 12 and text on rows 13 to 16.
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"first line", "second line"});
  RunEdit("PLAIN", kF5, R"(\e\p)");
  std::string status = editor::StatusText();
  ASSERT_EQ(status.size(), 56u);
  // The status has 56 characters and the window holds 50, so the last six must be cut.
  EXPECT_EQ(Shown(12, 18, 67), status.substr(0, 50));
  EXPECT_EQ(Shown(12, 18, 29), " >> MEMO << ");
  EXPECT_EQ(Shown(12, 68, 68), Shown(13, 68, 68));  // the frame's side is not written over
  EXPECT_EQ(Shown(13, 18, 27), "first line");
  EXPECT_EQ(Shown(14, 18, 28), "second line");
  EXPECT_EQ(AttrAt(13, 18), 0x70);  // black on light grey
  EXPECT_NE(Shown(11, 17, 68).find("Notes"), std::string::npos);
}

// No edit is run: StatusText builds its line from the globals set here. 12345 and 255 fill their
// number fields, and the shorter values that follow must be padded so that later fields keep their
// columns.
TEST(StatusTextTest, FieldsFillTheirColumns) {
  StartEditor();
  editor::FileMode = true;
  editor::DisplayName = "NOTES.TXT   ";
  editor::CurLine = 12345;
  editor::CurCol = 255;
  editor::EditInsertMode = false;
  engine::WordWrapOn = true;
  editor::BlockOn = true;
  EXPECT_EQ(editor::StatusText(), "NOTES.TXT    Line 12345 Col 255 OverWrite Wrap ON  Block");
  editor::CurLine = 7;
  editor::CurCol = 3;
  editor::EditInsertMode = true;
  engine::WordWrapOn = false;
  editor::BlockOn = false;
  // A resize mode takes the place of the name, even with FileMode still true.
  editor::ResizeMode = 2;
  EXPECT_EQ(editor::StatusText(), "Shrink Mode  Line 7     Col 3   Insert    Wrap OFF      ");
  editor::ResizeMode = 0;
  editor::FileMode = false;
  EXPECT_EQ(editor::StatusText().substr(0, 12), " >> MEMO << ");
  // A read-only edit says so where the typing mode stands.
  editor::Options.NoEdit = true;
  EXPECT_EQ(editor::StatusText(), " >> MEMO <<  Line 7     Col 3   ReadOnly  Wrap OFF      ");
  editor::Options.NoEdit = false;
}

// Four lines fill the four text rows, and the w's end in column 67 of row 16. Had writing that
// last cell scrolled the area, the "a" would have left row 13.
TEST_F(ShownTest, ALineAsWideAsTheAreaOnTheLastRowDoesNotScroll) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"a", "b", "c", std::string(50, 'w')});
  RunEdit("PLAIN", kF5, R"(\e\p)");
  EXPECT_EQ(Shown(13, 18, 18), "a");
  EXPECT_EQ(Shown(16, 18, 67), std::string(50, 'w'));
}

TEST_F(ShownTest, TheBlockIsDrawnInItsColour) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"abcdef", "ghij", "klmn"});
  static bool marked = false;
  // A static is initialised once per process, so it is cleared here for repeated runs. Being
  // static, it can be used by the lambda without a capture.
  marked = false;
  editor::FunctionKeyProcs[64 - editor::kFirstFunctionScan] = [] {
    editor::BlkStartLine = 1;
    editor::BlkStartCol = 3;
    editor::BlkEndLine = 3;
    editor::BlkEndCol = 2;
    editor::BlockOn = true;
    editor::RedrawText();
    marked = true;
  };
  RunEdit("PLAIN", std::string(R"(\e[17~)") + kF5, R"(\e\p)");  // F6 marks, F5 looks
  editor::FunctionKeyProcs[64 - editor::kFirstFunctionScan] = nullptr;
  ASSERT_TRUE(marked);
  std::uint8_t text = editor::PairAttr(1), block = editor::PairAttr(2);
  EXPECT_EQ(AttrAt(13, 19), text);    // b
  EXPECT_EQ(AttrAt(13, 20), block);   // c
  EXPECT_EQ(AttrAt(13, 30), block);   // past the text: the block goes on
  EXPECT_EQ(AttrAt(14, 18), block);   // a line between, whole
  EXPECT_EQ(AttrAt(14, 67), block);
  EXPECT_EQ(AttrAt(15, 18), block);   // k
  EXPECT_EQ(AttrAt(15, 19), text);    // l: the end column is not in the block
  EXPECT_EQ(AttrAt(15, 30), text);
  EXPECT_EQ(editor::StatusText().substr(51), "Block");
  editor::ClearBlock();
}

TEST_F(ShownTest, TheRulerMarksTheWrapColumn) {
  // One row taller than the other Notes windows: the ruler takes row 17 and the text keeps its
  // four rows.
  editor::SetMemoEditWindow(17, 11, 68, 18, 3, "Notes");
  LoadMemo({"x"});
  RunEdit("PLAIN RULER WRAP=12", kF5, R"(\e\p)");
  EXPECT_EQ(editor::TextHeight, 4);
  std::string ruler = Shown(17, 18, 67);
  EXPECT_EQ(ruler.substr(0, 9), std::string(9, '\xF9'));
  // Index i stands for text column i + 1, so the digits mark columns 10 and 20 and the bracket
  // marks column 12, from WRAP=12.
  EXPECT_EQ(ruler[9], '1');
  EXPECT_EQ(ruler[11], ']');
  EXPECT_EQ(ruler[19], '2');
}

struct PageCase {
  const char* name;
  std::string keys;
  // The row counts from 1 within the text area, so the top line shown is line - row + 1.
  int line, row;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageTest : public EditScreenTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageTest, MovesByTheWindow) {
  editor::SetMemoEditWindow(1, 1, 80, 23, 1, "");  // 20 text rows
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
  LoadMemo(lines);
  RunEdit("", GetParam().keys);
  EXPECT_EQ(editor::TextHeight, 20);
  EXPECT_EQ(editor::CurLine, GetParam().line);
  EXPECT_EQ(editor::CursorRow, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PageTest,
    ::testing::Values(PageCase{"PgDnKeepsTheRow", R"(\e[6~)", 21, 1},
                      PageCase{"PgDnNearTheEndMakesTheCursorLineTheTop", R"(\e[6~\e[6~)", 40, 20},
                      PageCase{"CtrlPgDnShowsTheLastLineAloneAtTheTop", R"(\e[6;5~)", 40, 1},
                      PageCase{"PgUpThatCannotMoveAWholePageGoesToTheTop", R"(\e[6~\e[5~)", 1, 1},
                      PageCase{"PgUpMovesAWholePage", R"(\e[6~\e[B\e[B\e[6~\e[5~)", 20, 18},
                      PageCase{"CtrlPgUpGoesToTheTop", R"(\e[6;5~\e[5;5~)", 1, 1},
                      PageCase{"DownPastTheLastRowScrolls", Times(kDn, 20), 21, 20},
                      PageCase{"UpAtTheTopRowScrolls", R"(\e[6~\e[A)", 20, 1}),
    [](const ::testing::TestParamInfo<PageCase>& p) { return std::string(p.param.name); });

TEST_F(ShownTest, TypingPastTheWidthScrollsSideways) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({std::string(49, 'a')});
  RunEdit("", std::string(R"(\e[Fbcd)") + kF5);
  // The cursor is in text column 53 after the d. With 50 columns shown, the first is 53 - 50 + 1 =
  // 4, which leaves 46 of the 49 a's in view.
  EXPECT_EQ(editor::HScroll, 4);  // the cursor after the d, in the last column
  EXPECT_EQ(editor::ScreenCol, 50);
  EXPECT_EQ(Shown(13, 18, 67), std::string(46, 'a') + "bcd ");
}

// The window mode: ^O M starts it; M, G and S choose moving, growing and
// shrinking; the arrows act; Esc ends it and the window stays for later.
struct ModeCase {
  const char* name;
  std::string keys;
  int x1, y1, x2, y2;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class WindowModeTest : public EditScreenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WindowModeTest, ChangesTheWindow) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"text"});
  // Two Escs are needed: the first ends the window mode, the second, passed as the ending, leaves
  // the edit.
  RunEdit("PLAIN", R"(\x0fm)" + GetParam().keys + R"(\e\p)", R"(\e\p)");
  const editor::EditWindowRec& w = editor::MemoWindow;
  EXPECT_EQ(w.X1, GetParam().x1);
  EXPECT_EQ(w.Y1, GetParam().y1);
  EXPECT_EQ(w.X2, GetParam().x2);
  EXPECT_EQ(w.Y2, GetParam().y2);
}


// Moving keeps the size: 20 steps left stop at X1 = 1 with X2 = 52, still 52 columns. When
// growing, an arrow pushes the edge on its own side outward; when shrinking, it pulls the opposite
// edge inward, so Up lowers Y2 from 17 to 15, where two text rows remain beside the frame and
// status.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowModeTest,
    ::testing::Values(ModeCase{"MoveIsTheFirstMode", kRight + kDn, 18, 12, 69, 18},
                      ModeCase{"MoveStopsAtTheScreenEdge", Times(kLeft, 20), 1, 11, 52, 17},
                      ModeCase{"GrowMovesTheOuterCorners", "g" + kUp + kLeft + kRight + kDn, 16, 10, 69, 18},
                      ModeCase{"GrowStopsAtTheScreenEdge", "g" + Times(kRight, 20), 17, 11, 80, 17},
                      ModeCase{"GrowTakesTheKeypadDigits", "G86", 17, 10, 69, 17},
                      ModeCase{"ShrinkStopsAtTwoTextRows", "s" + Times(kUp, 5), 17, 11, 68, 15},
                      ModeCase{"ShrinkStopsAtTheReadOnlyMinimumWidth", "s" + Times(kLeft, 60), 17, 11, 22, 17},
                      ModeCase{"ShrinkFromTheOtherSide", "s" + kRight + kDn, 18, 12, 68, 17},
                      ModeCase{"DigitsDoNothingInMoveMode", "m8", 17, 11, 68, 17}),
    [](const ::testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST_F(EditScreenTest, NoResizeKeepsTheWindow) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"text"});
  // Without NORESIZE, Right in this script would move the window to 18 and 69, as in
  // MoveIsTheFirstMode.
  RunEdit("PLAIN NORESIZE", R"(\x0fm)" + kRight + R"(\e\p)", R"(\e\p)");
  EXPECT_EQ(editor::MemoWindow.X1, 17);
  EXPECT_EQ(editor::MemoWindow.X2, 68);
}

TEST_F(EditScreenTest, AWiderWindowWithWrapOnOffersTheReformat) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"aaaa bbbb", "cccc", ""});
  engine::WordWrapOn = true;
  // Four steps right take X2 from 68 to 72, so the inside is 54 columns. The y after the Esc
  // accepts the reformat, which joins the first two lines and keeps the empty one.
  RunEdit("", R"(\x0fmg)" + Times(kRight, 4) + R"(\e\py)");
  EXPECT_EQ(editor::TextWidth, 54);
  EXPECT_EQ(editor::WrapWidth, 54);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa bbbb cccc", ""}));
}

TEST_F(ShownTest, MovingUncoversTheScreenBehind) {
  // The dots must be there before the edit opens, as they stand for the screen behind the window.
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) platform::PutCell(x, y, platform::MakeCell('.', 0x07));
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"text"});
  RunEdit("PLAIN", R"(\x0fm)" + Times(kRight, 3) + R"(\e\p)" + kF5, R"(\e\p)");
  // Three steps right put the left edge at column 20, so columns 17 to 19 show the dots again and
  // the text starts at 21.
  EXPECT_EQ(Shown(11, 17, 19), "...");  // the old frame's corner
  EXPECT_EQ(Shown(13, 21, 24), "text");
}

}  // namespace

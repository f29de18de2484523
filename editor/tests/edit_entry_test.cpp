// The entry of an edit: option keywords, the windows and their setters, the
// colours, the line limits, and what an edit leaves behind.
#include <gtest/gtest.h>

#include "base/hooks.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "edit_harness.h"
#include "editor/edit_keys.h"
#include "platform/video.h"

using namespace edit_test;

namespace {

class EditEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEditor(); }
  // Both are global: the tests that lower the line limit rely on this to give the next one its
  // 1024 lines.
  void TearDown() override {
    engine::FreeMemoLines(true);
    engine::MaxLines = 1024;
  }
};

// The base module reaches the editor through this procedure variable, so it must hold the memo
// entry itself.
TEST_F(EditEntryTest, InitFillsTheEditorSlot) {
  EXPECT_TRUE(base::EditUnitPresent);
  EXPECT_EQ(base::EditMemoProc, &editor::MemoEditorEntry);
  EXPECT_TRUE(engine::WrapLongMemoLines);
}

// The frame takes a column on each side, 18 to 67, which gives 50. The text starts two rows below
// the top edge and ends one above the bottom, 13 to 16, which gives 4. PLAIN sets both NoEdit and
// NoCreate, and the edit leaves the minimum width at 4 for the next window set.
TEST_F(EditEntryTest, TheBrowsersNotesWindow) {
  editor::SetMemoEditColor(1, 0, 7);
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"a note"});
  RunEdit("PLAIN", "", R"(\e\p)");
  const editor::EditWindowRec& w = editor::CurrentWindow;
  EXPECT_EQ(w.InnerX1, 18);
  EXPECT_EQ(w.InnerX2, 67);
  EXPECT_EQ(w.InnerY1, 13);
  EXPECT_EQ(w.InnerY2, 16);
  EXPECT_EQ(editor::TextWidth, 50);
  EXPECT_EQ(editor::TextHeight, 4);
  EXPECT_TRUE(editor::Options.NoEdit);
  EXPECT_TRUE(editor::Options.NoCreate);
  EXPECT_EQ(editor::MinWindowWidth, 4);
}

// Columns and rows are judged apart, and a pair that fails falls back to the whole screen while
// the other is kept. Columns 20 to 30 differ by 10: too few for a minimum of 12, enough for 4.
TEST_F(EditEntryTest, SetEditWindowKeepsTheDefaultsOfCornersThatFail) {
  struct Case {
    int minWidth, x1, y1, x2, y2;
    int wantX1, wantY1, wantX2, wantY2;
  };
  const Case cases[] = {
      {12, 17, 11, 68, 17, 17, 11, 68, 17},
      {4, 17, 11, 68, 17, 17, 11, 68, 17},
      {12, 20, 11, 30, 17, 1, 11, 80, 17},  // ten columns after a normal edit
      {4, 20, 11, 30, 17, 20, 11, 30, 17},  // after a read-only edit
      {12, 10, 11, 60, 13, 10, 1, 60, 25},  // rows too close: both default
      {12, 0, 0, 99, 99, 1, 1, 80, 25},
  };
  auto u8 = [](int v) { return static_cast<std::uint8_t>(v); };
  for (const Case& c : cases) {
    // Set by hand here; in use it is what the edit before has left.
    editor::MinWindowWidth = u8(c.minWidth);
    editor::SetMemoEditWindow(u8(c.x1), u8(c.y1), u8(c.x2), u8(c.y2), 3, "T");
    const editor::EditWindowRec& w = editor::MemoWindow;
    EXPECT_EQ(w.X1, c.wantX1) << c.x1 << "," << c.y1;
    EXPECT_EQ(w.Y1, c.wantY1) << c.x1 << "," << c.y1;
    EXPECT_EQ(w.X2, c.wantX2) << c.x1 << "," << c.y1;
    EXPECT_EQ(w.Y2, c.wantY2) << c.x1 << "," << c.y1;
  }
}

// The corners come as row and column from 0, so row 10, column 16 becomes X1 17, Y1 11: swapped
// and one added.
TEST_F(EditEntryTest, SetEditWindowReadsDbaseRowsAndColumns) {
  base::DbaseCoords = true;
  editor::SetEditWindow(1, 10, 16, 16, 67, 3, "");  // rows 10..16, columns 16..67 from 0
  base::DbaseCoords = false;
  EXPECT_EQ(editor::FileWindow.X1, 17);
  EXPECT_EQ(editor::FileWindow.Y1, 11);
  EXPECT_EQ(editor::FileWindow.X2, 68);
  EXPECT_EQ(editor::FileWindow.Y2, 17);
}

// Pair n is kept at index n - 1, so 0 and 11 would fall outside the array of ten; 10 is the last
// that counts.
TEST_F(EditEntryTest, MemoColorPairsOutsideOneToTenChangeNothing) {
  editor::EditColors before = editor::MemoColors;
  editor::SetMemoEditColor(0, 1, 2);
  editor::SetMemoEditColor(11, 1, 2);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(editor::MemoColors.Pair[i].Fg, before.Pair[i].Fg);

    EXPECT_EQ(editor::MemoColors.Pair[i].Bg, before.Pair[i].Bg);
  }
  editor::SetMemoEditColor(10, 3, 4);
  EXPECT_EQ(editor::MemoColors.Pair[9].Fg, 3);
  EXPECT_EQ(editor::MemoColors.Pair[9].Bg, 4);
}

TEST_F(EditEntryTest, DefaultColoursFollowTheDisplay) {
  EXPECT_EQ(editor::FileColors.Pair[0].Fg, 14);
  EXPECT_EQ(editor::FileColors.Pair[0].Bg, 1);
  EXPECT_EQ(editor::MemoColors.Pair[2].Fg, 15);
  EXPECT_EQ(editor::MemoColors.Pair[2].Bg, 2);
  platform::SetMonoDisplay(true);
  // The default colours are chosen in EditInit, so it has to run again after the display has
  // changed.
  editor::EditInit();
  EXPECT_EQ(editor::MemoColors.Pair[0].Fg, 15);
  EXPECT_EQ(editor::MemoColors.Pair[0].Bg, 0);
  EXPECT_EQ(editor::FileColors.Pair[1].Fg, 0);
  EXPECT_EQ(editor::FileColors.Pair[1].Bg, 7);
  platform::SetMonoDisplay(false);
}

// A keyword counts at the start of the text or after a blank, and need not end there: "RULERS.TXT"
// gives RULER and leaves "S.TXT", while "XRULER" holds none. The blank before a keyword goes with
// it, and text that stays in front has one leading blank.
TEST_F(EditEntryTest, OptionKeywordsAreFoundAfterABlankAndTakenOut) {
  struct Case {
    const char* options;
    const char* rest;
    bool ruler, noEdit, show;
  };
  // What is left keeps its letters as given, however the keywords are written.
  const Case cases[] = {
      {"RULERS.TXT", "S.TXT", true, false, false},
      {"rulers.txt", "s.txt", true, false, false},
      {"notes.txt plain", " notes.txt", false, true, false},
      {"  show  ", "", false, false, true},
      {"File.Txt NoEdit Ruler", " File.Txt", true, true, false},
      {"XRULER", " XRULER", false, false, false},
  };
  for (const Case& c : cases) {
    editor::OptionText t = editor::MakeOptionText(c.options);
    std::string& s = t.given;
    editor::EditOptions o;
    o.Ruler = editor::ExtractOption(t, "RULER");
    o.Show = editor::ExtractOption(t, "SHOW");
    // Taken out in its own statement, because a call to the right of || would be skipped once the
    // left side is true, and the keyword would stay in the text.
    bool plain = editor::ExtractOption(t, "PLAIN");
    o.NoEdit = editor::ExtractOption(t, "NOEDIT") || plain;
    EXPECT_EQ(s, c.rest) << c.options;
    EXPECT_EQ(o.Ruler, c.ruler) << c.options;
    EXPECT_EQ(o.NoEdit, c.noEdit) << c.options;
    EXPECT_EQ(o.Show, c.show) << c.options;
  }
}

// Digits are read up to the first other character. No number, or 1, gives 78, and 300 gives 44,
// which is 300 less 256.
TEST_F(EditEntryTest, WrapOptionsSetTheWidth) {
  struct Case {
    const char* options;
    int width;
  };
  const Case cases[] = {{"WRAP=12ABC", 12}, {"WRAP=", 78}, {"WRAP", 78}, {"WRAP=300", 44}, {"WRAP=1", 78}};
  for (const Case& c : cases) {
    // Wrap outlasts an edit, so it is cleared to make each case switch it on itself.
    engine::WordWrapOn = false;
    LoadMemo({"x"});
    RunEdit(c.options, "", R"(\e\p)");
    EXPECT_TRUE(engine::WordWrapOn) << c.options;
    EXPECT_EQ(editor::WrapWidth, c.width) << c.options;
  }
}

TEST_F(EditEntryTest, WordWrapKeepsItsValueBetweenEdits) {
  LoadMemo({"x"});
  RunEdit("", R"(\x0fw)", R"(\e\p)");  // ^O W switches it on
  EXPECT_TRUE(engine::WordWrapOn);
  LoadMemo({"x"});
  RunEdit("", "", R"(\e\p)");
  EXPECT_TRUE(engine::WordWrapOn);
}

TEST_F(EditEntryTest, ShowDrawsAndEndsAtOnceWithNoRestoreLeavingTheText) {
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"shown text"});
  platform::PushKeyScript("x");  // not read: SHOW takes no key
  editor::EditFile("SHOW NORESTORE");
  EXPECT_EQ(engine::EditResult, 1);
  // The pushed key must still be waiting; it is then flushed so that no later test reads it.
  EXPECT_TRUE(platform::KeyAvailable());
  platform::FlushKeys();
  // The inner area of this window starts at row 13, column 18, and the ten characters end at
  // column 27.
  EXPECT_EQ(ScreenText(13, 18, 27), "shown text");
}

TEST_F(EditEntryTest, TheScreenIsPutBackAfterAnEdit) {
  // Row 12 lies inside the window's rows 11 to 17, so an edit that merely blanked its area would
  // fail the comparison.
  for (int x = 1; x <= 80; ++x) platform::PutCell(x, 12, platform::MakeCell('#', 0x4F));
  std::vector<platform::Cell> before(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  LoadMemo({"text"});
  RunEdit("", "typed");
  std::vector<platform::Cell> after(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  EXPECT_EQ(after, before);
}

TEST_F(EditEntryTest, DbaseCoordinatesArePutBack) {
  base::DbaseCoords = true;
  LoadMemo({"text"});
  RunEdit("", "", R"(\e\p)");
  EXPECT_TRUE(base::DbaseCoords);
  base::DbaseCoords = false;
}

TEST_F(EditEntryTest, AWindowWithNoRoomForTextTakesTheFullScreen) {
  // Four rows with the ruler leave no text row: the window is refused.
  editor::SetMemoEditWindow(10, 5, 40, 8, 3, "");
  // The setter accepts the four rows; it is the edit that turns them down, once it knows that the
  // ruler is wanted.
  ASSERT_EQ(editor::MemoWindow.Y2, 8);
  LoadMemo({"a", "b", "c"});
  RunEdit("RULER", R"(\e[6;5~)");  // Ctrl-PgDn divides by the text height
  EXPECT_EQ(editor::CurrentWindow.Y1, 1);
  EXPECT_EQ(editor::CurrentWindow.Y2, 25);
  EXPECT_GT(editor::TextHeight, 0);
  EXPECT_EQ(editor::CurLine, 3);
}

TEST_F(EditEntryTest, EnterInAFullDocumentKeepsTheText) {
  engine::MaxLines = 3;
  LoadMemo({"ab", "cd", "ef"});
  // The message takes the key after Enter.
  RunEdit("", R"(\e[C\r!)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(editor::CurLine, 2);
}

// The c makes the line ten characters long and calls for a wrap that needs a third line. The typed
// character stays and only the break is left out.
TEST_F(EditEntryTest, WrapInAFullDocumentKeepsTheText) {
  engine::MaxLines = 2;
  LoadMemo({"aaaa bbbb", "z"});
  RunEdit("WRAP=10", R"(\e[Fc!)");
  EXPECT_EQ(Lines(), (std::vector<std::string>{"aaaa bbbbc", "z"}));
}

TEST_F(EditEntryTest, ANoteLongerThanTheTableOpensReadOnly) {
  LoadMemo({"first", "second"});
  // Set after the load, as if the note had had more lines than the table takes.
  engine::LinesPassedOver = true;
  RunEdit("", R"(!typed\r\x19)", R"(\x0bd)");  // ! closes the message
  EXPECT_EQ(Lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(engine::EditResult, 1);
  EXPECT_TRUE(editor::Options.NoEdit);
}

TEST_F(EditEntryTest, PlainInFileModeIsTheReadOnlyNoName) {
  // With no memo loaded EditFile edits a file; with one, as in the SHOW test, it edits the memo.
  engine::FreeMemoLines(true);
  platform::PushKeyScript(R"(typed\e\p)");
  editor::EditFile("PLAIN");
  platform::FlushKeys();
  EXPECT_EQ(editor::DisplayName, "NONAME.TXT  ");
  EXPECT_TRUE(editor::Options.NoEdit);
  EXPECT_FALSE(engine::LinesAllocated);  // a file edit frees its table
  EXPECT_EQ(engine::EditResult, 1);
}

TEST_F(EditEntryTest, TheInputContextIsTheMemoEditorsDuringTheEdit) {
  // Static, because the hook is a plain function pointer and its lambda may not capture a local.
  // Scan code 63 is F5, the key that \e[15~ sends.
  static std::uint8_t seen = 0;
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = [] { seen = base::InputContext; };
  base::InputContext = 3;
  LoadMemo({"x"});
  platform::PushKeyScript(R"(\e[15~\e\p)");
  editor::MemoEditorEntry("");
  platform::FlushKeys();
  EXPECT_EQ(seen, 9);
  EXPECT_EQ(base::InputContext, 3);
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = nullptr;
}

// An extended key reaches the procedure as its scan code + 128, here 191. The edit gets no closing
// keys, so it ends only because the hook sets EditHookQuit.
TEST_F(EditEntryTest, AUserKeyProcGetsTheKeysBoundTo255AndMayEndTheEdit) {
  static std::uint16_t got = 0;
  editor::ScanKeyTable[63] = editor::kUserKey;
  editor::UserKeyProc = [](std::uint16_t& key) {
    got = key;
    editor::EditHookQuit = true;
  };
  LoadMemo({"x"});
  RunEdit("", R"(\e[15~)", "");
  EXPECT_EQ(got, 128 + 63);
  EXPECT_EQ(engine::EditResult, 1);
  editor::UserKeyProc = nullptr;
}

TEST_F(EditEntryTest, TooLittleMemoryForTwentyFiveLinesRefusesTheEdit) {
  engine::FreeMemoLines(true);
  platform::SetMaxAvail(10050);  // room for 12 lines
  platform::PushKeyScript("!typed");  // ! closes the message
  editor::EditFile("");
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  EXPECT_TRUE(platform::KeyAvailable());  // nothing was edited
  platform::FlushKeys();
  EXPECT_EQ(engine::EditResult, 1);
  EXPECT_FALSE(engine::LinesAllocated);
  // The limit is back at its old value, so the shortage does not shrink later edits.
  EXPECT_EQ(engine::MaxLines, 1024);
}

// Ten lines are fewer than 25 too, but here the caller's own limit is the cause and the edit goes
// ahead. The size is read from a function key during the edit, since a file edit frees its table
// at the end.
TEST_F(EditEntryTest, ALowLineCapacityIsKeptWithoutTheMessage) {
  engine::FreeMemoLines(true);
  engine::MaxLines = 10;
  static std::uint16_t seen = 0;
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = [] {
    seen = static_cast<std::uint16_t>(engine::MemoLines.size());
  };
  platform::PushKeyScript(R"(\e[15~\e\p)");
  editor::EditFile("");
  platform::FlushKeys();
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = nullptr;
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(engine::MaxLines, 10);
}

}  // namespace

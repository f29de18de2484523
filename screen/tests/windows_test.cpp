// The window stack, the caller's saved rectangles, whole-screen saves, the
// cursor, the display questions and the monochrome attribute mapping.
#include "screen/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/exit_chain.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"

namespace {

using platform::Cell;

// The offset in a copy of the screen of column col, row row (1-based).
std::size_t CellAt(int col, int row) { return static_cast<std::size_t>((row - 1) * 80 + col - 1); }

// Every cell differs from its neighbours: character and attribute from the
// position.
void FillPattern(int salt) {
  for (int row = 1; row <= platform::VideoRows(); ++row) {
    for (int col = 1; col <= 80; ++col) {
      // The character stays in 33 to 122 and the attribute in 1 to 255. One column changes the
      // character by 7 and one row by 13, both modulo 90, so a cell restored one place off shows
      // up. At column 1, row 1 with salt 0 the character is 33 + 20 = 53 and the attribute 4 + 1 =
      // 5.
      const auto ch = static_cast<std::uint8_t>(33 + (col * 7 + row * 13 + salt) % 90);
      const auto attr = static_cast<std::uint8_t>((col + row * 3 + salt) % 255 + 1);
      platform::PutCell(col, row, platform::MakeCell(ch, attr));
    }
  }
}

// The copy is independent of later writes. Its length follows the current screen height, so two
// snapshots are comparable only if the row count was not changed between them.
std::vector<Cell> Snapshot() {
  return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
}

// Stops as soon as the stack is empty, so it never causes the empty-stack error itself. Each
// popped window that holds cells writes them to the screen, so a test has to fill its pattern
// after this, not before.
void DrainStack() {
  const bool shown = base::ShowErrors;
  base::ShowErrors = false;
  while (screen::WindowStackTop() != nullptr) screen::PopWindow();
  base::ShowErrors = shown;
  base::ErrorCode = 0;
  base::ErrorMsg.clear();
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen comes before the drain because popping a leftover window writes into the video
    // buffer.
    StartHeadlessScreen();
    DrainStack();
    testsupport::ResetErrors(false);
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    // 255 in both means that no placement is pending. These are globals, so a value left by one
    // test would move the first window restored in the next.
    screen::ScreenAtRow = 255;
    screen::ScreenAtCol = 255;
    screen::AttrTable = nullptr;
    screen::MonoMap = false;
  }
  void TearDown() override {
    DrainStack();
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    platform::SetMonoDisplay(false);
    // Several tests switch to 43 or 50 rows, while others rely on 25 without setting it.
    platform::SetVideoRows(25);
    base::ShowErrors = true;
  }
};

// Corners are inclusive and 1-based, and may lie off the screen. They are cast to 8 bits when
// passed on, and 255 must not appear here because it selects the current text window instead of a
// rectangle.
struct EdgeCase {
  const char* name;
  int rows;
  int x1, y1, x2, y2;
};

// Rectangles at every edge of the screen, past column 80 and past the last
// row, as callers pass them (a box's shadow room ends two columns right and
// one row below the box).
const EdgeCase kEdgeCases[] = {
    {"whole 25-row screen", 25, 1, 1, 80, 25},
    {"top left cell", 25, 1, 1, 1, 1},
    {"bottom right cell", 25, 80, 25, 80, 25},
    {"left edge", 25, 1, 5, 4, 20},
    {"right edge", 25, 77, 3, 80, 9},
    {"past column 80", 25, 70, 4, 82, 8},
    {"past the last row", 25, 10, 22, 40, 26},
    {"past both", 25, 60, 20, 82, 26},
    {"bottom right corner of a box's shadow room", 25, 1, 11, 82, 26},
    {"column and row 0", 25, 0, 0, 5, 5},
    {"far past the screen", 25, 75, 24, 254, 254},
    {"whole 50-row screen", 50, 1, 1, 80, 50},
    {"past the last of 43 rows", 43, 30, 40, 82, 44},
};

// The cells of the rectangle that lie on the screen.
void Scribble(const EdgeCase& c) {
  // Clips by itself, since the rectangles may run past the screen. The rows field has to match the
  // height that is set, or the wrong rows are changed.
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) {
      if (col >= 1 && col <= 80 && row >= 1 && row <= c.rows) platform::PutCell(col, row, 0x4E58);
    }
  }
}

// Cells are addressed by linear index, so a run past column 80 continues on the next row: for 70,4
// to 82,8, column 81 of row 4 is index 320, which is column 1 of row 5. Those cells are saved and
// written back too. With column and row 0 the first run starts at index -81 and is skipped whole,
// while the run of row 1 starts at -1 and loses one cell.
TEST_F(WindowsTest, APoppedWindowPutsBackExactlyWhatWasThereAtEveryScreenEdge) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    platform::SetVideoRows(c.rows);
    FillPattern(c.x1 + c.y2);
    const std::vector<Cell> before = Snapshot();
    screen::PushWindow(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1),
                       static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2));
    ASSERT_EQ(base::ErrorCode, 0);
    ASSERT_NE(screen::WindowStackTop(), nullptr);
    Scribble(c);
    screen::PopWindow();
    EXPECT_EQ(base::ErrorCode, 0);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(screen::WindowStackTop(), nullptr);
  }
}

TEST_F(WindowsTest, ACallersSavedAreaRestoresExactlyAtEveryScreenEdge) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    platform::SetVideoRows(c.rows);
    FillPattern(c.x2);
    const std::vector<Cell> before = Snapshot();
    screen::WindowSave w;
    screen::SaveWindowArea(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1),
                           static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2), w);
    // The size is in bytes, two for each cell, and counts the whole rectangle even where it leaves
    // the screen: 70,4 to 82,8 gives 13 * 2 * 5 = 130.
    EXPECT_EQ(w.Size, static_cast<std::uint32_t>((c.x2 - c.x1 + 1) * 2 * (c.y2 - c.y1 + 1)));
    Scribble(c);
    screen::RestoreWindowArea(w);
    EXPECT_TRUE(Snapshot() == before);
    // The save cleared Keep, so the first restore also frees the cells.
    EXPECT_TRUE(w.Buffer.empty());
    EXPECT_EQ(w.Size, 0u);
  }
}

TEST_F(WindowsTest, ARestoreWritesOnlyTheSavedRectangle) {
  FillPattern(1);
  screen::PushWindow(20, 5, 30, 9);
  // Pushing only reads the screen, so a snapshot taken after it still holds the saved cells.
  const std::vector<Cell> before = Snapshot();
  // Cells all round the rectangle change after the save and must stay changed.
  const int around[][2] = {{19, 5}, {31, 5}, {20, 4}, {30, 10}, {19, 9}, {31, 9}};
  for (const auto& p : around) platform::PutCell(p[0], p[1], 0x1F2A);
  screen::PopWindow();
  for (const auto& p : around) EXPECT_EQ(platform::GetCell(p[0], p[1]), 0x1F2A) << p[0] << "," << p[1];
  for (int row = 5; row <= 9; ++row) {
    for (int col = 20; col <= 30; ++col) EXPECT_EQ(platform::GetCell(col, row), before[CellAt(col, row)]);
  }
}

TEST_F(WindowsTest, WindowsPopNewestFirstAndAThirdPopReportsTheEmptyStack) {
  FillPattern(0);
  const std::vector<Cell> original = Snapshot();
  screen::PushWindow(5, 5, 40, 15);  // A
  Scribble({"", 25, 5, 5, 40, 15});
  const std::vector<Cell> withA = Snapshot();
  screen::PushWindow(20, 10, 60, 20);  // B, over A
  Scribble({"", 25, 20, 10, 60, 20});
  screen::PopWindow();
  // B overlaps A in columns 20 to 40, rows 10 to 15. B's saved cells therefore include part of A
  // as drawn, and only popping in reverse order brings back both states.
  EXPECT_TRUE(Snapshot() == withA);
  screen::PopWindow();
  EXPECT_TRUE(Snapshot() == original);
  EXPECT_EQ(base::ErrorCode, 0);
  screen::PopWindow();
  EXPECT_EQ(base::ErrorCode, 218);
  EXPECT_EQ(base::ErrorMsg, "Empty Window Stack [PopWindow]");
  EXPECT_TRUE(Snapshot() == original);
}

// A single 255 in any position replaces all four corners, not just its own, as the mixed calls
// show. The screen needs 43 rows here because the text window reaches down to row 40.
TEST_F(WindowsTest, Corner255SavesTheWholeCurrentTextWindow) {
  const struct {
    int x1, y1, x2, y2;
  } calls[] = {{1, 1, 80, 255}, {255, 1, 1, 1}, {3, 255, 4, 5}, {255, 255, 255, 255}};
  platform::SetVideoRows(43);
  platform::Window(10, 5, 30, 40);
  for (const auto& c : calls) {
    screen::PushWindow(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1),
                       static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2));
    const screen::WindowSave* w = screen::WindowStackTop();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->X1, 10);
    EXPECT_EQ(w->Y1, 5);
    EXPECT_EQ(w->X2, 30);
    EXPECT_EQ(w->Y2, 40);
    // Columns 10 to 30 are 21 and rows 5 to 40 are 36, which makes 1512 bytes.
    EXPECT_EQ(w->Size, 21u * 2 * 36);
    screen::PopWindow();
  }
}

TEST_F(WindowsTest, APendingPlacementMovesThePoppedWindowAndIsUsedOnce) {
  FillPattern(3);
  const std::vector<Cell> before = Snapshot();
  screen::PushWindow(20, 2, 39, 6);
  // The placement is the new top left corner and the shape is kept: the right edge becomes 39 - 20
  // + 10 = 29 and the bottom 6 - 2 + 5 = 9.
  screen::ScreenAtRow = 5;
  screen::ScreenAtCol = 10;
  screen::PopWindow();
  EXPECT_EQ(screen::ScreenAtRow, 255);
  EXPECT_EQ(screen::ScreenAtCol, 255);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      Cell want = before[CellAt(col, row)];
      // Maps a cell of the new place back to the one it was saved from, so column 10, row 5 must
      // show what was at column 20, row 2. Nothing was drawn after the push, so cells outside the
      // new place, the old place included, keep the pattern.
      if (col >= 10 && col <= 29 && row >= 5 && row <= 9) want = before[CellAt(col - 10 + 20, row - 5 + 2)];

      ASSERT_EQ(platform::GetCell(col, row), want) << col << "," << row;
    }
  }
}

TEST_F(WindowsTest, OnlyOneOfThePlacementSettingsMovesNothingAndStaysSet) {
  FillPattern(4);
  const std::vector<Cell> before = Snapshot();
  screen::WindowSave w;
  screen::SaveWindowArea(20, 2, 39, 6, w);
  Scribble({"", 25, 20, 2, 39, 6});
  // The column is still 255, and a move needs both values, so the cells go back to 20,2. Writing
  // them resets both settings all the same.
  screen::ScreenAtRow = 5;
  screen::RestoreWindowArea(w);
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(w.X1, 20);
  EXPECT_EQ(w.Y1, 2);
  EXPECT_EQ(screen::ScreenAtRow, 255);  // reset after use, moved or not
}

TEST_F(WindowsTest, AKeptAreaRestoresTwiceAndPopWindowAlwaysFrees) {
  FillPattern(5);
  const std::vector<Cell> before = Snapshot();
  screen::WindowSave w;
  screen::SaveWindowArea(1, 1, 10, 3, w);
  // Has to follow the save, which clears Keep.
  w.Keep = true;
  for (int round = 0; round < 2; ++round) {
    Scribble({"", 25, 1, 1, 10, 3});
    screen::RestoreWindowArea(w);
    EXPECT_TRUE(Snapshot() == before) << "restore " << round + 1;
    EXPECT_EQ(w.Size, 60u);
  }
  // A moved restore of a kept area keeps the new corners for the next one.
  screen::ScreenAtRow = 20;
  // The right edge becomes 10 - 1 + 70 = 79 and the bottom 3 - 1 + 20 = 22. The buffer is not
  // changed by the move, so its first cell, from column 1, row 1, lands at the new corner.
  screen::ScreenAtCol = 70;
  screen::RestoreWindowArea(w);
  EXPECT_EQ(w.X1, 70);
  EXPECT_EQ(w.Y1, 20);
  EXPECT_EQ(w.X2, 79);
  EXPECT_EQ(w.Y2, 22);
  EXPECT_EQ(platform::GetCell(70, 20), before[0]);

  screen::PushWindow(1, 1, 10, 3);
  // PopWindow clears Keep before it restores, because the record is deleted right after.
  screen::WindowStackTop()->Keep = true;
  screen::PopWindow();
  EXPECT_EQ(screen::WindowStackTop(), nullptr);
}

// A restore with an empty buffer returns before the reset of the placement, so the next restore
// that has cells uses it.
TEST_F(WindowsTest, ARestoreWithoutCellsKeepsThePlacementForTheNext) {
  screen::WindowSave empty;
  screen::ScreenAtRow = 3;
  screen::ScreenAtCol = 4;
  screen::RestoreWindowArea(empty);
  EXPECT_EQ(screen::ScreenAtRow, 3);
  EXPECT_EQ(screen::ScreenAtCol, 4);
}

TEST_F(WindowsTest, CornersTheWrongWayRoundSaveNothingButKeepPushAndPopPaired) {
  FillPattern(6);
  const std::vector<Cell> before = Snapshot();
  screen::PushWindow(1, 1, 80, 25);
  Scribble({"", 25, 1, 1, 80, 25});
  const std::vector<Cell> scribbled = Snapshot();
  // The first of these has its columns reversed and the second its rows. Each takes a stack entry
  // without cells, whose pop leaves the screen alone, so the third pop reaches the whole-screen
  // window.
  screen::PushWindow(40, 10, 30, 12);
  screen::PushWindow(30, 12, 40, 10);
  screen::PopWindow();
  screen::PopWindow();
  EXPECT_TRUE(Snapshot() == scribbled);
  screen::PopWindow();
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_EQ(base::ErrorCode, 0);
}

TEST_F(WindowsTest, MemoryShortageReportsErrorAndLeavesTheStackAsItWas) {
  struct Case {
    std::size_t maxAvail;
    int x2, y2;
    std::uint16_t code;
    const char* msg;
  };
  // Two checks run in order. More than 15 bytes must be available for the record, then the cells
  // must take strictly less than what is available. A full screen is 80 * 2 * 25 = 4000 bytes, so
  // 4000 fails the second check and 4001 passes.
  const Case cases[] = {
      {15, 1, 1, 217, "Insufficient Memory [PushWindow]"},
      {16, 1, 1, 0, ""},  // one cell: 2 bytes, and the record's 15 fit
      {100, 80, 25, 217, "Insufficient Memory to Push Window [PushWindow]"},
      {4000, 80, 25, 217, "Insufficient Memory to Push Window [PushWindow]"},  // must be smaller than the block
      {4001, 80, 25, 0, ""},
  };
  FillPattern(7);
  screen::PushWindow(2, 2, 3, 3);
  // Kept to tell whether a push added an entry: after a failure the top must be this very record
  // again.
  screen::WindowSave* bottom = screen::WindowStackTop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxAvail);
    base::ErrorCode = 0;
    base::ErrorMsg.clear();
    platform::SetMaxAvail(c.maxAvail);
    screen::PushWindow(1, 1, static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2));
    EXPECT_EQ(base::ErrorCode, c.code);
    EXPECT_EQ(base::ErrorMsg, c.msg);
    if (c.code != 0) {
      EXPECT_EQ(screen::WindowStackTop(), bottom);
    } else {
      EXPECT_NE(screen::WindowStackTop(), bottom);
      screen::PopWindow();
    }
  }
  platform::SetMaxAvail(10);
  screen::WindowSave w;
  w.Keep = true;
  // A direct save makes only the check on the cells, which 4000 bytes against 10 fails. The buffer
  // and size are emptied before that check, so a failed save leaves nothing to restore.
  screen::SaveWindowArea(1, 1, 80, 25, w);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_TRUE(w.Buffer.empty());
  EXPECT_EQ(w.Size, 0u);
  // A failed push lets the caller draw; its pop restores the older window.
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  const std::vector<Cell> before = Snapshot();
  Scribble({"", 25, 2, 2, 3, 3});
  screen::PopWindow();
  EXPECT_TRUE(Snapshot() == before);
  // Clears the 217 left by the failed save, since a successful pop does not reset the code.
  base::ErrorCode = 0;
  screen::PopWindow();
  EXPECT_EQ(base::ErrorCode, 218);
}

TEST_F(WindowsTest, ScreenSaveCopiesTheFirst25RowsWhateverTheHeight) {
  platform::SetVideoRows(50);
  FillPattern(8);
  const std::vector<Cell> before = Snapshot();
  screen::ScreenSaveBuffer buf{};
  screen::SaveScreen(buf);
  Scribble({"", 50, 1, 1, 80, 50});
  screen::RestoreScreen(buf);
  const std::vector<Cell> after = Snapshot();
  for (std::size_t k = 0; k < after.size(); ++k) {
    // Cells 0 to 1999 are the 25 rows of 80 that the buffer holds. From row 26 on the scribble
    // must remain.
    ASSERT_EQ(after[k], k < 2000 ? before[k] : Cell{0x4E58}) << k;
  }
}

TEST_F(WindowsTest, ScreenRowsCountsTallModesOnly) {
  // The count is compared as rows minus one and must exceed 25. So 26 rows give 25 and are
  // reported as 25, while 27 rows give 26 and are the first height reported as it is.
  const int cases[][2] = {{25, 25}, {24, 25}, {10, 25}, {26, 25}, {27, 27}, {43, 43}, {50, 50}};
  for (const auto& c : cases) {
    platform::SetVideoRows(c[0]);
    EXPECT_EQ(screen::ScreenRows(), c[1]) << c[0] << " rows";
  }
}

TEST_F(WindowsTest, TheColourQuestionFollowsTheDisplay) {
  platform::SetMonoDisplay(false);
  EXPECT_EQ(screen::GetVideoMode(), 3);
  EXPECT_EQ(screen::VideoAdapter(), 0x0500);
  EXPECT_TRUE(screen::IsColorDisplay());
  platform::SetMonoDisplay(true);
  EXPECT_EQ(screen::GetVideoMode(), 7);
  EXPECT_EQ(screen::VideoAdapter(), 0x0501);
  EXPECT_FALSE(screen::IsColorDisplay());
}

TEST_F(WindowsTest, MonochromeMappingAndTheAttributeTable) {
  // Background bits are tested before the bright bit, so 0x1E becomes 0x70 although it is bright.
  // Without background, a bright attribute becomes 0x0F and the rest 0x07. The top bit is carried
  // over, as in 0x84 to 0x87.
  const int mono[][2] = {{0x1E, 0x70}, {0x0C, 0x0F}, {0x84, 0x87}, {0x07, 0x07}, {0x08, 0x0F}, {0x00, 0x07},
                         {0x70, 0x70}, {0xF0, 0xF0}, {0x8F, 0x8F}, {0x4F, 0x70}, {0x01, 0x07}};
  for (const auto& c : mono) EXPECT_EQ(screen::MapAttribute(static_cast<std::uint8_t>(c[0])), c[0]) << "mapping off";
  screen::MonoMap = true;
  for (const auto& c : mono) EXPECT_EQ(screen::MapAttribute(static_cast<std::uint8_t>(c[0])), c[1]) << c[0];
  std::uint8_t table[128];
  for (int k = 0; k < 128; ++k) table[k] = static_cast<std::uint8_t>(127 - k);
  screen::AttrTable = table;  // goes before the monochrome mapping
  EXPECT_EQ(screen::MapAttribute(0x1E), 127 - 0x1E);
  // The table has 128 entries, so the top bit is masked off for the lookup and put back
  // afterwards: 0x9E reads entry 0x1E, which is 97, and gives 0xE1.
  EXPECT_EQ(screen::MapAttribute(0x9E), 0x80 | (127 - 0x1E));
  EXPECT_EQ(screen::MapAttribute(0xFF), 0x80);
}

TEST_F(WindowsTest, HidingTheCursorTwiceStillBringsBackItsShape) {
  const struct {
    bool mono;
    // On a monochrome display only the colour start-up shape 0x0607 is exchanged, for 0x0C0D.
    // Another shape, such as 0x070D, comes back unchanged.
    std::uint16_t shape, restored;
  } cases[] = {{false, 0x0607, 0x0607}, {false, 0x0407, 0x0407}, {true, 0x0607, 0x0C0D}, {true, 0x070D, 0x070D}};
  for (const auto& c : cases) {
    platform::SetMonoDisplay(c.mono);
    platform::SetCursorShape(c.shape);
    screen::SaveAndHideCursor();
    EXPECT_EQ(platform::CursorShape(), 0x2020);
    // The second call finds the hidden shape 0x2020 and does not store it. Otherwise the restore
    // would leave the cursor hidden.
    screen::SaveAndHideCursor();
    screen::RestoreCursor();
    EXPECT_EQ(platform::CursorShape(), c.restored) << std::hex << c.shape;
  }
}

TEST_F(WindowsTest, AbsoluteCursorPositionAddsTheTextWindowsEdges) {
  platform::Window(11, 6, 40, 20);
  platform::GotoXY(3, 4);
  // Both positions are 1-based, so one is taken off: 3 + 11 - 1 = 13, and 4 + 6 - 1 = 9 for the
  // row.
  EXPECT_EQ(screen::WhereXAbs(), 13);
  EXPECT_EQ(screen::WhereYAbs(), 9);
  platform::ResetTextWindow();
}

void PreviousExit() {}

TEST_F(WindowsTest, TheModulesExitProcedureHandsTheChainOn) {
  // Set before ScreenKitInit, which remembers the current procedure and installs its own in front
  // of it.
  base::ExitProc = PreviousExit;
  screen::ScreenKitInit();
  ASSERT_NE(base::ExitProc, nullptr);
  EXPECT_NE(base::ExitProc, &PreviousExit);
  // The module's procedure puts the remembered one back and frees the library slots. It does not
  // call the next procedure itself, so going on along the chain is up to whoever runs it.
  base::ExitProc();
  EXPECT_EQ(base::ExitProc, &PreviousExit);
  base::ExitProc = nullptr;
}

TEST_F(WindowsTest, SetWindowErrorStoresCodeAndText) {
  screen::SetWindowError(217, "Insufficient Memory [PushWindow]");
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Insufficient Memory [PushWindow]");
}

}  // namespace

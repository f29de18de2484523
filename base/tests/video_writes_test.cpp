/*
 * Drives the direct video writers against a headless screen and reads the cells back through the
 * platform layer. Most checks aim at the edges: a run is treated as one line of cells, index (row
 * - 1) x 80 + (col - 1), and the parts before cell 0 or past the last cell must be dropped without
 * shifting the rest. The fixture resets the screen, the coordinate mode and the adapter values
 * before each test, and tests that change the row count rely on its teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cursor.h"
#include "base/direct_video.h"
#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/headless_screen.h"

namespace {

using platform::Cell;
using platform::MakeCell;

class VideoWrites : public ::testing::Test {
 protected:
  // DbaseCoords is global and one test leaves it set, so it is cleared here. The two set-up calls
  // come after the headless screen is started because they take their adapter values from the
  // display.
  void SetUp() override {
    StartHeadlessScreen();
    base::DbaseCoords = false;
    base::DirectVideoInit();
    base::SetUpFormsVideo();
  }
  // Some tests switch to 43 or 50 rows; without this the next user of the screen could inherit
  // that height.
  void TearDown() override { platform::SetVideoRows(25); }

  // Fills the screen with a known pattern: character 'a' + row, attribute 1Fh.
  static void FillPattern() {
    // The letter depends on the row alone: row 1 holds 'b' and row 25 holds 'z'. A cell that slips
    // to another row is therefore noticed, one that slips within its row is not.
    for (int row = 1; row <= platform::VideoRows(); ++row)
      for (int col = 1; col <= 80; ++col) platform::PutCell(col, row, MakeCell(static_cast<std::uint8_t>('a' + row % 26), 0x1F));
  }
  // Returns a copy, so later writes do not alter it and two snapshots can be compared as a whole.
  static std::vector<Cell> Snapshot() {
    return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  }
};

TEST_F(VideoWrites, MakeAttrPutsBackgroundInTheHighNibble) {
  // The last case shows the cut to 8 bits: 16 x 16 + 8 = 264 = 108h, which leaves 08h.
  struct Case { int fg, bg; std::uint8_t attr; } cases[] = {
      {14, 1, 0x1E}, {15, 12, 0xCF}, {7, 0, 0x07}, {0, 7, 0x70}, {15, 15, 0xFF}, {8, 16, 0x08},
  };
  for (const auto& c : cases) EXPECT_EQ(base::MakeAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
}

TEST_F(VideoWrites, DbaseXYTurnsRowColumnFromZeroIntoColumnRowFromOne) {
  struct Case { int row, col, x, y; } cases[] = {
      {0, 0, 1, 1},    // the dBASE origin
      {30, 5, 6, 25},  // a row below the screen is cut to the last row
      {4, 90, 80, 5},  // a column past the edge is cut to 80
      {4, 9, 10, 5},
      {-3, -7, 1, 1},  // a result below 1 becomes 1
  };
  for (const auto& c : cases) {
    // The pair goes in as (row, column) and comes out as (column, row). Row 30, column 5 becomes x
    // = 6 and y = 31, which is then cut to 25.
    int x = c.row, y = c.col;
    base::DbaseXY(x, y);
    EXPECT_EQ(x, c.x) << c.row << "," << c.col;
    EXPECT_EQ(y, c.y) << c.row << "," << c.col;
  }
  // The lower bound follows the buffer height: on 43 rows, row 42 becomes 43 and is not cut to 25.
  platform::SetVideoRows(43);
  int x = 42, y = 0;
  base::DbaseXY(x, y);
  EXPECT_EQ(y, 43);
}

TEST_F(VideoWrites, LastScreenRowIsTheBufferHeightButNeverBelow25) {
  EXPECT_EQ(base::LastScreenRow(), 25);
  platform::SetVideoRows(50);
  EXPECT_EQ(base::LastScreenRow(), 50);
  platform::SetVideoRows(43);
  EXPECT_EQ(base::LastScreenRow(), 43);
}

TEST_F(VideoWrites, VideoAddrIsTheByteOffsetOfTheCell) {
  EXPECT_EQ(base::VideoAddr(1, 1), 0);
  EXPECT_EQ(base::VideoAddr(2, 1), 160);
  // 24 x 160 + 79 x 2 = 3998, the last cell of a 25-row screen at two bytes a cell.
  EXPECT_EQ(base::VideoAddr(25, 80), 3998);
}

// Columns 78 to 80 take A to C, and D and E go on at column 1 of row 4. The cell after them still
// holds 0720h, a blank in attribute 07h.
TEST_F(VideoWrites, FastWriteRunsOnIntoTheNextRow) {
  base::FastWrite("ABCDE", 3, 78, 0x1E);
  EXPECT_EQ(platform::GetCell(78, 3), MakeCell('A', 0x1E));
  EXPECT_EQ(platform::GetCell(80, 3), MakeCell('C', 0x1E));
  EXPECT_EQ(platform::GetCell(1, 4), MakeCell('D', 0x1E));
  EXPECT_EQ(platform::GetCell(2, 4), MakeCell('E', 0x1E));
  EXPECT_EQ(platform::GetCell(3, 4), 0x0720);
}

TEST_F(VideoWrites, WritesAtTheLastCellStopAtTheBufferEnd) {
  FillPattern();
  std::vector<Cell> before = Snapshot();
  const std::string s255(255, 'Z');
  base::FastWrite(s255, 25, 80, 0x4F);  // one cell left
  std::vector<Cell> after = Snapshot();
  ASSERT_EQ(after.size(), 2000u);
  EXPECT_EQ(after[1999], MakeCell('Z', 0x4F));
  // The one cell that may differ is put back in the copy, so a single comparison covers the other
  // 1999.
  after[1999] = before[1999];
  EXPECT_EQ(after, before) << "nothing but the last cell changes";

  base::FastWrite(s255, 25, 1, 0x4F);  // 80 of 255 fit
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(platform::GetCell(col, 25), MakeCell('Z', 0x4F));
  EXPECT_EQ(platform::GetCell(80, 24), before[1919]);

  // From here three more writers overlap on the last cell, each changing its own part: FillAttr
  // keeps the Z, FastWriteText keeps attribute 70h, and MemToScreen replaces both.
  base::FillAttr(255, 25, 70, 0x70);
  EXPECT_EQ(platform::GetCell(80, 25), MakeCell('Z', 0x70));
  base::FastWriteText(s255, 25, 79);
  EXPECT_EQ(platform::GetCell(80, 25), MakeCell('Z', 0x70));
  std::vector<Cell> from(255, MakeCell('M', 0x02));
  base::MemToScreen(from.data(), 25, 75, from.size());
  EXPECT_EQ(platform::GetCell(80, 25), MakeCell('M', 0x02));
  EXPECT_EQ(Snapshot().size(), 2000u);
}

TEST_F(VideoWrites, WritesBeforeTheFirstCellAreSkipped) {
  FillPattern();
  // Column -4 is cell index -5, so '0' to '4' are dropped and '5' lands in the first cell. The
  // text is clipped, not moved to the start.
  base::FastWrite("0123456789", 1, -4, 0x0E);  // five cells before the start
  EXPECT_EQ(platform::GetCell(1, 1), MakeCell('5', 0x0E));
  EXPECT_EQ(platform::GetCell(5, 1), MakeCell('9', 0x0E));
  EXPECT_EQ(platform::CellChar(platform::GetCell(6, 1)), 'a' + 1);
  base::FastWrite("XY", 0, 80, 0x0E);  // row 0 column 80 is just before row 1
  EXPECT_EQ(platform::GetCell(1, 1), MakeCell('Y', 0x0E));
  base::FastWrite("XY", 30, 1, 0x0E);  // wholly below the screen
  // Row -3 starts 320 cells before the buffer, so a run of 10 never reaches it. Row 26 in the next
  // call starts at index 2000, one past the last cell.
  base::FillAttr(10, -3, 1, 0x0E);
  base::FastWriteText("abc", 26, 1);
}

TEST_F(VideoWrites, FillAttrAndFastWriteTextChangeOnlyTheirHalfOfTheCell) {
  base::FastWrite("HELLO", 2, 10, 0x1E);
  // Columns 11 to 13 are recoloured, leaving H and O in 1Eh. The later text write must keep this
  // mix, which is why column 12 is read again.
  base::FillAttr(3, 2, 11, 0x4F);
  EXPECT_EQ(platform::GetCell(10, 2), MakeCell('H', 0x1E));
  EXPECT_EQ(platform::GetCell(11, 2), MakeCell('E', 0x4F));
  EXPECT_EQ(platform::GetCell(13, 2), MakeCell('L', 0x4F));
  EXPECT_EQ(platform::GetCell(14, 2), MakeCell('O', 0x1E));
  base::FastWriteText("jelly", 2, 10);
  EXPECT_EQ(platform::GetCell(10, 2), MakeCell('j', 0x1E));
  EXPECT_EQ(platform::GetCell(12, 2), MakeCell('l', 0x4F));
}

TEST_F(VideoWrites, ScreenToMemReadsBlanksOutsideAndMemToScreenPutsBack) {
  FillPattern();
  std::vector<Cell> buf(100, 0);
  // 40 of the 100 cells lie on the screen; the other 60 come back as blanks.
  base::ScreenToMem(25, 41, buf.data(), buf.size());
  EXPECT_EQ(buf[0], platform::GetCell(41, 25));
  EXPECT_EQ(buf[39], platform::GetCell(80, 25));
  EXPECT_EQ(buf[40], 0x0720);
  EXPECT_EQ(buf[99], 0x0720);
  std::vector<Cell> before = Snapshot();
  // Spoils the saved cells first, so the equality below proves that they were written back. The 60
  // surplus blanks fall past the buffer's end.
  base::FastWrite(std::string(40, '#'), 25, 41, 0x70);
  base::MemToScreen(buf.data(), 25, 41, buf.size());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(VideoWrites, PaintAttrIsWindowRelativeAndReadsDbaseCoordinates) {
  platform::Window(11, 6, 40, 20);
  // The window starts at column 11, row 6, so x = 2 gives 11 + 2 - 1 = 12 and y = 3 gives 6 + 3 -
  // 1 = 8.
  base::PaintAttr(2, 3, 4, 8, 0);  // absolute column 12, row 8
  EXPECT_EQ(platform::CellAttr(platform::GetCell(11, 8)), 0x07);
  EXPECT_EQ(platform::CellAttr(platform::GetCell(12, 8)), 0x08);
  EXPECT_EQ(platform::CellAttr(platform::GetCell(15, 8)), 0x08);
  EXPECT_EQ(platform::CellAttr(platform::GetCell(16, 8)), 0x07);
  base::DbaseCoords = true;
  // With DbaseCoords set the first argument is the row. The pair (0, 0) turns into (1, 1) before
  // the window's edges are added.
  base::PaintAttr(0, 0, 1, 15, 1);  // dBASE row 0, column 0: the window's corner
  EXPECT_EQ(platform::CellAttr(platform::GetCell(11, 6)), 0x1F);
  EXPECT_EQ(base::WinRow(1), 6);
  EXPECT_EQ(base::WinCol(1), 11);
}

TEST_F(VideoWrites, FastWriteStrCutsTo80AndStopsAtTheBufferEnd) {
  FillPattern();
  const std::string s255(255, 'Q');
  // This writer takes column, row and two colours before the text, whereas FastWrite takes the
  // text, then row, column and a finished attribute. Swapping the two orders still compiles.
  base::FastWriteStr(1, 3, 14, 1, s255);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(platform::GetCell(col, 3), MakeCell('Q', 0x1E));
  EXPECT_EQ(platform::CellChar(platform::GetCell(1, 4)), 'a' + 4);
  base::FastWriteStr(41, 4, 14, 1, s255);  // 80 characters: 40 here, 40 on row 5
  EXPECT_EQ(platform::GetCell(40, 5), MakeCell('Q', 0x1E));
  EXPECT_EQ(platform::CellChar(platform::GetCell(41, 5)), 'a' + 5);
  base::FastWriteStr(71, 25, 14, 1, s255);
  EXPECT_EQ(platform::GetCell(80, 25), MakeCell('Q', 0x1E));
  EXPECT_EQ(platform::VideoCellCount(), 2000u);
}

TEST_F(VideoWrites, DirectVideoOnAVirtualPageStaysInsideThePage) {
  std::vector<Cell> page(160, 0x0720);  // a two-row page
  std::vector<Cell> guard = {0xAAAA};
  base::UseVirtualPage(page.data(), page.size());
  EXPECT_FALSE(base::OnRealScreen());
  // Column 75 of row 2 is index 154, so six of the ten digits fit and '5' takes the last cell,
  // 159.
  base::FastWriteStr(75, 2, 7, 0, "0123456789");
  EXPECT_EQ(page[159], MakeCell('5', 0x07));
  std::vector<Cell> buf(10, 0);
  // Starts at index 157: the digits 3, 4 and 5 are read, then blanks from buf[3] on.
  base::CopyFromVideo(78, 2, buf.size(), buf.data());
  EXPECT_EQ(buf[0], MakeCell('3', 0x07));
  EXPECT_EQ(buf[3], 0x0720);
  base::CopyToVideo(1, 3, buf.size(), buf.data());  // wholly past the page
  // Starts at index -2, so buf[2], the '5', lands in page[0] and the blank buf[3] in page[1].
  base::CopyToVideo(-1, 1, buf.size(), buf.data());  // two cells before the start
  EXPECT_EQ(page[0], MakeCell('5', 0x07)) << "cells before the page's start are skipped";
  EXPECT_EQ(page[1], 0x0720);
  EXPECT_EQ(platform::GetCell(75, 2), 0x0720) << "the real screen is untouched";
  // The writers reach the page through the pointer given above, so they must be turned back before
  // the local vector goes away.
  base::UseRealScreen();
  EXPECT_TRUE(base::OnRealScreen());
}

TEST_F(VideoWrites, AdapterAnswersFollowTheDisplay) {
  EXPECT_EQ(base::VideoSeg, base::kColourSegment);
  EXPECT_EQ(base::FastVideoSeg, base::kColourSegment);
  EXPECT_FALSE(base::SnowWait);
  EXPECT_FALSE(base::FastSnowWait);
  EXPECT_FALSE(base::ShadowActive);
  EXPECT_EQ(base::VideoMode(), 3);
  // The new display type shows in the segments after both set-up calls have run again.
  platform::SetMonoDisplay(true);
  base::DirectVideoInit();
  base::SetUpFormsVideo();
  EXPECT_EQ(base::VideoSeg, base::kMonoSegment);
  EXPECT_EQ(base::FastVideoSeg, base::kMonoSegment);
  EXPECT_EQ(base::BiosVideoMode(), 7);
  EXPECT_EQ(base::OverwriteCursor, 0x0C0D);
  EXPECT_EQ(base::InsertCursor, 0x070D);
  // The teardown resets the row count alone, so the display type has to be put back here.
  platform::SetMonoDisplay(false);
}

}  // namespace

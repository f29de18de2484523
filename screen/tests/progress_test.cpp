// The progress window over real tables on a headless screen: its frame, the
// scale chosen by width, the bar's growth step by step in half-cell and
// full-cell mode, the counting per alias and per change of record number, the
// halved counting of an index build, and the screen put back at the end.
#include "screen/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/hooks.h"
#include "base/shared_settings.h"
#include "engine/index_build.h"
#include "engine/tests/table_test_util.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/windows.h"
#include "tests/support/headless_screen.h"

namespace {

using platform::Cell;

std::vector<Cell> Snapshot() {
  return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
}

// One column on moves the letter by 3 and one row down by 1, so a put-back shifted by one cell
// cannot pass for the old screen. The fill follows VideoRows, so a new row count must be set
// before it.
void FillBackground() {
  for (int row = 1; row <= platform::VideoRows(); ++row)
    for (int col = 1; col <= 80; ++col)
      platform::PutCell(col, row, platform::MakeCell(static_cast<std::uint8_t>('a' + (col * 3 + row) % 26), 0x07));
}

// Characters of a row from col1 to col2, F9h shown as '.', DBh as '#', DDh as '|'.
std::string RowText(int row, int col1, int col2) {
  std::string s;
  for (int col = col1; col <= col2; ++col) {
    // The low byte of a cell is its character; the attribute above it is left out here and checked
    // apart with GetCell shifted right by 8.
    const auto ch = static_cast<std::uint8_t>(platform::GetCell(col, row) & 0xFF);
    s += ch == 0xF9 ? '.' : ch == 0xDB ? '#' : ch == 0xDD ? '|' : static_cast<char>(ch);
  }
  return s;
}

// A recognisable non-null value for the slot: finding it still there shows that StartProgress
// installed nothing.
void NoProgressHook() {}

class ProgressTest : public table_test::EngineTest {
 protected:
  // These settings are globals that outlive a test. The common start is a one-row window with
  // inner columns 11 to 69, half-cell fill and no scale.
  void SetUp() override {
    EngineTest::SetUp();
    StartHeadlessScreen();
    FillBackground();
    base::DbaseCoords = false;
    base::SayColor = 0x07;
    screen::ScaleAlways = false;
    screen::ProgressFill = 0xDD;
    screen::SetProgressWindow(10, 12, 70, 14, 1, "");
    screen::SetProgressColors(7, 0, 7, 0);
    base::ProgressHook = nullptr;
    engine::IndexBuildInProgress = false;
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
  }
  // EndProgress comes first, while the table and the row count the window was drawn with are still
  // in place. It also takes down a window left by a test that an ASSERT ended early.
  void TearDown() override {
    screen::EndProgress();
    engine::IndexBuildInProgress = false;
    base::ProgressHook = nullptr;
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    platform::SetVideoRows(25);
    EngineTest::TearDown();
  }
  void MakeTable(const std::string& name, int count) {
    std::vector<Row> rows;
    for (int k = 1; k <= count; ++k) rows.push_back({false, "r" + std::to_string(k), 1.0 * k, k});
    MakeSmall(name, rows);
  }
  // Moves to record n and lets the read-progress slot see it there.
  static void StepTo(std::int32_t n) {
    // The slot runs before the read, so during GO it still sees the record being left; the direct
    // call below is what makes record n count. The ASSERT leaves only StepTo, not the calling
    // test, but keeps a null slot from being called.
    engine::GO(n);
    ASSERT_NE(base::ProgressHook, nullptr);
    base::ProgressHook();
  }
};

// The bar in half-cell mode after k half cells: (k - 1) div 2 + 1 full
// blocks and a half block when k is even, cut to the bar's width.
std::string HalfCellBar(int k, int width) {
  std::string s;
  // Half cells 1, 2, 3 and 4 give #, #|, ## and ##|, so an odd count already ends in a full block.
  // Zero gives an empty bar.
  if (k > 0) s = std::string(static_cast<std::size_t>((k - 1) / 2 + 1), '#') + (k % 2 == 0 ? "|" : "");
  // At k = 104 and width 52 there are 103 / 2 + 1 = 52 full blocks, and the half block would be
  // cell 53; the cut drops it.
  if (s.size() > static_cast<std::size_t>(width)) s.resize(static_cast<std::size_t>(width));
  return s;
}

// The inner width of 59 takes the 53-character scale, centred on columns 14 to 66, and the bar has
// the 52 cells from 14 to 65, or 104 half cells. The window asked for has a single inner row, so
// its bottom moves from 16 to 17 to fit the scale under the bar.
TEST_F(ProgressTest, TheReportsScaledWindowStandsWhereItsGeometrySays) {
  MakeTable("walk.dbf", 101);
  Open("walk.dbf");
  screen::SetProgressWindow(10, 14, 70, 16, 2, "WITHSCALE");
  EXPECT_NE(screen::WithScale, 0);
  screen::StartProgress();
  // The double frame keeps the width it was drawn with; Y2 became 17.
  EXPECT_EQ(RowText(14, 10, 70), "\xC9" + std::string(59, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(17, 10, 70), "\xC8" + std::string(59, '\xCD') + "\xBC");
  for (int row = 15; row <= 16; ++row) {
    EXPECT_EQ(RowText(row, 10, 10), "\xBA");
    EXPECT_EQ(RowText(row, 70, 70), "\xBA");
  }
  EXPECT_EQ(RowText(16, 14, 66), "0....10...20...30...40...50...60...70...80...90..100%");
  EXPECT_EQ(RowText(15, 11, 69), std::string(59, ' '));
  // Step D draws k = Round((D - 1) x 104 / 100) half cells from column 14.
  for (int d = 2; d <= 100; ++d) {
    StepTo(d);
    // 101 records make 100 steps. Step 2 gives (208 + 100) / 200 = 1 half cell, step 3 gives 516 /
    // 200 = 2, and step 100 gives 20692 / 200 = 103, which already fills all 52 cells.
    const int k = static_cast<int>((static_cast<long>(d - 1) * 104 * 2 + 100) / 200);  // halves up
    const std::string bar = HalfCellBar(k, 52);
    ASSERT_EQ(RowText(15, 14, 13 + static_cast<int>(bar.size())), bar) << "step " << d;
    ASSERT_EQ(RowText(15, 14 + static_cast<int>(bar.size()), 69), std::string(56 - bar.size(), ' ')) << d;
  }
}

TEST_F(ProgressTest, TheFirstStepAlreadyShowsAFullBlock) {
  MakeTable("walk.dbf", 101);
  Open("walk.dbf");
  screen::SetProgressWindow(10, 14, 70, 16, 2, "WITHSCALE");
  screen::StartProgress();
  StepTo(2);
  EXPECT_EQ(RowText(15, 14, 16), "#  ");
  EXPECT_EQ(platform::GetCell(14, 15) >> 8, 0x07);  // BarFg on FrameBg
}

// Here the engine's own reads drive the bar, without StepTo. The slot sees the record being left,
// so the bar trails by one: at n = 3 it stands at step 2, and at the last record, n = 101, at step
// 100.
TEST_F(ProgressTest, ATableWalkCountsOneRecordBehindAndTheWindowGoesAway) {
  MakeTable("walk.dbf", 101);
  Open("walk.dbf");
  const std::vector<Cell> before = Snapshot();
  screen::SetProgressWindow(10, 14, 70, 16, 2, "WITHSCALE");
  screen::StartProgress();
  engine::GoTop();
  int n = 1;
  while (!engine::dEOF()) {
    // The slot runs before each read, so it sees the record before.
    const int d = n <= 2 ? 1 : n - 1;
    const int k = static_cast<int>((static_cast<long>(d - 1) * 104 * 2 + 100) / 200);
    ASSERT_EQ(RowText(15, 14, 65).substr(0, HalfCellBar(k, 52).size()), HalfCellBar(k, 52)) << "record " << n;
    engine::SKIP(1);
    ++n;
  }
  EXPECT_EQ(n, 102);
  screen::EndProgress();
  EXPECT_EQ(base::ProgressHook, nullptr);
  EXPECT_TRUE(Snapshot() == before);
}

struct ScaleCase {
  int width;  // the inner width W
  const char* scale;
};

// Each scale is listed with the narrowest and the widest inner width that takes it. The narrowest
// is the length of its own text, 11 for the first, and the widest is one less than the length of
// the next. An inner width of 78 is the most a frame on 80 columns leaves.
const ScaleCase kScales[] = {
    {10, nullptr},
    {11, "0..50..100%"},
    {14, "0..50..100%"},
    {15, "0.25.50.75.100%"},
    {18, "0.25.50.75.100%"},
    {19, "0..25..50..75..100%"},
    {22, "0..25..50..75..100%"},
    {23, "0..20..40..60..80..100%"},
    {32, "0..20..40..60..80..100%"},
    {33, "0.10.20.30.40.50.60.70.80.90.100%"},
    {42, "0.10.20.30.40.50.60.70.80.90.100%"},
    {43, "0...10..20..30..40..50..60..70..80..90.100%"},
    {52, "0...10..20..30..40..50..60..70..80..90.100%"},
    {53, "0....10...20...30...40...50...60...70...80...90..100%"},
    {62, "0....10...20...30...40...50...60...70...80...90..100%"},
    {63, "0.....10....20....30....40....50....60....70....80....90...100%"},
    {72, "0.....10....20....30....40....50....60....70....80....90...100%"},
    {73, "0......10.....20.....30.....40.....50.....60.....70.....80.....90....100%"},
    {78, "0......10.....20.....30.....40.....50.....60.....70.....80.....90....100%"},
};

TEST_F(ProgressTest, TheScaleIsChosenByTheInnerWidthAndCentredInTheFrame) {
  MakeTable("two.dbf", 2);
  Open("two.dbf");
  screen::ScaleAlways = true;
  for (const ScaleCase& c : kScales) {
    SCOPED_TRACE(c.width);
    FillBackground();
    const std::vector<Cell> before = Snapshot();
    const int x1 = 1 + (78 - c.width) / 2, x2 = x1 + c.width + 1;
    screen::SetProgressWindow(static_cast<std::uint8_t>(x1), 5, static_cast<std::uint8_t>(x2), 10, 1, "");
    // The round before ended on record 2. Going back to 1 makes StepTo(2) a change of record
    // number again; otherwise the step would not count.
    engine::GO(1);
    screen::StartProgress();
    if (c.scale == nullptr) {
      // No scale: the bar row runs the whole inner width; the last inner row
      // is still kept for the scale the window asked for.
      EXPECT_EQ(RowText(9, x1 + 1, x2 - 1), std::string(static_cast<std::size_t>(c.width), ' '));
    } else {
      const int len = static_cast<int>(std::string(c.scale).size());
      // An odd blank column falls to the right. For W = 14 the frame spans 33 to 48, so left = 33
      // + (15 - 10 - 2) / 2 = 34: the scale takes 35 to 45, with one blank before it and two
      // after.
      const int left = x1 + (x2 - x1 - (len - 1) - 2) / 2;  // the narrowed left column
      EXPECT_EQ(RowText(9, left + 1, left + len), c.scale);
      EXPECT_EQ(RowText(9, x1 + 1, left), std::string(static_cast<std::size_t>(left - x1), ' '));
    }
    // The last step fills the bar's rows 6 to 8, not the scale row.
    StepTo(2);
    const int barLeft = c.scale ? x1 + (x2 - x1 - (static_cast<int>(std::string(c.scale).size()) - 1) - 2) / 2 + 1
                                : x1 + 1;
    for (int row = 6; row <= 8; ++row) EXPECT_EQ(RowText(row, barLeft, barLeft), "#") << row;
    EXPECT_NE(RowText(9, barLeft, barLeft), "#");
    screen::EndProgress();
    EXPECT_TRUE(Snapshot() == before);
  }
}

// A fill other than DDh is drawn as it stands, in whole cells and over both inner rows. The title
// leaves 59 - 7 = 52 frame cells, 26 on each side.
TEST_F(ProgressTest, FullCellModeGrowsFromTheCurrentPosition) {
  MakeTable("walk.dbf", 11);
  Open("walk.dbf");
  screen::ProgressFill = 0xB2;
  screen::SetProgressColors(15, 1, 14, 4);
  screen::SetProgressWindow(10, 12, 70, 15, 1, "Working");
  screen::StartProgress();
  EXPECT_EQ(RowText(12, 10, 70), "\xDA" + std::string(26, '\xC4') + "Working" + std::string(26, '\xC4') + "\xBF");
  EXPECT_EQ(platform::GetCell(10, 12) >> 8, 0x1F);
  // W = 59 cells from column 11; step D reaches Round((D - 1) x 59 / 10).
  for (int d = 2; d <= 11; ++d) {
    StepTo(d);
    // A half rounds up: step 6 is 5 x 59 / 10 = 29.5, computed as (590 + 10) / 20 = 30. Step 11
    // gives 1190 / 20 = 59, the full width.
    const int k = static_cast<int>((static_cast<long>(d - 1) * 59 * 2 + 10) / 20);
    const int filled = k;
    for (int row = 13; row <= 14; ++row) {
      EXPECT_EQ(RowText(row, 11, 10 + filled), std::string(static_cast<std::size_t>(filled), '\xB2')) << d;
      EXPECT_EQ(RowText(row, 11 + filled, 69), std::string(static_cast<std::size_t>(59 - filled), ' ')) << d;
    }
  }
  EXPECT_EQ(platform::GetCell(11, 13) >> 8, 0x4E);  // BarFg on BarBg
}

// Growth depends on where the last draw stopped, not just on the step. Here the small steps stop
// at column 68, so column 69 stays blank. With 11 records the last step starts farther back, at
// cell 53, and does reach the edge.
TEST_F(ProgressTest, ABarThatReachedTheLastInnerColumnGrowsNoMore) {
  MakeTable("walk.dbf", 101);
  Open("walk.dbf");
  screen::ProgressFill = '*';
  screen::StartProgress();
  for (int n = 2; n <= 100; ++n) StepTo(n);  // D = 100: Round(99 x 59 / 100) = 58, columns 11 to 68
  EXPECT_EQ(RowText(13, 11, 69), std::string(58, '*') + " ");
  StepTo(101);  // D = 101, but the position stands at column 69: nothing more is drawn
  EXPECT_EQ(RowText(13, 11, 69), std::string(58, '*') + " ");
}

TEST_F(ProgressTest, OnlyAChangedRecordNumberOfTheWatchedAliasCounts) {
  MakeTable("main.dbf", 11);
  MakeTable("other.dbf", 11);
  base::CurrentArea = 2;
  Open("other.dbf");
  base::CurrentArea = 1;
  Open("main.dbf");
  screen::ProgressFill = '*';
  screen::SetProgressWindow(10, 12, 70, 14, 1, "");
  screen::StartProgress();
  auto bar = [] { return RowText(13, 11, 69).find_first_not_of('*'); };
  StepTo(2);  // D = 2: Round(1 x 59 / 10) = 6
  EXPECT_EQ(bar(), 6u);
  base::ProgressHook();  // the same record again
  engine::GO(2);
  base::ProgressHook();
  EXPECT_EQ(bar(), 6u);
  base::CurrentArea = 2;  // another table's reads
  // These numbers change each time but belong to another alias. They must also leave the
  // remembered number of main.dbf alone, because its bar goes on from there.
  for (int n = 3; n <= 9; ++n) StepTo(n);
  base::CurrentArea = 1;
  EXPECT_EQ(bar(), 6u);
  // Going from record 2 to 5 is one change and so one step, not three.
  StepTo(5);  // D = 3: Round(2 x 59 / 10) = 12
  EXPECT_EQ(bar(), 12u);
}

// The table does not move between these calls; the calls alone advance the bar. Calls 1 and 2
// share a step, as do 3 and 4, and call 5 opens the next: (3 x 118 + 10) / 20 = 18 cells.
TEST_F(ProgressTest, AnIndexBuildCountsEverySecondCallWhateverTheRecord) {
  MakeTable("main.dbf", 11);
  Open("main.dbf");
  screen::ProgressFill = '*';
  screen::StartProgress();
  engine::IndexBuildInProgress = true;
  const int want[] = {6, 6, 12, 12, 18};  // D = 2, 2, 3, 3, 4
  for (int call = 0; call < 5; ++call) {
    base::ProgressHook();
    EXPECT_EQ(RowText(13, 11, 69).find_first_not_of('*'), static_cast<std::size_t>(want[call])) << call;
  }
}

// A step divides by the record count less one, which is 0 for a single record, so such a table
// gets no window. In both cases the slot and the screen must stay as they were.
TEST_F(ProgressTest, NoWindowForATinyTableOrAnEmptyArea) {
  MakeTable("one.dbf", 1);
  const std::vector<Cell> before = Snapshot();
  base::ProgressHook = NoProgressHook;
  screen::StartProgress();  // no table in the area
  EXPECT_EQ(base::ProgressHook, &NoProgressHook);
  Open("one.dbf");
  screen::StartProgress();
  EXPECT_EQ(base::ProgressHook, &NoProgressHook);
  EXPECT_TRUE(Snapshot() == before);
  base::ProgressHook = nullptr;
}

TEST_F(ProgressTest, SetProgressWindowArguments) {
  MakeTable("two.dbf", 2);
  Open("two.dbf");
  // The order matters: the last case passes 254 first and takes over the rectangle of the case
  // before. In dBASE mode 2, 4, 5, 39 are row, column, row, column, so x1 = 4 + 1 = 5 and y1 = 2 +
  // 1 = 3. The scaled cases already have two inner rows, so their bottom stays at 6.
  const struct {
    const char* name;
    bool dbase;
    int x1, y1, x2, y2;
    const char* title;
    int fx1, fy1, fx2, fy2;  // the frame drawn
    const char* shownTitle;
    bool scale;
  } cases[] = {
      {"plain", false, 5, 3, 40, 6, "Copying", 5, 3, 40, 6, "Copying", false},
      {"dBASE row, column from 0", true, 2, 4, 5, 39, "", 5, 3, 40, 6, "", false},
      {"the keyword leaves the rest of the title", false, 5, 3, 40, 6, "Posting withscale", 5, 3, 40, 6, "Posting ",
       true},
      {"a title of blanks and the keyword is none", false, 5, 3, 40, 6, "  WITHSCALE ", 5, 3, 40, 6, "", true},
      {"254 keeps the rectangle", false, 254, 1, 1, 1, "Kept", 5, 3, 40, 6, "Kept", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillBackground();
    base::DbaseCoords = c.dbase;
    screen::SetProgressWindow(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1),
                              static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2), 1, c.title);
    EXPECT_EQ(screen::WithScale != 0, c.scale);
    screen::StartProgress();
    EXPECT_EQ(base::DbaseCoords, c.dbase);
    base::DbaseCoords = false;
    EXPECT_EQ(RowText(c.fy1, c.fx1, c.fx1), "\xDA");
    EXPECT_EQ(RowText(c.fy1, c.fx2, c.fx2), "\xBF");
    EXPECT_EQ(RowText(c.fy2, c.fx1, c.fx1), "\xC0");
    const std::string top = RowText(c.fy1, c.fx1 + 1, c.fx2 - 1);
    const std::string title = c.shownTitle;
    if (title.empty()) {
      EXPECT_EQ(top, std::string(static_cast<std::size_t>(c.fx2 - c.fx1 - 1), '\xC4'));
    } else {
      EXPECT_NE(top.find(title), std::string::npos) << top;
    }
    screen::EndProgress();
  }
  screen::SetProgressWindow(10, 12, 70, 14, 1, std::string(100, 't'));
  screen::StartProgress();
  EXPECT_EQ(RowText(12, 11, 69), std::string(59, 't'));  // the title is kept to 80, shown to the frame
}

TEST_F(ProgressTest, DrawingLeavesCursorWindowColoursAndCoordinateModeAsTheyWere) {
  MakeTable("walk.dbf", 11);
  Open("walk.dbf");
  platform::Window(5, 3, 60, 20);
  platform::GotoXY(4, 7);
  platform::SetCursorShape(0x0607);
  platform::SetTextAttr(0x1E);
  base::SayColor = 0x2F;
  screen::StartProgress();
  for (int n = 2; n <= 11; ++n) {
    // The mode alternates from step to step, so each call has to put back what it found; restoring
    // the mode seen by StartProgress would fail on the even records.
    base::DbaseCoords = n % 2 == 0;
    StepTo(n);
    EXPECT_EQ(base::DbaseCoords, n % 2 == 0);
    EXPECT_EQ(platform::WindowLeft(), 5);
    EXPECT_EQ(platform::WindowBottom(), 20);
    EXPECT_EQ(platform::WhereX(), 4);
    EXPECT_EQ(platform::WhereY(), 7);
    EXPECT_EQ(platform::CursorShape(), 0x0607);
    EXPECT_EQ(platform::TextAttr(), 0x1E);
    EXPECT_EQ(base::SayColor, 0x2F);
  }
  base::DbaseCoords = false;
  platform::ResetTextWindow();
}

// There is one set of saved cells. The second start replaces it, so EndProgress takes away the
// second window alone and the first stays on the screen, on rows 3 to 6.
TEST_F(ProgressTest, ASecondStartDropsTheFirstWindowsCells) {
  MakeTable("walk.dbf", 11);
  Open("walk.dbf");
  const std::vector<Cell> before = Snapshot();
  screen::SetProgressWindow(5, 3, 40, 6, 1, "");
  screen::StartProgress();
  const std::vector<Cell> withFirst = Snapshot();
  screen::SetProgressWindow(30, 10, 75, 13, 2, "");
  screen::StartProgress();
  screen::EndProgress();
  EXPECT_TRUE(Snapshot() == withFirst);
  EXPECT_FALSE(Snapshot() == before);
  screen::EndProgress();  // nothing left to put back
  EXPECT_TRUE(Snapshot() == withFirst);
}

TEST_F(ProgressTest, WindowsAtTheScreenEdgesPutBackExactlyWhatWasThere) {
  MakeTable("walk.dbf", 11);
  Open("walk.dbf");
  // The frames touch the edges of screens of 25, 43 and 50 rows. The last one has no inner row and
  // stands on the bottom line, so its scale has no room to grow downwards.
  const struct {
    int rows, x1, y1, x2, y2;
    bool scale;
  } cases[] = {{25, 1, 1, 80, 3, false}, {25, 1, 22, 80, 25, true}, {25, 70, 23, 80, 25, false},
               {43, 1, 40, 80, 43, true}, {50, 60, 47, 80, 50, true}, {25, 1, 24, 80, 25, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y1);
    platform::SetVideoRows(c.rows);
    FillBackground();
    const std::vector<Cell> before = Snapshot();
    screen::SetProgressWindow(static_cast<std::uint8_t>(c.x1), static_cast<std::uint8_t>(c.y1),
                              static_cast<std::uint8_t>(c.x2), static_cast<std::uint8_t>(c.y2), 0x81,
                              c.scale ? "WITHSCALE" : "");
    screen::StartProgress();
    for (int n = 2; n <= 11; ++n) StepTo(n);
    screen::EndProgress();
    EXPECT_TRUE(Snapshot() == before);
  }
}

TEST_F(ProgressTest, MemoryShortageStillDrawsAndEndProgressHasNothingToPutBack) {
  MakeTable("walk.dbf", 11);
  Open("walk.dbf");
  // The window covers 61 x 3 = 183 cells, too many to save with 100 available. The push fails, yet
  // the frame is drawn and the slot set, so StepTo still works and EndProgress only has to empty
  // the slot.
  platform::SetMaxAvail(100);
  screen::StartProgress();
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Insufficient Memory to Push Window [PushWindow]");
  base::ErrorCode = 0;
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  StepTo(2);
  const std::vector<Cell> drawn = Snapshot();
  screen::EndProgress();
  EXPECT_TRUE(Snapshot() == drawn);
  EXPECT_EQ(base::ProgressHook, nullptr);
}

}  // namespace

/*
 * Draws boxes on a headless 80 by 25 screen and reads the video cells back to check frames,
 * shadows, titles, clearing and clipping. The fixture first fills the screen with '.' in 1Fh,
 * while boxes are drawn in 4Eh and shadows carry 08h, so a cell's attribute tells which of the
 * three it belongs to. The drawing settings are globals in base that the tests change freely. A
 * test that draws several unrelated boxes calls SetUp again between them, because marks of the
 * last box would otherwise be counted with the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/boxes.h"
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

constexpr std::uint8_t kBack = 0x1F;  // attribute of the pattern behind the boxes

class Boxes : public ::testing::Test {
 protected:
  // Also called in the middle of tests, with no TearDown before it, so it has to set again the
  // switches that tests change (DbaseCoords, BoxClearOn, ExplodeMode) as well as the background. A
  // delay of 0 keeps the zoom tests from waiting.
  void SetUp() override {
    StartHeadlessScreen();
    base::DbaseCoords = false;
    base::SayColor = 0x4E;
    base::BoxClearOn = true;
    base::ExplodeMode = 2;
    base::ExplodeDelay = 0;
    base::SetUpFormsVideo();
    FillScreen(MakeCell('.', kBack));
  }
  void TearDown() override {
    base::SayColor = 0x07;
    base::DbaseCoords = false;
    base::ExplodeDelay = 20;
  }
  static std::uint8_t Ch(int col, int row) { return platform::CellChar(platform::GetCell(col, row)); }
  static std::uint8_t At(int col, int row) { return platform::CellAttr(platform::GetCell(col, row)); }
  // The cells that carry the shadow attribute, as (col, row) pairs.
  static std::vector<std::pair<int, int>> ShadowCells() {
    // Goes row by row and left to right, so a list compared with the result must be in that order.
    // Cells are picked by attribute alone, whatever character they hold.
    std::vector<std::pair<int, int>> out;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        if (At(col, row) == 0x08) out.emplace_back(col, row);
    return out;
  }
  // A copy, so it can still be compared after SetUp has wiped the screen.
  static std::vector<Cell> Snapshot() {
    return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  }
};

TEST_F(Boxes, EachStyleDrawsItsFrameCharacters) {
  const std::uint8_t expected[5][7] = {
      {0xDA, 0xC4, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9}, {0xC9, 0xCD, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
      {0xDB, 0xDC, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB}, {0xD6, 0xC4, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
      {0xD5, 0xCD, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
  };
  // The five boxes share one rectangle and have no shadow, so each simply covers the one before
  // and column 31 stays background.
  for (int style = 1; style <= 5; ++style) {
    const std::uint8_t* f = expected[style - 1];
    base::DrawBox(10, 5, 30, 10, static_cast<std::uint8_t>(style), "");
    EXPECT_EQ(Ch(10, 5), f[base::kTopLeft]) << style;
    EXPECT_EQ(Ch(20, 5), f[base::kTopEdge]) << style;
    EXPECT_EQ(Ch(30, 5), f[base::kTopRight]) << style;
    EXPECT_EQ(Ch(10, 7), f[base::kSides]) << style;
    EXPECT_EQ(Ch(30, 9), f[base::kSides]) << style;
    EXPECT_EQ(Ch(10, 10), f[base::kBottomLeft]) << style;
    EXPECT_EQ(Ch(20, 10), f[base::kBottomEdge]) << style;
    EXPECT_EQ(Ch(30, 10), f[base::kBottomRight]) << style;
    EXPECT_EQ(At(20, 5), 0x4E);
    EXPECT_EQ(platform::GetCell(20, 7), MakeCell(' ', 0x4E)) << "the inside is cleared in SayColor";
    EXPECT_EQ(platform::GetCell(31, 5), MakeCell('.', kBack));
  }
}

TEST_F(Boxes, ShadowIsTwoColumnsRightAndOneRowBelow) {
  // 129 is 80h + 1: the high bit asks for the shadow, the rest is the style.
  base::DrawBox(10, 5, 30, 10, 129, "");
  EXPECT_EQ(Ch(10, 5), 0xDA);
  std::vector<std::pair<int, int>> want;
  for (int row = 6; row <= 11; ++row) {
    want.emplace_back(31, row);
    want.emplace_back(32, row);
  }
  for (int col = 12; col <= 30; ++col) want.emplace_back(col, 11);  // 21 cells with 31, 32
  // The loops above add columns 31 and 32 of row 11 before columns 12 to 30; sorting by row, then
  // column, gives the order of ShadowCells.
  std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
  EXPECT_EQ(ShadowCells(), want);
  EXPECT_EQ(Ch(31, 6), '.') << "the shadow keeps the characters";
  EXPECT_EQ(Ch(12, 11), '.');
}

TEST_F(Boxes, ShadowAtTheRightAndBottomEdges) {
  // rightCols is how many of the two shadow columns fit on the screen; bottomFrom to bottomTo are
  // the columns below the box, and 0 to -1 is an empty range.
  struct Case { int x1, y1, x2, y2; int rightCols; int bottomFrom, bottomTo; } cases[] = {
      {60, 5, 80, 10, 0, 62, 80},  // X2 = 80: no right shadow, X2 - X1 - 1 cells below
      {60, 5, 79, 10, 1, 62, 80},  // X2 = 79: one column
      {10, 20, 30, 25, 2, 0, -1},  // on the last row: no bottom shadow
  };
  for (const auto& c : cases) {
    SetUp();
    base::DrawBox(c.x1, c.y1, c.x2, c.y2, 0x81, "");
    std::vector<std::pair<int, int>> want;
    for (int row = c.y1 + 1; row <= c.y2 + 1 && row <= 25; ++row) {
      for (int i = 1; i <= c.rightCols; ++i) want.emplace_back(c.x2 + i, row);
      // The range is stopped at X2 because the right-hand columns are already listed: with X2 =
      // 79, cell (80, 11) would otherwise be expected twice.
      if (row == c.y2 + 1)
        for (int col = c.bottomFrom; col <= c.bottomTo; ++col)
          if (col < c.x2 + 1) want.emplace_back(col, row);
    }
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(ShadowCells(), want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(Boxes, StylesOutsideTheTableDrawASingleFrameWithoutShadow) {
  // 87h has the shadow bit, yet an unknown style drops the shadow too. 41h shows that DrawBox
  // counts bit 40h as part of the style number.
  for (std::uint8_t style : {std::uint8_t{7}, std::uint8_t{0x87}, std::uint8_t{0x41}}) {
    SetUp();
    base::DrawBox(10, 5, 30, 10, style, "");
    EXPECT_EQ(Ch(10, 5), 0xDA) << int(style);
    EXPECT_TRUE(ShadowCells().empty()) << int(style);
  }
  SetUp();
  base::DrawBox(10, 5, 30, 10, 0x80, "");  // style 0: no frame, but the shadow
  EXPECT_EQ(platform::GetCell(10, 5), MakeCell(' ', 0x4E));
  // Two columns over rows 6 to 11 give 12 cells, and columns 12 to 30 of row 11 give 19.
  EXPECT_EQ(ShadowCells().size(), 12u + 19u);
}

TEST_F(Boxes, TitleIsCentredAndCutToTheBoxWidth) {
  base::DrawBox(10, 5, 30, 10, 2, "AB");
  EXPECT_EQ(Ch(20, 5), 'A');  // 10 + (20 - 2) div 2 + 1
  EXPECT_EQ(Ch(21, 5), 'B');
  EXPECT_EQ(Ch(19, 5), 0xCD);
  SetUp();
  // The room is X2 - X1 = 5 characters, so "ABCDE" fills columns 11 to 15 and its last letter
  // replaces the right corner.
  base::DrawBox(10, 5, 15, 8, 2, "ABCDEFGHIJ");
  EXPECT_EQ(Ch(10, 5), 0xC9);
  EXPECT_EQ(Ch(11, 5), 'A');
  EXPECT_EQ(Ch(15, 5), 'E');
  EXPECT_EQ(Ch(16, 5), '.');
}

TEST_F(Boxes, WithoutClearingTheInsideStays) {
  base::BoxClearOn = false;
  base::DrawBox(10, 5, 30, 10, 1, "");
  EXPECT_EQ(platform::GetCell(20, 7), MakeCell('.', kBack));
}

TEST_F(Boxes, TheTextWindowIsKept) {
  platform::Window(5, 3, 60, 20);
  base::DrawBox(10, 5, 30, 10, 0x82, "T");
  EXPECT_EQ(platform::WindowLeft(), 5);
  EXPECT_EQ(platform::WindowTop(), 3);
  EXPECT_EQ(platform::WindowRight(), 60);
  EXPECT_EQ(platform::WindowBottom(), 20);
}

TEST_F(Boxes, BoxesPastTheScreenEdgeNeverWriteOutsideTheBuffer) {
  const std::string title(255, 'T');
  // In turn: over the right and bottom edges, over the left and top, the full screen, far outside,
  // and corners given in reverse.
  struct Case { int x1, y1, x2, y2; } cases[] = {{70, 20, 90, 30}, {-5, -3, 10, 4}, {1, 1, 80, 25}, {79, 24, 200, 100}, {30, 10, 20, 5}};
  for (const auto& c : cases) {
    SetUp();
    base::DrawBox(c.x1, c.y1, c.x2, c.y2, 0x82, title);
    EXPECT_EQ(platform::VideoCellCount(), 2000u);
  }
  SetUp();
  base::DrawBox(70, 20, 90, 30, 0x82, "");
  EXPECT_EQ(Ch(70, 20), 0xC9);
  EXPECT_EQ(platform::GetCell(75, 22), MakeCell(' ', 0x4E)) << "the part on the screen is cleared";
  EXPECT_EQ(platform::GetCell(69, 22), MakeCell('.', kBack)) << "and nothing left of it";
  SetUp();
  // The title is cut to 79 characters and starts in column 2, which leaves the left corner. If
  // writing the last cell scrolled the screen, both corners would have moved.
  base::DrawBox(1, 1, 80, 25, 0x82, title);
  EXPECT_EQ(Ch(1, 1), 0xC9);
  EXPECT_EQ(Ch(80, 25), 0xBC);
  EXPECT_TRUE(ShadowCells().empty());
}

TEST_F(Boxes, ExplodeBoxEndsWithTheFullBox) {
  base::DrawBox(10, 5, 30, 10, 0x82, "Menu");
  const std::vector<Cell> drawn = Snapshot();
  for (std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    SetUp();
    base::ExplodeMode = mode;
    // C2h is 82h with bit 40h added; the finished screen must match the DrawBox one in every cell,
    // so no zoom frame may leave a trace.
    base::ExplodeBox(10, 5, 30, 10, 0xC2, "Menu");
    EXPECT_EQ(Snapshot(), drawn) << int(mode);
  }
}

TEST_F(Boxes, ExplodeModeOneDrawsTheBoxOnce) {
  // Without clearing, every zoom frame would leave its frame inside the box.
  base::BoxClearOn = false;
  base::ExplodeMode = 1;
  base::ExplodeBox(10, 5, 50, 15, 0x42, "");
  // (30, 10) is the centre of the box, where only a smaller frame could have drawn.
  EXPECT_EQ(Ch(30, 10), '.');
  SetUp();
  // SetUp has just switched clearing on again.
  base::BoxClearOn = false;
  base::ExplodeMode = 2;
  base::ExplodeBox(10, 5, 50, 15, 0x42, "");
  EXPECT_NE(Ch(30, 10), '.') << "zooming draws smaller frames first";
}

TEST_F(Boxes, ExplodeBoxReadsDbaseCoordinatesAndKeepsTheCursor) {
  platform::GotoXY(7, 3);
  base::DbaseCoords = true;
  // With the flag on, the arguments are row before column and count from 0, so (4, 9) is column
  // 10, row 5.
  base::ExplodeBox(4, 9, 9, 29, 0x81, "");  // rows 4..9, columns 9..29 from 0
  EXPECT_TRUE(base::DbaseCoords);
  EXPECT_EQ(Ch(10, 5), 0xDA);
  EXPECT_EQ(Ch(30, 10), 0xD9);
  EXPECT_EQ(At(31, 6), 0x08);
  EXPECT_EQ(platform::WhereX(), 7);
  EXPECT_EQ(platform::WhereY(), 3);
}

TEST_F(Boxes, DrawBoxPutsTheShadowBesideTheBoxWhileDbaseCoordinatesAreOn) {
  base::DbaseCoords = true;
  // DrawBox, unlike ExplodeBox, still takes column before row, counted from 1.
  base::DrawBox(10, 5, 30, 10, 0x81, "");
  EXPECT_EQ(Ch(10, 5), 0xDA);
  EXPECT_EQ(At(31, 6), 0x08);
  EXPECT_EQ(At(12, 11), 0x08);
  EXPECT_EQ(ShadowCells().size(), 12u + 19u);
}

}  // namespace

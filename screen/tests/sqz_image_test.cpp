#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <tuple>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/errors.h"
#include "base/str_utils.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "screen/screen_menu.h"
#include "screen/sqz_image.h"
#include "screen/windows.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::Cell;
using platform::MakeCell;

constexpr Cell kBack = 0x5F2E;  // '.' in 5Fh: the pattern behind the images

// Tokens of the cell stream.
Bytes Single(std::uint8_t ch, std::uint8_t attr) { return {ch, attr}; }
// The second byte tells the tokens apart: FFh makes a run, 00h a literal, anything else is the
// attribute of a single cell. A lone cell in attribute 00h or FFh therefore has to travel inside a
// run or a literal. RunOf(2, 'b', 0x2F) gives 02 FF 62 2F.
Bytes RunOf(std::uint8_t n, std::uint8_t ch, std::uint8_t attr) { return {n, 0xFF, ch, attr}; }
// The count is one byte, so at most 255 cells fit; 256 would be written as 0. An empty list is a
// valid token that draws nothing.
Bytes Lit(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& cells) {
  Bytes b{static_cast<std::uint8_t>(cells.size()), 0x00};
  for (auto [ch, attr] : cells) {
    b.push_back(ch);
    b.push_back(attr);
  }
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Screen rows and columns counted from 1, with both edges inside: {5, 10, 6, 15} is two rows of
// six cells. The field order is that of the header bytes.
struct Rect {
  int top, left, bottom, right;
};

// Twelve header bytes, then the stream. No stream length is stored, so a reader can tell the end
// only by counting cells against the rectangle. With flags 1, four more bytes for a menu rectangle
// are expected after the last cell, and the caller has to append them to the stream.
Bytes Type3(Rect r, const Bytes& stream, std::uint8_t flags = 0, std::uint8_t border = 0, std::uint8_t bar = 0x70,
            std::uint8_t modeCtl = 0x29) {
  Bytes b{'S', 3, static_cast<std::uint8_t>(r.top), static_cast<std::uint8_t>(r.left),
          static_cast<std::uint8_t>(r.bottom), static_cast<std::uint8_t>(r.right), border, bar, modeCtl, 0, 0, flags};
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}

// Unlike type 3, this header stores where the stream and the field-record area lie and how long
// they are, as little-endian words. The damaged-image tests rely on these positions when they
// overwrite bytes 2 and 4.
Bytes Type4(int mode, Rect r, const Bytes& stream, const Bytes& getArea = {}, std::uint8_t border = 0,
            std::uint8_t noBlink = 0, Rect menu = {0, 0, 0, 0}, std::uint8_t menuFlag = 0, std::uint8_t bar = 0x70) {
  // Zero-filled because bytes 10 to 20 are not set below.
  Bytes b(34, 0);
  // Offsets count from the start of the image, and the record area follows the stream directly: a
  // stream of 4 bytes lies at 34 and its area at 38.
  const std::size_t dataOfs = 34, getOfs = 34 + stream.size();
  b[0] = 'S';
  b[1] = 4;
  base::PutLe16(&b[2], static_cast<std::uint16_t>(dataOfs));
  base::PutLe16(&b[4], static_cast<std::uint16_t>(stream.size()));
  base::PutLe16(&b[6], static_cast<std::uint16_t>(getOfs));
  base::PutLe16(&b[8], static_cast<std::uint16_t>(getArea.size()));
  b[21] = static_cast<std::uint8_t>(mode);
  b[22] = static_cast<std::uint8_t>(r.top);
  b[23] = static_cast<std::uint8_t>(r.left);
  b[24] = static_cast<std::uint8_t>(r.bottom);
  b[25] = static_cast<std::uint8_t>(r.right);
  b[26] = border;
  b[27] = noBlink;
  b[28] = static_cast<std::uint8_t>(menu.top);
  b[29] = static_cast<std::uint8_t>(menu.left);
  b[30] = static_cast<std::uint8_t>(menu.bottom);
  b[31] = static_cast<std::uint8_t>(menu.right);
  b[32] = menuFlag;
  b[33] = bar;
  b.insert(b.end(), stream.begin(), stream.end());
  b.insert(b.end(), getArea.begin(), getArea.end());
  return b;
}

// rows full rows of 80 cells: row r (from 0) is 80 times the letter 'A' + r
// in attribute 10h + r.
Bytes FullRows(int rows) {
  Bytes s;
  for (int r = 0; r < rows; ++r) {
    // Letters repeat after 26 rows but the attribute keeps rising, so the 66 rows of the tallest
    // image all differ: row 0 is 'A' in 10h, row 26 is 'A' in 2Ah.
    const Bytes run = RunOf(80, static_cast<std::uint8_t>('A' + r % 26), static_cast<std::uint8_t>(0x10 + r % 0x60));
    s.insert(s.end(), run.begin(), run.end());
  }
  return s;
}
// Must use the same formula as FullRows. The row counts from 0 within the image, while At counts
// screen rows from 1.
Cell FullRowCell(int r) { return MakeCell(static_cast<std::uint8_t>('A' + r % 26), static_cast<std::uint8_t>(0x10 + r % 0x60)); }

// Copies the whole video buffer, so comparing two snapshots finds a stray cell anywhere, not just
// near the image.
std::vector<Cell> Snapshot() { return {platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount()}; }

// Shows an image held in a block of exactly its size, so that a read past
// its end is caught by the address sanitizer.
void Show(const Bytes& image) {
  std::vector<std::uint8_t> exact(image.begin(), image.end());
  // An empty vector may return any pointer from data(), so an empty image is passed as null with
  // size 0 to make that case definite.
  screen::ShowSqz(exact.empty() ? nullptr : exact.data(), exact.size());
}

class SqzImage : public ::testing::Test {
 protected:
  // GoogleTest runs this once per test; loops over cases call it again where they need a fresh
  // screen. TearDown does not run in between, so a case has to set the options it depends on
  // itself.
  void SetUp() override {
    StartHeadlessScreen();
    testsupport::ResetErrors(false);
    // The images use other character and attribute pairs than this pattern, so a cell still equal
    // to kBack was not drawn on.
    FillScreen(kBack);
    platform::SetBlink(true);
  }
  // The resets stand here and not at the end of the tests because a failed ASSERT leaves the test
  // body early, and a global left changed would alter the tests that follow.
  void TearDown() override {
    screen::ImageBelowSpareLine = true;
    screen::PaintSpareLine = true;
    screen::ShadowOn = false;
    screen::AutoPush = false;
    screen::SqzNoDisplay = false;
    screen::VgaBlinkAllowed = false;
    screen::GetRecordHook = nullptr;
    screen::MonoMap = false;
    // One test points this at an array on its own stack, which is gone by now; the pointer must
    // not survive into the next test.
    screen::AttrTable = nullptr;
    // 255 in row and column means that no move is asked for.
    screen::ScreenAtRow = 255;
    screen::ScreenAtCol = 255;
    testsupport::ResetErrors(true);
  }
  static Cell At(int col, int row) { return platform::GetCell(col, row); }
};

TEST_F(SqzImage, AWindowRowIsFilledExactlyAndTheNextRowStartsAtTheLeftEdge) {
  // The empty run and the empty literal add no cells. Then 1 + 2 + 2 + 1 cells fill the first row
  // exactly and 5 + 1 the second. Attributes 00h and FFh sit in a literal because as single cells
  // they would be read as token marks.
  const Bytes stream = Cat({RunOf(0, 'z', 0x1F), Lit({}), Single('a', 0x1E), RunOf(2, 'b', 0x2F),
                            Lit({{'c', 0x00}, {'d', 0xFF}}), Single('e', 0x31), RunOf(5, 'f', 0x32), Single('g', 0x33)});
  Show(Type3({5, 10, 6, 15}, stream));
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  const Cell want[2][6] = {
      {MakeCell('a', 0x1E), MakeCell('b', 0x2F), MakeCell('b', 0x2F), MakeCell('c', 0x00), MakeCell('d', 0xFF),
       MakeCell('e', 0x31)},
      {MakeCell('f', 0x32), MakeCell('f', 0x32), MakeCell('f', 0x32), MakeCell('f', 0x32), MakeCell('f', 0x32),
       MakeCell('g', 0x33)}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(At(10 + c, 5 + r), want[r][c]) << "col " << 10 + c << " row " << 5 + r;
  // Checks the frame of background around the window, corners included, so a cell written one
  // column or row too far is caught.
  for (int row = 4; row <= 7; ++row) {
    EXPECT_EQ(At(9, row), kBack);
    EXPECT_EQ(At(16, row), kBack);
  }
  for (int col = 10; col <= 15; ++col) {
    EXPECT_EQ(At(col, 4), kBack);
    EXPECT_EQ(At(col, 7), kBack);
  }
}

TEST_F(SqzImage, ATwentyFourRowScreenGoesBelowThePaintedSpareLineOrAboveIt) {
  struct Case {
    bool below, paint;
    // firstRow is where the image's first row lands; spareRow is the painted spare line, or 0 if
    // that row keeps the background.
    int firstRow, spareRow;
  } cases[] = {{true, true, 2, 1}, {false, true, 1, 25}, {true, false, 2, 0}, {false, false, 1, 0}};
  for (const Case& c : cases) {
    SetUp();
    screen::ImageBelowSpareLine = c.below;
    screen::PaintSpareLine = c.paint;
    // Tokens cross row ends freely in a full screen: a run of 255 covers more
    // than three rows.
    Bytes stream;
    // Seven runs of 255 are 1785 cells, and 135 more make 1920, which is 24 rows of 80. Cell 1785
    // is the first 'y': 22 full rows and 25 cells in, so column 26 of the 23rd image row.
    for (int i = 0; i < 7; ++i) stream = Cat({stream, RunOf(255, 'x', 0x4E)});
    stream = Cat({stream, RunOf(135, 'y', 0x4F)});
    Show(Type3({2, 1, 25, 80}, stream, 0, 3));
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    for (int n = 0; n < 1920; ++n) {
      const Cell want = n < 1785 ? MakeCell('x', 0x4E) : MakeCell('y', 0x4F);
      ASSERT_EQ(At(n % 80 + 1, c.firstRow + n / 80), want) << "cell " << n;
    }
    const int otherRow = c.below ? 1 : 25;
    // The painted spare line is blanks with the border colour as background: border 3 gives
    // attribute 30h.
    for (int col = 1; col <= 80; ++col)
      EXPECT_EQ(At(col, otherRow), c.spareRow ? MakeCell(' ', 0x30) : kBack) << "col " << col;
  }
}

TEST_F(SqzImage, FullScreenModesFillTheirRowsFromTheFirstCell) {
  struct Case {
    int mode, rows;
  } cases[] = {{1, 24}, {2, 25}, {3, 43}, {4, 50}, {6, 66}};
  for (const Case& c : cases) {
    SetUp();
    // The mode decides the place, not the rectangle: mode 1 is given top row 1 here and is still
    // drawn from row 2.
    Show(Type4(c.mode, {1, 1, c.rows, 80}, FullRows(c.rows)));
    ASSERT_EQ(base::ErrorCode, 0) << "mode " << c.mode;
    const int first = c.mode == 1 ? 2 : 1;  // only a 24-row screen keeps a spare line
    // The buffer has 25 rows, so a taller image is compared just as far as it is visible. Columns
    // are sampled from 1 to 79 in steps of 13.
    for (int row = first; row <= 25; ++row)
      for (int col = 1; col <= 80; col += 13)
        EXPECT_EQ(At(col, row), FullRowCell(row - first)) << "mode " << c.mode << " row " << row;
    if (c.mode == 1) { EXPECT_EQ(At(40, 1), MakeCell(' ', 0x00)); }
  }
}

TEST_F(SqzImage, ATallScreenOnATallerBufferIsDrawnWhole) {
  platform::SetVideoRows(50);
  Show(Type4(4, {1, 1, 50, 80}, FullRows(50)));
  ASSERT_EQ(base::ErrorCode, 0);
  // The last column is checked because a row that came out too short or too long would shift the
  // cells there.
  for (int row = 1; row <= 50; ++row) EXPECT_EQ(At(80, row), FullRowCell(row - 1)) << "row " << row;
  // The other tests count on 25 rows, and TearDown does not restore them.
  platform::SetVideoRows(25);
}

TEST_F(SqzImage, AnUnknownModeIsReportedWithItsValueAndDrawsNothing) {
  // The bad mode itself becomes the error code. 5 lies in the gap between the known modes 4 and 6,
  // and 255 is the largest value the byte can hold.
  for (int mode : {5, 7, 255}) {
    SetUp();
    const auto before = Snapshot();
    Show(Type4(mode, {1, 1, 25, 80}, FullRows(25)));
    EXPECT_EQ(base::ErrorCode, mode);
    EXPECT_EQ(base::ErrorMsg, "Unknown Screen Type in SQZ file.");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SqzImage, AMovedWindowIsDrawnAtTheNewCornerAndTheSettingsAreReset) {
  Bytes stream;
  // A different letter for each row shows rows that are swapped or drawn twice.
  for (int r = 0; r < 5; ++r) stream = Cat({stream, RunOf(20, static_cast<std::uint8_t>('a' + r), 0x1E)});
  for (int type : {3, 4}) {
    SetUp();
    screen::ScreenAtRow = 3;
    screen::ScreenAtCol = 10;
    Show(type == 3 ? Type3({5, 40, 9, 59}, stream) : Type4(0, {5, 40, 9, 59}, stream));
    ASSERT_EQ(base::ErrorCode, 0);
    for (int r = 0; r < 5; ++r) {
      // Twenty cells from column 10 end at column 29, so these two are the window's edge columns
      // and 9 and 30 lie just outside.
      EXPECT_EQ(At(10, 3 + r), MakeCell(static_cast<std::uint8_t>('a' + r), 0x1E));
      EXPECT_EQ(At(29, 3 + r), MakeCell(static_cast<std::uint8_t>('a' + r), 0x1E));
      EXPECT_EQ(At(9, 3 + r), kBack);
      EXPECT_EQ(At(30, 3 + r), kBack);
    }
    // The corner stored in the image must stay untouched.
    EXPECT_EQ(At(40, 5), kBack);
    // A move holds for one image: both settings are back at 255, so the next image goes to its own
    // place.
    EXPECT_EQ(screen::ScreenAtRow, 255);
    EXPECT_EQ(screen::ScreenAtCol, 255);
  }
}

TEST_F(SqzImage, AWindowMovedPastTheScreenEdgeIsCutThere) {
  Bytes stream;
  for (int r = 0; r < 5; ++r) stream = Cat({stream, RunOf(20, 'w', 0x1E)});
  screen::ScreenAtRow = 23;
  screen::ScreenAtCol = 70;
  // At the new corner the window would reach column 89 and row 27. What remains is columns 70 to
  // 80 of rows 23 to 25.
  Show(Type3({5, 40, 9, 59}, stream));
  ASSERT_EQ(base::ErrorCode, 0);
  for (int row = 23; row <= 25; ++row) {
    EXPECT_EQ(At(69, row), kBack);
    for (int col = 70; col <= 80; ++col) EXPECT_EQ(At(col, row), MakeCell('w', 0x1E));
    // Nothing ran on into the next row.
    if (row < 25) { EXPECT_EQ(At(1, row + 1), kBack); }
  }
}

TEST_F(SqzImage, AFullScreenStaysInPlaceWhenMovedAndThenKeepsItsSpareLineUnpainted) {
  Bytes stream;
  for (int i = 0; i < 7; ++i) stream = Cat({stream, RunOf(255, 'm', 0x4E)});
  stream = Cat({stream, RunOf(135, 'm', 0x4E)});
  screen::ScreenAtRow = 5;
  screen::ScreenAtCol = 5;
  screen::AutoPush = true;
  // With border 3 a painted spare line would be blanks in 30h, which the check of row 1 would tell
  // from the background.
  Show(Type3({2, 1, 25, 80}, stream, 0, 3));
  screen::AutoPush = false;
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(At(1, 2), MakeCell('m', 0x4E));
  EXPECT_EQ(At(80, 25), MakeCell('m', 0x4E));
  EXPECT_EQ(At(1, 1), kBack);  // no spare line while a move was asked for
  // The pushed area moved: popping it puts back the cells from row 5, column 5 on.
  ASSERT_NE(screen::WindowStackTop(), nullptr);
  EXPECT_EQ(screen::WindowStackTop()->Y1, 5);
  EXPECT_EQ(screen::WindowStackTop()->X1, 5);
  screen::PopWindow();
  EXPECT_EQ(At(5, 5), kBack);
  // Column 4 lies left of the pushed area, so popping leaves the image's cell there.
  EXPECT_EQ(At(4, 5), MakeCell('m', 0x4E));
  EXPECT_EQ(screen::ScreenAtRow, 255);
}

TEST_F(SqzImage, ATypeThreeWindowKeepsItsRowsUnlessNoSpareLineIsKept) {
  const Bytes stream = RunOf(4, 'q', 0x2E);
  for (bool below : {true, false}) {
    SetUp();
    screen::ImageBelowSpareLine = below;
    Show(Type3({7, 30, 7, 33}, stream));
    // Without a spare line at the top, a type-3 window moves up by one row, here from 7 to 6.
    const int row = below ? 7 : 6;
    EXPECT_EQ(At(30, row), MakeCell('q', 0x2E));
    EXPECT_EQ(At(33, row), MakeCell('q', 0x2E));
    EXPECT_EQ(At(30, below ? 6 : 7), kBack);
    // A type-4 window always goes to its rows.
    SetUp();
    Show(Type4(0, {7, 30, 7, 33}, stream));
    EXPECT_EQ(At(30, 7), MakeCell('q', 0x2E));
  }
}

TEST_F(SqzImage, FieldRecordsAreHandedToTheHookInOrderOrRefusedWhenTheAreaIsCut) {
  // A lambda without captures can still reach a static, so the hook collects into one. It outlives
  // the test run and must be cleared first.
  static std::vector<std::uint8_t> firsts;
  firsts.clear();
  screen::GetRecordHook = [](screen::SqzGetRecord& rec) { firsts.push_back(rec.Bytes[0]); };
  struct Case {
    std::size_t size;
    std::size_t records;
    std::uint16_t code;
  } cases[] = {{0, 0, 0}, {146, 1, 0}, {292, 2, 0}, {200, 0, 13}, {145, 0, 13}};
  // A record takes 146 bytes, so 292 bytes hold two. 200 bytes hold one whole record and 54 bytes
  // over, and the area is refused as a whole: not even the first record reaches the hook.
  for (const Case& c : cases) {
    firsts.clear();
    // This loop does not call SetUp. Without the reset, the 13 left by the 200-byte case would
    // hide a missing error in the 145-byte case.
    base::ErrorCode = 0;
    Bytes area(c.size);
    // Numbers the records in their first byte, 1 at offset 0 and 2 at offset 146, so the hook's
    // list shows their order.
    for (std::size_t i = 0; i < c.size; i += 146) area[i] = static_cast<std::uint8_t>(1 + i / 146);
    Show(Type4(0, {1, 1, 1, 2}, RunOf(2, 'g', 0x1E), area));
    EXPECT_EQ(base::ErrorCode, c.code) << c.size;
    EXPECT_EQ(firsts.size(), c.records) << c.size;
    for (std::size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(firsts[i], i + 1);
    if (c.code) { EXPECT_EQ(base::ErrorMsg, "The SQZ file has the wrong size GET area. Cannot read the GET records."); }
  }
  // Delivered also when nothing is drawn.
  firsts.clear();
  screen::SqzNoDisplay = true;
  const auto before = Snapshot();
  Show(Type4(0, {1, 1, 1, 2}, RunOf(2, 'g', 0x1E), Bytes(146, 7)));
  EXPECT_EQ(firsts.size(), 1u);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SqzImage, TheShadowLiesBesideAndBelowAndStopsAtTheScreenEdge) {
  screen::ShadowOn = true;
  struct Case {
    Rect r;
    int rightCols;  // shadow columns to the right
  } cases[] = {{{5, 10, 8, 20}, 2}, {{5, 60, 8, 79}, 1}, {{5, 61, 8, 80}, 0}, {{22, 10, 25, 20}, 2}};
  for (const Case& c : cases) {
    SetUp();
    screen::ShadowOn = true;
    const int w = c.r.right - c.r.left + 1;
    Bytes stream;
    for (int row = c.r.top; row <= c.r.bottom; ++row) stream = Cat({stream, RunOf(static_cast<std::uint8_t>(w), 'o', 0x1F)});
    Show(Type4(0, c.r, stream));
    ASSERT_EQ(base::ErrorCode, 0);
    std::vector<std::pair<int, int>> shadow;
    // Neither the image (1Fh) nor the background (5Fh) uses attribute 08h, so any cell that has it
    // belongs to the shadow.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        if (platform::CellAttr(At(col, row)) == 0x08) shadow.emplace_back(col, row);
    std::vector<std::pair<int, int>> want;
    // The side shadow starts one row below the window's top and is cut at column 80: two columns
    // after right edge 20, one after 79, none after 80.
    for (int row = c.r.top + 1; row <= c.r.bottom; ++row)
      for (int k = 1; k <= c.rightCols; ++k) want.emplace_back(c.r.right + k, row);
    // The lower shadow starts two columns in from the left edge and ends two past the right, at
    // most at column 80. For {5, 60, 8, 79} that is row 9, columns 62 to 80. A window ending on
    // row 25 has none.
    if (c.r.bottom < 25)
      for (int col = c.r.left + 2; col <= std::min(c.r.right, 78) + 2; ++col) want.emplace_back(col, c.r.bottom + 1);
    // Both lists are put in row, then column order, so the comparison does not depend on how they
    // were gathered.
    std::sort(shadow.begin(), shadow.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(shadow, want) << "right " << c.r.right << " bottom " << c.r.bottom;
    // Attributes only: the characters stay.
    if (!want.empty()) { EXPECT_EQ(platform::CellChar(At(want[0].first, want[0].second)), '.'); }
  }
}

TEST_F(SqzImage, AttributesGoThroughTheMonochromeMapAndTheTranslationTable) {
  const Bytes stream = Cat({Single('a', 0x1E), Single('b', 0x0C), Single('c', 0x84), RunOf(3, 'd', 0x1E)});
  screen::MonoMap = true;
  Show(Type3({3, 3, 3, 8}, stream));
  // One value for each cell: a, b, c and the run of three d. The blink bit survives the map, as
  // 84h becomes 87h.
  const std::uint8_t mono[] = {0x70, 0x0F, 0x87, 0x70, 0x70, 0x70};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(platform::CellAttr(At(3 + i, 3)), mono[i]) << i;
  // Switched off so that the second image goes through the table alone.
  screen::MonoMap = false;
  std::uint8_t table[128];
  for (int i = 0; i < 128; ++i) table[i] = static_cast<std::uint8_t>(127 - i);
  screen::AttrTable = table;
  Show(Type3({4, 3, 4, 8}, stream, 0, 0, 0x1E));
  // The table has 128 entries, so the low seven bits choose the entry and the blink bit is kept:
  // 1Eh is 30, giving 97 or 61h; 84h looks up 4, giving 7Bh, and with bit 7 back FBh.
  const std::uint8_t mapped[] = {0x61, 0x73, 0xFB, 0x61, 0x61, 0x61};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(platform::CellAttr(At(3 + i, 4)), mapped[i]) << i;
  EXPECT_EQ(screen::MenuBarAttr, 0x61);  // the bar attribute through the table
}

TEST_F(SqzImage, TheBlinkSettingReachesAVgaOnlyWhenAllowed) {
  struct Case {
    bool allowed;
    std::uint8_t noBlink;
    bool blinkAfter;
  } cases[] = {{false, 1, true}, {true, 1, false}, {true, 0, true}};
  for (const Case& c : cases) {
    SetUp();
    screen::VgaBlinkAllowed = c.allowed;
    // SetUp turned blinking on, so finding it off afterwards can come only from the image's own
    // byte. When not allowed, that byte has no effect.
    Show(Type4(0, {1, 1, 1, 1}, Single('v', 0x9E), {}, 0, c.noBlink));
    EXPECT_EQ(platform::BlinkOn(), c.blinkAfter) << c.allowed << " " << int(c.noBlink);
  }
}

TEST_F(SqzImage, APushedImageIsTakenAwayByPopWindowShadowIncluded) {
  Bytes stream;
  for (int r = 0; r < 3; ++r) stream = Cat({stream, RunOf(10, 'p', 0x4F)});
  struct Case {
    bool shadow;
    int type;
  } cases[] = {{false, 3}, {true, 3}, {true, 4}};
  for (const Case& c : cases) {
    SetUp();
    const auto before = Snapshot();
    screen::AutoPush = true;
    screen::ShadowOn = c.shadow;
    Show(c.type == 3 ? Type3({10, 20, 12, 29}, stream) : Type4(0, {10, 20, 12, 29}, stream));
    screen::AutoPush = false;
    ASSERT_EQ(base::ErrorCode, 0);
    EXPECT_EQ(At(20, 10), MakeCell('p', 0x4F));
    if (c.shadow) {
      // The shadow's outer corner, two columns right of 29 and one row below 12.
      EXPECT_EQ(platform::CellAttr(At(31, 13)), 0x08);
    }
    ASSERT_NE(screen::WindowStackTop(), nullptr);
    screen::PopWindow();
    // The saved area has to include the shadow's extra columns and row; if it held just the
    // window, shadow attributes would stay behind and the snapshots would differ.
    EXPECT_EQ(Snapshot(), before) << "shadow " << c.shadow << " type " << c.type;
    EXPECT_EQ(screen::WindowStackTop(), nullptr);
  }
}

// Damaged images: each is refused with error 13, nothing is drawn, and no
// byte past the image is read (the sanitizer build checks that).
TEST_F(SqzImage, DamagedImagesAreRefusedAndDrawNothing) {
  // Exactly the 1920 cells of a 24-row screen. With a run of 200 in front of it, the last run of
  // 255 would go from 1730 to 1985 cells, past the end.
  const Bytes full24 = Cat({RunOf(255, 'x', 0x1E), RunOf(255, 'x', 0x1E), RunOf(255, 'x', 0x1E), RunOf(255, 'x', 0x1E),
                            RunOf(255, 'x', 0x1E), RunOf(255, 'x', 0x1E), RunOf(255, 'x', 0x1E), RunOf(135, 'x', 0x1E)});
  Bytes cutHeader4 = Type4(0, {1, 1, 1, 2}, RunOf(2, 'a', 0x1E));
  cutHeader4.resize(20);
  Bytes lenPastEnd = Type4(0, {1, 1, 1, 2}, RunOf(2, 'a', 0x1E));
  // The image is 38 bytes long, so a stream of 40 bytes from offset 34 cannot fit.
  lenPastEnd[4] = 40;
  Bytes ofsPastEnd = Type4(0, {1, 1, 1, 2}, RunOf(2, 'a', 0x1E));
  ofsPastEnd[2] = 0xFF;
  Bytes ofsInHeader = Type4(0, {1, 1, 1, 2}, RunOf(2, 'a', 0x1E));
  ofsInHeader[2] = 10;
  Bytes getPastEnd = Type4(0, {1, 1, 1, 2}, RunOf(2, 'a', 0x1E), Bytes(146));
  // The header still claims 146 bytes of records while the image now ends one byte earlier.
  getPastEnd.resize(getPastEnd.size() - 1);
  // Most entries have one defect and are otherwise consistent. In "run past the row's end" 5 + 3
  // cells match the two rows of 4 in total, yet the image is refused: in a window a token may not
  // cross a row end, though in a full screen it may. "right column 81" has two cells for its two
  // columns, so only the edge is wrong.
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {
      {"empty", {}},
      {"signature only", {'S'}},
      {"not S", {'s', 3, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 2, 0xFF, 'a', 0x1E}},
      {"type 5", {'S', 5, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 2, 0xFF, 'a', 0x1E}},
      {"type 3 header cut", {'S', 3, 1, 1, 1, 2, 0}},
      {"type 4 header cut", cutHeader4},
      {"stream ends before the cells", Type3({1, 1, 2, 4}, RunOf(4, 'a', 0x1E))},
      {"token cut after its first word", Type3({1, 1, 1, 2}, {2, 0xFF})},
      {"run's cell cut in half", Type3({1, 1, 1, 2}, {2, 0xFF, 'a'})},
      {"literal longer than the data", Type3({1, 1, 1, 3}, Cat({{3, 0x00}, {'a', 0x1E, 'b', 0x1E}}))},
      {"run past the row's end", Type3({1, 1, 2, 4}, Cat({RunOf(5, 'a', 0x1E), RunOf(3, 'b', 0x1E)}))},
      {"literal past the row's end", Type3({1, 1, 2, 2}, Cat({Lit({{'a', 1}, {'b', 1}, {'c', 1}}), Single('d', 1)}))},
      {"run past a full screen's cells", Type3({2, 1, 25, 80}, Cat({RunOf(200, 'x', 0x1E), full24}))},
      {"full screen cut short", Type3({2, 1, 25, 80}, Cat({RunOf(255, 'x', 0x1E)}))},
      {"left column 0", Type3({1, 0, 1, 1}, RunOf(2, 'a', 0x1E))},
      {"right column 81", Type3({1, 80, 1, 81}, RunOf(2, 'a', 0x1E))},
      {"left after right", Type3({1, 5, 1, 4}, RunOf(2, 'a', 0x1E))},
      {"top after bottom", Type3({3, 1, 2, 2}, RunOf(2, 'a', 0x1E))},
      {"top row 0", Type4(0, {0, 1, 0, 2}, RunOf(2, 'a', 0x1E))},
      {"data length past the end", lenPastEnd},
      {"data offset past the end", ofsPastEnd},
      {"data offset inside the header", ofsInHeader},
      {"menu rectangle missing", Type3({1, 1, 1, 2}, Cat({RunOf(2, 'a', 0x1E), {1, 1, 1}}), 1)},
  };
  static int delivered = 0;
  for (const Case& c : cases) {
    SetUp();
    const auto before = Snapshot();
    Show(c.image);
    EXPECT_EQ(base::ErrorCode, 13) << c.what;
    // The blank at the end is part of the message.
    EXPECT_EQ(base::ErrorMsg, "Invalid PLENKO SQZ Format ") << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  // A field-record area that runs past the image is not delivered.
  SetUp();
  delivered = 0;
  screen::GetRecordHook = [](screen::SqzGetRecord&) { ++delivered; };
  // The cell stream is whole in this image, so the test looks at the error and the hook and makes
  // no claim about the screen.
  Show(getPastEnd);
  EXPECT_EQ(base::ErrorCode, 13);
  EXPECT_EQ(delivered, 0);
}

class SqzFile : public SqzImage {
 protected:
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  void Write(const std::string& name, const Bytes& bytes) {
    int h = -1;
    ASSERT_EQ(platform::FileCreate((dir / name).string(), h), 0);
    ASSERT_EQ(platform::FileWrite(h, bytes.data(), bytes.size()), 0);
    platform::FileClose(h);
  }
  // Has to be declared before dir, whose initializer reads tmp.path; members are initialized in
  // declaration order.
  testsupport::TempDir tmp{"sqz-file-"};
  std::filesystem::path dir = tmp.path;
};

TEST_F(SqzFile, TheDefaultExtensionIsSqzAndTheNameIsFoundWhateverItsCase) {
  // Written in upper case and asked for below in lower case without an extension, so the lookup
  // must both add .SQZ and ignore case.
  Write("SELECTION.SQZ", Type3({4, 4, 4, 6}, RunOf(3, 'f', 0x2E)));
  screen::ShowSqzFile((dir / "selection").string());
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(At(4, 4), MakeCell('f', 0x2E));
  EXPECT_EQ(At(6, 4), MakeCell('f', 0x2E));
}

TEST_F(SqzFile, AMissingFileIsReportedWithItsName) {
  const auto before = Snapshot();
  screen::ShowSqzFile((dir / "selection").string());
  EXPECT_EQ(base::ErrorCode, 2);
  // The message names the full path in upper case, with the extension that the caller left out.
  std::string name = base::UpperAscii((dir / "selection").string() + ".SQZ");
  EXPECT_EQ(base::ErrorMsg, name + " not found.");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(SqzFile, ShortWrongAndTruncatedFilesDrawNothing) {
  Bytes type4 = Type4(0, {2, 2, 2, 3}, RunOf(2, 'k', 0x1E));
  Bytes cut4 = type4;
  cut4.resize(type4.size() - 1);
  Bytes wrong = type4;
  wrong[1] = 9;
  struct Case {
    const char* what;
    Bytes bytes;
    // A failed read or a wrong type found while loading leaves code 0 and tells of the failure by
    // the message alone; a cut cell stream and a file over 64 KB give 13.
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {"one byte", {'S'}, 0, "ERROR reading SQZ file data from "},
      {"type-4 header cut", Bytes(type4.begin(), type4.begin() + 30), 0, "ERROR reading SQZ file data from "},
      {"wrong type", wrong, 0, "Invalid PLENKO SQZ Format  found in "},
      {"cell stream cut", cut4, 13, "Invalid PLENKO SQZ Format "},
      {"larger than 64 KB", Cat({type4, Bytes(65536)}), 13, "Invalid PLENKO SQZ Format  found in "},
  };
  for (const Case& c : cases) {
    Write("X.SQZ", c.bytes);
    // A value that no case expects, so that a 0 afterwards proves the loader set the code.
    base::ErrorCode = 99;
    const auto before = Snapshot();
    screen::ShowSqzFile((dir / "X.SQZ").string());
    EXPECT_EQ(base::ErrorCode, c.code) << c.what;
    // True if the message starts with the text; some messages go on with the file name.
    EXPECT_EQ(base::ErrorMsg.rfind(c.text, 0), 0u) << c.what << ": " << base::ErrorMsg;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
}

TEST_F(SqzFile, AShortTypeThreeWindowLoadsAndATypeFourFormLoadsWithoutItsFieldArea) {
  // Shorter than the 34 bytes of a type-4 header, so the loader must not demand that many before
  // it knows the type.
  Write("TINY.SQZ", Type3({9, 9, 9, 9}, Single('t', 0x4F)));  // 14 bytes
  screen::ShowSqzFile((dir / "tiny").string());
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(At(9, 9), MakeCell('t', 0x4F));
  // Without a hook the field area is not read, so a damaged one does not matter.
  Write("FORM.SQZ", Type4(0, {10, 9, 10, 9}, Single('u', 0x4F), Bytes(100)));
  screen::ShowSqzFile((dir / "form").string());
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(At(9, 10), MakeCell('u', 0x4F));
}

TEST_F(SqzFile, TooLittleMemoryIsReportedAndDrawsNothing) {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells(40, {'f', 0x2E});
  // The size is 12 header bytes, 2 for the literal's count and mark, and 80 for its 40 cells.
  Write("M.SQZ", Type3({4, 4, 4, 43}, Lit(cells)));  // 94 bytes
  const auto before = Snapshot();
  for (std::size_t avail : {std::size_t{20}, std::size_t{40}}) {  // not the header, not the image
    platform::SetMaxAvail(avail);
    // Cleared in both rounds, so the second 217 cannot be left over from the first.
    base::ErrorCode = 0;
    screen::ShowSqzFile((dir / "M.SQZ").string());
    // Put back before the checks because TearDown does not do it, and later tests need the normal
    // limit.
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    EXPECT_EQ(base::ErrorCode, 217) << avail;
    std::string name = base::UpperAscii((dir / "M.SQZ").string());
    EXPECT_EQ(base::ErrorMsg, "Insufficient Memory  to load SQZ file from " + name);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SqzFile, LoadSqzDataReadsTheBytesOrReportsWhyNot) {
  Write("D.SQZ", Bytes{1, 2, 3, 4, 5, 6});
  int h = -1;
  ASSERT_EQ(platform::FileOpen((dir / "D.SQZ").string(), platform::OpenMode::Read, h), 0);
  std::string data;
  // Offset 2 counts from 0, so three bytes from there are 03, 04 and 05.
  EXPECT_TRUE(screen::LoadSqzData(h, "D.SQZ", 2, 3, data));
  EXPECT_EQ(data, std::string("\x03\x04\x05"));
  // Three bytes from offset 4 would end at 7 in a file of 6, so the read comes up short. The call
  // then returns false, sets a message with code 0 and empties data, which still held the bytes of
  // the first call.
  EXPECT_FALSE(screen::LoadSqzData(h, "D.SQZ", 4, 3, data));
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(base::ErrorMsg, "ERROR reading SQZ file data from D.SQZ");
  EXPECT_TRUE(data.empty());
  platform::FileClose(h);
}

}  // namespace

// The video buffer: clipping, linear runs, rows, the code-page-437 table.
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <set>
#include <vector>

#include "platform/presenter.h"
#include "tests/support/child_mode.h"

namespace platform {
namespace {

class Video : public ::testing::Test {
 protected:
  // The screen height is global and the tall-mode test leaves it at 43 rows, so each test sets its
  // own starting height.
  void SetUp() override { SetVideoRows(25); }
};

TEST_F(Video, AccessOutsideTheScreenIsClipped) {
  PutCell(80, 25, MakeCell('Z', 0x1E));
  EXPECT_EQ(GetCell(80, 25), MakeCell('Z', 0x1E));
  // The first four points lie one step past the left, right, top and bottom edges; the last two
  // are far outside on both axes. Reading any of them gives a blank in attribute 07h.
  const int outside[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, -5}, {200, 200}};
  for (const auto& p : outside) {
    PutCell(p[0], p[1], MakeCell('X', 0x4F));  // ignored
    EXPECT_EQ(GetCell(p[0], p[1]), 0x0720) << p[0] << "," << p[1];
  }
  // Looks for writes that landed elsewhere: without a column check, column 81 of row 1 would
  // become column 1 of row 2.
  for (std::size_t i = 0; i < VideoCellCount(); ++i) EXPECT_NE(VideoCells()[i], MakeCell('X', 0x4F));
}

TEST_F(Video, RunPastColumn80ContinuesOnTheNextRowAndStopsAtTheEnd) {
  std::vector<Cell> run(10);
  for (int i = 0; i < 10; ++i) run[static_cast<std::size_t>(i)] = MakeCell(static_cast<std::uint8_t>('0' + i), 0x07);
  // From column 76 of row 1: five cells on row 1, five on row 2.
  EXPECT_EQ(PutCells(75, run.data(), run.size()), 10u);
  // Offsets count from 0, so 75 is column 76. Digit 4 lands at offset 79, the end of row 1, and
  // digit 5 at offset 80, the start of row 2.
  EXPECT_EQ(CellChar(GetCell(80, 1)), '4');
  EXPECT_EQ(CellChar(GetCell(1, 2)), '5');
  EXPECT_EQ(CellChar(GetCell(5, 2)), '9');
  // From the last cell: one written, the rest dropped.
  EXPECT_EQ(PutCells(VideoCellCount() - 1, run.data(), run.size()), 1u);
  EXPECT_EQ(CellChar(GetCell(80, 25)), '0');
  EXPECT_EQ(PutCells(VideoCellCount(), run.data(), run.size()), 0u);
  std::vector<Cell> back(10, 0);
  EXPECT_EQ(GetCells(VideoCellCount() - 3, back.data(), back.size()), 3u);
  // Only three cells remain from that offset, so index 2 is the screen's last cell, holding the
  // '0' written above.
  EXPECT_EQ(CellChar(back[2]), '0');
}

TEST_F(Video, TallModesResizeAndClearTheBuffer) {
  PutCell(1, 1, MakeCell('A', 0x70));
  SetVideoRows(50);
  EXPECT_EQ(VideoRows(), 50);
  EXPECT_EQ(VideoCellCount(), 80u * 50u);
  EXPECT_EQ(GetCell(1, 1), 0x0720);
  PutCell(80, 50, MakeCell('B', 0x07));
  EXPECT_EQ(CellChar(GetCell(80, 50)), 'B');
  SetVideoRows(43);
  // Row 50 no longer exists at 43 rows, so the read gives the blank for outside cells and not the
  // 'B'.
  EXPECT_EQ(GetCell(80, 50), 0x0720);  // now outside
  EXPECT_EQ(VideoCellCount(), 80u * 43u);
}

TEST_F(Video, ScreenTextAndRowBytesReadTheBufferBack) {
  for (int c = 1; c <= 80; ++c) PutCell(c, 3, MakeCell(' ', 0x07));
  PutCell(1, 3, MakeCell(0xC9, 0x07));
  PutCell(2, 3, MakeCell('A', 0x07));
  PutCell(3, 3, MakeCell(0x01, 0x07));
  std::string text = ScreenText();
  std::size_t line3 = 0;
  // Each pass moves just past a line break, so two passes reach the start of row 3.
  for (int i = 0; i < 2; ++i) line3 = text.find('\n', line3) + 1;
  // The literal is split because a hex escape takes every hex digit that follows: "\x94A" would be
  // read as one escape. The text drops the row's trailing blanks, while the row bytes below keep
  // all 80.
  EXPECT_EQ(text.substr(line3, text.find('\n', line3) - line3), "\xE2\x95\x94" "A" "\xE2\x98\xBA");
  std::string row = ScreenRowBytes(3);
  ASSERT_EQ(row.size(), 80u);
  // Where char is signed, 0xC9 is negative and would not equal the int without the cast.
  EXPECT_EQ(static_cast<unsigned char>(row[0]), 0xC9);
  EXPECT_EQ(row[79], ' ');
}

// Run in a fresh process of this program (below) with DEPR_MONO=1: 0 when
// the display is monochrome with its own cursor.
DEPR_CHILD_MODE(MonochromeAdapter) {
  if (MonoDisplay() && CursorShape() == 0x0C0D) return 0;
  std::fprintf(stderr, "monochrome %d, cursor %04X\n", MonoDisplay() ? 1 : 0, CursorShape());
  return 1;
}

TEST(Adapter, ColourByDefaultMonochromeFromTheEnvironment) {
  // The colour defaults hold only when this process itself was started without the variable.
  if (std::getenv("DEPR_MONO") == nullptr) {
    EXPECT_FALSE(MonoDisplay());
    EXPECT_EQ(CursorShape(), 0x0607);
  }
  EXPECT_TRUE(BlinkOn());
  EXPECT_EQ(testsupport::RunChildMode("MonochromeAdapter", {{"DEPR_MONO", "1"}}), 0);
}

TEST(Cp437, All256CodesAreDistinctPrintableGlyphs) {
  std::set<char32_t> seen;
  for (int i = 0; i < 256; ++i) {
    char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(i));
    EXPECT_GE(u, 32u) << i;
    EXPECT_NE(u, 127u) << i;
    EXPECT_FALSE(u >= 0x80 && u < 0xA0) << i;  // no C1 controls either
    seen.insert(u);
    // The way back must give the same code, which also rules out two codes sharing one glyph.
    EXPECT_EQ(Cp437FromUnicode(u), i) << i;
    for (char ch : Cp437ToUtf8(static_cast<std::uint8_t>(i))) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << i;
    }

  }
  EXPECT_EQ(seen.size(), 256u);
  // The familiar ones.
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xB3), U'\u2502');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  // The euro sign has no place in code page 437; -1 cannot be mistaken for a code, as those run
  // from 0 to 255.
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);
}

}  // namespace
}  // namespace platform

// Text-window output: cursor, wrap, scroll, line editing inside the window.
#include "platform/textwin.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/video.h"

namespace platform {
namespace {

std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(CellChar(GetCell(c, row)));
  return s;
}

class TextWin : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPresenter(PresenterKind::Headless);
    SetVideoRows(25);
    ResetTextWindow();
    ClrScr();
  }
};

TEST_F(TextWin, WriteWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  PutCell(1, 5, MakeCell('#', 0x07));  // outside the window: never touched
  Window(10, 5, 14, 7);
  SetTextAttr(0x1F);
  ClrScr();
  Write("abcdefghij");
  EXPECT_EQ(RowText(5, 10, 14), "abcde");
  EXPECT_EQ(RowText(6, 10, 14), "fghij");
  EXPECT_EQ(WhereX(), 1);  // wrapped after the last column
  EXPECT_EQ(WhereY(), 3);
  Write("klmnopq");
  // Row 7 filled, the window scrolled once: fghij / klmno / pq
  EXPECT_EQ(RowText(5, 10, 14), "fghij");
  EXPECT_EQ(RowText(6, 10, 14), "klmno");
  EXPECT_EQ(RowText(7, 10, 14), "pq   ");
  EXPECT_EQ(CellAttr(GetCell(14, 7)), 0x1F);  // the new line in TextAttr
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(CellChar(GetCell(1, 5)), '#');
  EXPECT_EQ(CellChar(GetCell(15, 5)), ' ');
  EXPECT_EQ(CellChar(GetCell(9, 6)), ' ');
}

TEST_F(TextWin, ControlCharactersMoveTheCursor) {
  Write("abc\b\bX");
  EXPECT_EQ(RowText(1, 1, 3), "aXc");
  Write("\rY");
  EXPECT_EQ(RowText(1, 1, 3), "YXc");
  Write("\nZ");  // line feed only: same column, next row
  EXPECT_EQ(CellChar(GetCell(2, 2)), 'Z');
  Write("\r\b\b");  // backspace stops at the left edge
  EXPECT_EQ(WhereX(), 1);
  WriteLn("end");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  // Code 7 rings the bell; other codes below 32 are glyphs.
  int tones = RecordedTones();
  Write(std::string("\x07\x01", 2));
  EXPECT_EQ(RecordedTones(), tones + 1);
  EXPECT_EQ(CellChar(GetCell(1, 3)), 0x01);
}

TEST_F(TextWin, WritingTheLastCellOfTheScreenScrollsIt) {
  PutCell(1, 1, MakeCell('T', 0x07));
  GotoXY(80, 25);
  Write("E");
  EXPECT_EQ(CellChar(GetCell(80, 24)), 'E');
  EXPECT_EQ(CellChar(GetCell(1, 1)), ' ');  // the top row scrolled away
  EXPECT_EQ(WhereY(), 25);
}

TEST_F(TextWin, WindowAndGotoXYRejectWhatDoesNotFit) {
  Window(5, 5, 20, 10);
  const int bad[][4] = {{0, 1, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26}, {10, 1, 9, 5}, {1, 8, 10, 7}};
  for (const auto& b : bad) {
    Window(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(WindowLeft(), 5);
    EXPECT_EQ(WindowBottom(), 10);
  }
  GotoXY(3, 2);
  EXPECT_EQ(CursorCol(), 7);
  EXPECT_EQ(CursorRow(), 6);
  GotoXY(17, 1);  // past the right edge: ignored
  GotoXY(1, 7);
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  SetVideoRows(50);  // a new screen height brings back the whole screen
  EXPECT_EQ(WindowBottom(), 50);
  EXPECT_EQ(WindowRight(), 80);
  SetVideoRows(25);
}

TEST_F(TextWin, ClrEolInsLineDelLineStayInsideTheWindow) {
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 10; ++c) PutCell(c, r, MakeCell(static_cast<std::uint8_t>('0' + r), 0x07));
  Window(3, 1, 6, 4);
  SetTextAttr(0x70);
  GotoXY(2, 1);
  ClrEol();
  EXPECT_EQ(RowText(1, 1, 10), "111   1111");
  EXPECT_EQ(CellAttr(GetCell(6, 1)), 0x70);
  GotoXY(1, 2);
  InsLine();
  EXPECT_EQ(RowText(2, 1, 10), "22    2222");
  EXPECT_EQ(RowText(3, 1, 10), "3322223333");
  EXPECT_EQ(RowText(4, 1, 10), "4433334444");
  DelLine();
  EXPECT_EQ(RowText(2, 1, 10), "2222222222");
  EXPECT_EQ(RowText(3, 1, 10), "3333333333");
  EXPECT_EQ(RowText(4, 1, 10), "44    4444");
}

TEST_F(TextWin, TextColorAndBackgroundSetTheirBits) {
  SetTextAttr(0x07);
  TextColor(14);
  EXPECT_EQ(TextAttr(), 0x0E);
  TextBackground(1);
  EXPECT_EQ(TextAttr(), 0x1E);
  TextColor(16 + 15);  // blink
  EXPECT_EQ(TextAttr(), 0x9F);
  TextBackground(4);
  EXPECT_EQ(TextAttr(), 0xCF);
}

}  // namespace
}  // namespace platform

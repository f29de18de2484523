/*
 * Tests the screen pages, their cursor records and PromptAt on a headless screen filled with a
 * known pattern. Since PromptAt restores what it covers, its text can be seen only while it waits:
 * the fixture installs an idle hook that copies the screen at that moment, and the tests compare
 * this copy and the final screen with the one taken before. Keys are queued before the call so
 * that the wait ends. CurrentPage, the hook and the key queue are shared state, cleared after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/direct_video.h"
#include "base/mouse_keys.h"
#include "base/virtual_screens.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/headless_screen.h"

namespace {

using platform::Cell;
using platform::MakeCell;

std::vector<Cell> Snapshot() {
  return std::vector<Cell>(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
}

// What the screen showed while PromptAt waited for its key.
std::vector<Cell> shownWhileWaiting;

class VirtualScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessScreen();
    platform::FlushKeys();
    base::DirectVideoInit();
    base::MouseKeysInit();
    base::VirtualScreensInit();
    // The letter changes with column and row and the attribute equals the row number, so
    // neighbouring cells differ and a block put back one cell off does not match.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        platform::PutCell(col, row, MakeCell(static_cast<std::uint8_t>('A' + (col + row) % 26), static_cast<std::uint8_t>(row)));
    shownWhileWaiting.clear();
    // The hook leaves its copy in a namespace-scope variable. Clearing that first lets an empty
    // vector mean that no wait took place.
    base::MouseIdleHook = [] { shownWhileWaiting = Snapshot(); };
  }
  // Tests may end on a virtual page or with an unread key, and either would change what the next
  // one sees.
  void TearDown() override {
    base::CurrentPage = 0;
    base::ResetMouseHooks();
    platform::FlushKeys();
  }
};

TEST_F(VirtualScreens, SaveRectAndRestoreRectGiveBackCharactersAndAttributes) {
  const std::vector<Cell> before = Snapshot();
  std::vector<Cell> buf;
  base::SaveRect(5, 3, 20, 9, buf);
  // Both corners are included: 20 - 5 + 1 = 16 columns and 9 - 3 + 1 = 7 rows, so buf[16] starts
  // the second row.
  EXPECT_EQ(buf.size(), 16u * 7u);
  EXPECT_EQ(buf[0], platform::GetCell(5, 3));
  EXPECT_EQ(buf[16], platform::GetCell(5, 4));
  for (int row = 1; row <= 25; ++row) base::FastWriteStr(1, row, 15, 4, std::string(80, '#'));
  base::RestoreRect(5, 3, 20, 9, buf);
  EXPECT_EQ(platform::GetCell(5, 3), before[2 * 80 + 4]);
  EXPECT_EQ(platform::GetCell(20, 9), before[8 * 80 + 19]);
  EXPECT_EQ(platform::GetCell(21, 9), MakeCell('#', 0x4F));
  EXPECT_EQ(platform::GetCell(4, 3), MakeCell('#', 0x4F));

  // buf still holds the 112 cells from before; the reversed rectangle must empty it, not leave
  // them there.
  base::SaveRect(5, 9, 20, 3, buf);  // Y2 < Y1: nothing
  EXPECT_TRUE(buf.empty());
  std::vector<Cell> small(3, MakeCell('s', 0x07));
  // Three cells do not fill one row of ten, and the check expects the first cell to keep its '#',
  // so not even the partial row is written.
  base::RestoreRect(1, 1, 10, 2, small);  // too few cells: nothing past them
  EXPECT_EQ(platform::GetCell(1, 1), MakeCell('#', 0x4F));
}

TEST_F(VirtualScreens, PromptAtShowsTheTextReadsOneKeyAndRestores) {
  const std::vector<Cell> before = Snapshot();
  // The low byte is 0, so the code comes from the high byte: 3Bh = 59, and 59 + 128 = 187.
  platform::PushKeyWord(0x3B00);  // F1
  std::uint8_t key = 0;
  base::PromptAt(10, 12, 0, 7, "Press a key", key);
  EXPECT_EQ(key, 187);
  EXPECT_EQ(base::PageError, 0);
  ASSERT_EQ(shownWhileWaiting.size(), 2000u);
  // Row 12, column 10 is index 11 x 80 + 9. The 11 characters end at + 19, so + 20 must still show
  // the pattern.
  EXPECT_EQ(shownWhileWaiting[11 * 80 + 9], MakeCell('P', 0x70));
  EXPECT_EQ(shownWhileWaiting[11 * 80 + 19], MakeCell('y', 0x70));
  EXPECT_EQ(shownWhileWaiting[11 * 80 + 20], before[11 * 80 + 20]);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(VirtualScreens, PromptAtWithAnEmptyTextStillWaitsForOneKey) {
  const std::vector<Cell> before = Snapshot();
  platform::PushKeyWord(0x1C0D);
  // A second key is queued to show that the prompt leaves it alone; the first gives its low byte,
  // 0Dh = 13.
  platform::PushKeyWord(0x1E61);
  std::uint8_t key = 0;
  base::PromptAt(10, 12, 0, 7, "", key);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(shownWhileWaiting, before);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(platform::KeyAvailable()) << "only one key is read";
}

TEST_F(VirtualScreens, PromptAtClipsLongTextsAndTheScreenEnd) {
  const std::vector<Cell> before = Snapshot();
  const std::string text90 = std::string(80, 'x') + "0123456789";
  std::uint8_t key = 0;
  platform::PushKeyWord(0x011B);
  base::PromptAt(1, 5, 15, 1, text90, key);
  EXPECT_EQ(key, 27);
  EXPECT_EQ(shownWhileWaiting[4 * 80 + 79], MakeCell('x', 0x1F));
  EXPECT_EQ(shownWhileWaiting[5 * 80], before[5 * 80]) << "the 81st character is not shown";
  EXPECT_EQ(Snapshot(), before);

  const std::string text255(255, 'z');
  platform::PushKeyWord(0x011B);
  // The text is first cut to 80, then to the 31 cells from column 50 to 80. Index 24 x 80 + 48 is
  // column 49, just left of the prompt.
  base::PromptAt(50, 25, 15, 1, text255, key);  // 31 cells left on the screen
  EXPECT_EQ(shownWhileWaiting[1999], MakeCell('z', 0x1F));
  EXPECT_EQ(shownWhileWaiting[24 * 80 + 48], before[24 * 80 + 48]);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(VirtualScreens, PromptAtIsRefusedOnAVirtualPage) {
  base::CurrentPage = 3;
  platform::PushKeyWord(0x1E61);
  // 99 is a marker: a refused call must leave key untouched, the queued key unread and the idle
  // hook uncalled.
  std::uint8_t key = 99;
  base::PromptAt(1, 1, 7, 0, "Prompt", key);
  EXPECT_EQ(base::PageError, 11);
  EXPECT_EQ(key, 99);
  EXPECT_TRUE(platform::KeyAvailable());
  EXPECT_TRUE(shownWhileWaiting.empty());
}

TEST_F(VirtualScreens, CursorShapesOnColourAndMonochrome) {
  int x, y, start, end;
  base::BlockCursor();
  base::GetPageCursor(x, y, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  base::UnderlineCursor();
  base::GetPageCursor(x, y, start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  platform::SetMonoDisplay(true);
  // The cursor routines choose their lines by the adapter, so this runs again after the display
  // changes.
  base::DirectVideoInit();
  base::BlockCursor();
  base::GetPageCursor(x, y, start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 13);
  base::UnderlineCursor();
  EXPECT_EQ(platform::CursorShape(), 0x0C0D);
  platform::SetMonoDisplay(false);
}

TEST_F(VirtualScreens, RealScreenCursorFollowsTheTextWindow) {
  platform::Window(11, 6, 50, 20);
  // 11 + 3 - 1 = 13 and 6 + 2 - 1 = 7: the position goes in relative to the window and is read
  // back absolute.
  base::PageGotoXY(3, 2);
  int x, y, start, end;
  base::GetPageCursor(x, y, start, end);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 7);
}

TEST_F(VirtualScreens, AVirtualPageKeepsItsOwnCursorAndCells) {
  const std::vector<Cell> before = Snapshot();
  // Kept to show that setting the cursor on a virtual page changes its record and not the real
  // shape.
  const std::uint16_t shape = platform::CursorShape();
  base::CurrentPage = 2;
  base::PageGotoXY(5, 6);
  base::SetPageCursor(1, 2);
  int x, y, start, end;
  base::GetPageCursor(x, y, start, end);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(platform::CursorShape(), shape);

  std::vector<Cell> buf(40, MakeCell('v', 0x02));
  // Columns 61 to 80 take 20 of the 40 cells. back[19] is therefore the page's last cell, and
  // back[20] lies outside it.
  base::RestoreRect(61, 25, 100, 25, buf);  // runs past the page's end
  std::vector<Cell> back;
  base::SaveRect(61, 25, 100, 25, back);
  EXPECT_EQ(back[19], MakeCell('v', 0x02));
  EXPECT_EQ(back[20], 0x0720) << "beyond the page reads blank";
  EXPECT_EQ(Snapshot(), before) << "the real screen is untouched";

  base::CurrentPage = 0;
  base::SaveRect(61, 25, 80, 25, back);
  EXPECT_EQ(back[0], before[24 * 80 + 60]);

  // Page 2 is selected again so that the return to page 0 can be seen. Its record is
  // PageCursors[1], because index 0 belongs to page 1.
  base::CurrentPage = 2;
  base::ResetPages();
  EXPECT_EQ(base::CurrentPage, 0);
  EXPECT_EQ(base::PageCursors[1].col, 0);
  EXPECT_EQ(base::PageCursors[1].start, 0);
}

}  // namespace

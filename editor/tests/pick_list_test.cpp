// Pick lists on a headless screen. Keys come one at a time from the idle
// procedure, as from a person: a key is typed after the list has asked for
// one a given number of times, so that the walks that look for a waiting key
// meet one only where a test wants it.
#include <gtest/gtest.h>

#include <deque>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/key_input.h"
#include "base/video_writes.h"
#include "editor/pick_list.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"

namespace {

std::vector<std::string> gItems;
std::string Item(std::uint16_t& n) { return n >= 1 && n <= gItems.size() ? gItems[n - 1] : std::string(); }

struct Typed {
  std::string key;  // key-script form
  int asks;         // idle calls with nothing waiting before it is typed
};
std::deque<Typed> gKeys;
int gAsked = 0;

void TypeWhenAsked() {
  if (gKeys.empty() || platform::KeyAvailable()) return;
  if (++gAsked < gKeys.front().asks) return;
  platform::PushKeyScript(gKeys.front().key);
  gKeys.pop_front();
  gAsked = 0;
}

class PickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessScreen();
    platform::FlushKeys();
    base::ExtPending = false;
    base::IdleHook = TypeWhenAsked;
    gKeys.clear();
    gAsked = 0;
    editor::PickWin = editor::PickWindowRec{};
    testsupport::ResetErrors(false);
  }
  void TearDown() override {
    base::IdleHook = nullptr;
    platform::SetMaxAvail(platform::kDefaultMaxAvail);
    platform::FlushKeys();
    base::ShowErrors = true;
  }
  // A window of nine inner rows whose items start at column 11, row 6.
  static void NineRows() { editor::SetPickWindow(10, 5, 30, 15, 1, ""); }
  static void Numbered(int n) {
    gItems.clear();
    for (int i = 1; i <= n; ++i) gItems.push_back("Item " + std::to_string(i));
  }
  static void Keys(std::initializer_list<Typed> keys) { gKeys.assign(keys.begin(), keys.end()); }
  // The item row r (1..9) as shown, without the blanks after it.
  static std::string Row(int r) {
    std::string s;
    for (int x = 11; x <= 29; ++x) s.push_back(static_cast<char>(platform::CellChar(platform::GetCell(x, 5 + r))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static std::uint8_t RowAttr(int r) { return platform::CellAttr(platform::GetCell(11, 5 + r)); }
};

// What the list showed while it waited for its last key.
std::vector<std::string> gShown;
std::uint8_t gBarRowAttr[10];
void Snapshot() {
  gShown.clear();
  for (int r = 1; r <= 9; ++r) {
    std::string s;
    for (int x = 11; x <= 29; ++x) s.push_back(static_cast<char>(platform::CellChar(platform::GetCell(x, 5 + r))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    gShown.push_back(s);
    gBarRowAttr[r] = platform::CellAttr(platform::GetCell(11, 5 + r));
  }
}
// Snapshot, then Enter: a key procedure is not offered, so the snapshot is
// taken from the idle procedure just before the last key is typed.
void SnapshotThenType() {
  if (gKeys.size() == 1 && !platform::KeyAvailable() && gAsked + 1 >= gKeys.front().asks) Snapshot();
  TypeWhenAsked();
}

TEST_F(PickListTest, AShortListShowsItsItemsWithoutScrollMarks) {
  NineRows();
  gItems = {"one", "two", "three"};
  base::IdleHook = SnapshotThenType;
  Keys({{R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 3, 3), 3);
  EXPECT_EQ(gShown, (std::vector<std::string>{"one", "two", "three", "", "", "", "", "", ""}));
  EXPECT_EQ(gBarRowAttr[3], 0x70);  // the bar on the third row
  EXPECT_EQ(gBarRowAttr[2], 0x07);
}

TEST_F(PickListTest, StartInTheMiddleIsCentred) {
  NineRows();
  Numbered(100);
  base::IdleHook = SnapshotThenType;
  Keys({{R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 100, 50), 50);
  EXPECT_EQ(gShown.front(), "Item 46");
  EXPECT_EQ(gShown.back(), "Item 54");
  EXPECT_EQ(gBarRowAttr[5], 0x70);
}

TEST_F(PickListTest, StartNearTheEndLeavesEmptyRows) {
  NineRows();
  Numbered(100);
  base::IdleHook = SnapshotThenType;
  Keys({{R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 100, 98), 98);
  EXPECT_EQ(gShown[0], "Item 94");
  EXPECT_EQ(gShown[6], "Item 100");
  EXPECT_EQ(gShown[7], "");
  EXPECT_EQ(gShown[8], "");
}

struct MoveCase {
  const char* name;
  int start;
  std::vector<std::string> keys;
  int chosen;
  std::string firstRow;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PickMoves : public PickListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickMoves, MoveTheBar) {
  const MoveCase& c = GetParam();
  NineRows();
  Numbered(20);
  base::IdleHook = SnapshotThenType;
  gKeys.clear();
  for (const std::string& k : c.keys) gKeys.push_back({k, 1});
  EXPECT_EQ(editor::PickList(Item, 1, 20, c.start), c.chosen);
  EXPECT_EQ(gShown.front(), c.firstRow);
}

const std::string kDown = R"(\e[B)";
INSTANTIATE_TEST_SUITE_P(
    Keys, PickMoves,
    ::testing::Values(
        MoveCase{"DownOnTheLastRowScrollsByOne", 1, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, R"(\r)"}, 10, "Item 2"},
        MoveCase{"UpOnTheFirstRowScrollsBack", 10, {R"(\e[A)", R"(\e[A)", R"(\e[A)", R"(\e[A)", R"(\e[A)", R"(\e[A)", R"(\r)"}, 4, "Item 4"},
        MoveCase{"PgDnMovesByTheInnerRows", 1, {R"(\e[6~)", R"(\r)"}, 10, "Item 2"},
        MoveCase{"PgUpMovesBackByTheInnerRows", 15, {R"(\e[5~)", R"(\r)"}, 6, "Item 6"},
        MoveCase{"HomeGoesToTheFirstItem", 15, {R"(\e[H)", R"(\r)"}, 1, "Item 1"},
        MoveCase{"ControlKeysMoveAsTheArrows", 5, {R"(\x18)", R"(\x18)", R"(\x05)", R"(\r)"}, 6, "Item 1"},
        MoveCase{"UpAtTheFirstItemStays", 1, {R"(\e[A)", R"(\r)"}, 1, "Item 1"},
        MoveCase{"LeftAndRightDoNothing", 3, {R"(\e[D)", R"(\e[C)", R"(\r)"}, 3, "Item 1"},
        MoveCase{"EscChoosesNothing", 3, {R"(\e\p)"}, 0, "Item 1"}),
    [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

TEST_F(PickListTest, ALetterStepsThroughTheItemsThatBeginWithIt) {
  NineRows();
  gItems = {"Apple", "Melon", "Mango", "Pear"};
  // Each search asks for a waiting key at most once before it ends.
  Keys({{"M", 1}, {"m", 1}, {"M", 1}, {R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 4, 2), 3);  // Mango, Melon, Mango
}

TEST_F(PickListTest, ALetterThatBeginsNoItemLeavesTheBar) {
  NineRows();
  gItems = {"Apple", "Melon", "Mango", "Pear"};
  // The walk asks twice (after Mango and Pear); Enter comes when the list waits.
  Keys({{"Z", 1}, {R"(\r)", 3}});
  EXPECT_EQ(editor::PickList(Item, 1, 4, 2), 2);
}

TEST_F(PickListTest, EndWalksToTheLastItem) {
  NineRows();
  Numbered(100);
  Keys({{R"(\e[F)", 1}, {R"(\r)", 100}});  // 99 steps ask, then the list waits
  EXPECT_EQ(editor::PickList(Item, 1, 100, 1), 100);
}

TEST_F(PickListTest, EndStopsWhenAKeyIsPressed) {
  NineRows();
  Numbered(100);
  Keys({{R"(\e[F)", 1}, {R"(\r)", 1}});  // typed during the walk: handled by the loop
  EXPECT_EQ(editor::PickList(Item, 1, 100, 1), 2);
}

TEST_F(PickListTest, EqualColoursShowTheBarReversed) {
  NineRows();
  editor::SetPickColors(7, 1, 7, 1);
  gItems = {"one", "two"};
  base::IdleHook = SnapshotThenType;
  Keys({{R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 2, 1), 1);
  EXPECT_EQ(gBarRowAttr[1], base::MakeAttr(1, 7));
  EXPECT_EQ(gBarRowAttr[2], base::MakeAttr(7, 1));
}

TEST_F(PickListTest, TheScreenIsPutBack) {
  NineRows();
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) platform::PutCell(x, y, platform::MakeCell(static_cast<std::uint8_t>('a' + (x + y) % 26), 0x1E));
  std::vector<platform::Cell> before(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  Numbered(30);
  Keys({{R"(\e[B)", 1}, {R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 30, 1), 2);
  std::vector<platform::Cell> after(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  EXPECT_EQ(after, before);
}

TEST_F(PickListTest, TooLittleMemoryDrawsNothing) {
  NineRows();
  std::vector<platform::Cell> before(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  platform::SetMaxAvail(20);
  Numbered(5);
  EXPECT_EQ(editor::PickList(Item, 1, 5, 1), -3);
  std::vector<platform::Cell> after(platform::VideoCells(), platform::VideoCells() + platform::VideoCellCount());
  EXPECT_EQ(after, before);
}

TEST_F(PickListTest, WindowCornersAreSortedKeptOnTheScreenAndWidenedForTheTitle) {
  editor::SetPickWindow(30, 15, 10, 5, 1, "");
  EXPECT_EQ(editor::PickWin.TopRow, 4);
  EXPECT_EQ(editor::PickWin.BottomRow, 14);
  EXPECT_EQ(editor::PickWin.LeftCol, 9);
  EXPECT_EQ(editor::PickWin.RightCol, 29);
  EXPECT_EQ(editor::PickWin.ItemWidth, 19);
  editor::SetPickWindow(1, 1, 90, 40, 1, "");
  EXPECT_EQ(editor::PickWin.RightCol, 79);
  EXPECT_EQ(editor::PickWin.BottomRow, 24);
  editor::SetPickWindow(1, 1, 20, 10, 1, std::string(30, 't'));
  EXPECT_EQ(editor::PickWin.RightCol - editor::PickWin.LeftCol + 1, 32);
  EXPECT_EQ(editor::PickWin.ItemWidth, 30);
}

std::string gMarks;
void MarksThenType() {
  if (gKeys.size() == 1) gMarks = {static_cast<char>(platform::CellChar(platform::GetCell(30, 13))),
                                   static_cast<char>(platform::CellChar(platform::GetCell(30, 14)))};
  TypeWhenAsked();
}

TEST_F(PickListTest, ScrollMarksShowWhereTheListGoesOn) {
  NineRows();
  Numbered(20);
  base::IdleHook = MarksThenType;
  Keys({{R"(\e[B)", 1}, {R"(\r)", 1}});
  EXPECT_EQ(editor::PickList(Item, 1, 20, 1), 2);
  // The view starts at the first item: the frame's line; more below: the arrow.
  EXPECT_EQ(gMarks, std::string("\xB3\x19"));
  Keys({{R"(\e[F)", 1}, {R"(\r)", 20}});
  EXPECT_EQ(editor::PickList(Item, 1, 20, 1), 20);
  EXPECT_EQ(gMarks, std::string("\x18\xB3"));
}

}  // namespace

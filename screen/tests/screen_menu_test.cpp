#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/key_input.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/screen_menu.h"
#include "screen/sqz_image.h"
#include "screen/windows.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kDown = 0x5000, kUp = 0x4800, kRight = 0x4D00, kLeft = 0x4B00, kEnter = 0x1C0D,
                        kEsc = 0x011B, kTab = 0x0F09, kShiftTab = 0x0F00, kSpace = 0x3920, kPgUp = 0x4900,
                        kHome = 0x4700, kF2 = 0x3C00;
std::uint16_t Letter(char c) { return static_cast<std::uint16_t>(static_cast<unsigned char>(c)); }

constexpr std::uint8_t kText = 0x1E;

// A window image with a menu over its whole rectangle: rows of text, each
// cell in kText unless the matching character of its attribute line is
// 'H' (1Fh, highlighted) or 'L' (1Ah).
Bytes MenuWindow(int top, int left, const std::vector<std::string>& rows, const std::vector<std::string>& marks = {},
                 std::uint8_t bar = 0x70) {
  const int width = static_cast<int>(rows[0].size());
  const int bottom = top + static_cast<int>(rows.size()) - 1, right = left + width - 1;
  Bytes b{'S', 3, static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(bottom),
          static_cast<std::uint8_t>(right), 0, bar, 0x29, 0, 0, 1};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < static_cast<std::size_t>(width); ++c) {
      const char m = r < marks.size() && c < marks[r].size() ? marks[r][c] : ' ';

      b.push_back(static_cast<std::uint8_t>(rows[r][c]));
      b.push_back(m == 'H' ? 0x1F : m == 'L' ? 0x1A : kText);
    }
  for (int v : {top, left, bottom, right}) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

void Keys(std::initializer_list<std::uint16_t> keys) {
  for (std::uint16_t k : keys) platform::PushKeyWord(k);
}

class ScreenMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenTest();
    FillScreen(0x072E);
    moves.clear();
  }
  void TearDown() override {
    screen::MenuStartItem = 1;
    screen::MenuTimeout = 0;
    screen::MenuEscAllowed = true;
    screen::MenuSideExits = true;
    screen::MenuNavKeys = true;
    screen::MenuExitKeys.clear();
    screen::MenuIdleHook = nullptr;
    screen::MenuMoveHook = nullptr;
    screen::MenuExitHook = nullptr;
    screen::EnhancedKeyboard = true;
    platform::SetKeyboardFlags(0);
    platform::FlushKeys();
    testsupport::ResetErrors(true);
  }
  static void Show(const Bytes& image) { screen::ShowSqz(image.data(), image.size()); }
  static std::uint8_t Attr(int col, int row) { return platform::CellAttr(platform::GetCell(col, row)); }
  // The rows of the column range that carry the bar attribute.
  static std::vector<int> BarRows(int col, int fromRow, int toRow, std::uint8_t bar = 0x70) {
    std::vector<int> rows;
    for (int row = fromRow; row <= toRow; ++row)
      if (Attr(col, row) == bar) rows.push_back(row);
    return rows;
  }
  static inline std::vector<int> moves;  // MenuChoiceNo at every call of the move hook
};

const std::vector<std::string> kThreeRows = {
    " Add     ",
    "         ",
    " Change  ",
    "         ",
    " Delete  ",
};

TEST_F(ScreenMenu, TheBarStartsOnTheGivenItemAndWrapsAround) {
  screen::MenuStartItem = 2;
  screen::MenuMoveHook = [] { moves.push_back(screen::MenuChoiceNo); };
  Keys({kDown, kDown, kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(base::ErrorCode, 0);
  // On row 7 first, then 9, then round to 5, chosen; the hook runs once more.
  EXPECT_EQ(moves, (std::vector<int>{2, 3, 1, 1}));
  EXPECT_EQ(screen::MenuChoiceNo, 1);
  EXPECT_EQ(screen::MenuChoiceText, "ADD");
  EXPECT_EQ(screen::MenuChoiceKey, 'A');
  EXPECT_EQ(screen::MenuLastKey, 13);
  EXPECT_EQ(screen::MenuStartItem, 1);
  // The chosen row keeps the bar over the whole rectangle, and only it.
  EXPECT_EQ(BarRows(10, 1, 25), (std::vector<int>{5}));
  EXPECT_EQ(BarRows(18, 1, 25), (std::vector<int>{5}));
  EXPECT_EQ(Attr(9, 5), 0x07);
  EXPECT_EQ(Attr(19, 5), 0x07);
}

TEST_F(ScreenMenu, KeysMoveTheBarAsTheirTableSays) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
    int choice;
  } cases[] = {
      {"Up wraps to the last", {kUp, kEnter}, 3},
      {"Shift-Tab goes up", {kShiftTab, kShiftTab, kEnter}, 2},
      {"Space and Tab go down", {kSpace, kTab, kEnter}, 3},
      {"PgUp and Home do nothing", {kPgUp, kHome, kEnter}, 1},
      {"a start item above the count starts on the last", {kEnter}, 3},
  };
  for (const Case& c : cases) {
    SetUp();
    screen::MenuStartItem = std::string(c.what).find("above") != std::string::npos ? 40 : 1;
    for (std::uint16_t k : c.keys) platform::PushKeyWord(k);
    Show(MenuWindow(5, 10, kThreeRows));
    EXPECT_EQ(screen::MenuChoiceNo, c.choice) << c.what;
  }
}

TEST_F(ScreenMenu, TheHighlightedLetterIsTheHotKeyUnlessTwoAre) {
  // Row 1: the triangle, a blank and "Add" with only the A highlighted.
  // Row 2: "Change" with h and n highlighted: two, so its first letter counts.
  // Row 3: "eXit" with the X highlighted.
  const std::vector<std::string> rows = {"\x10 Add  ", "Change ", "eXit   "};
  const std::vector<std::string> marks = {"  H    ", " H  H  ", " H     "};
  struct Case {
    char key;
    int choice;
    char hot;
  } cases[] = {{'a', 1, 'A'}, {'c', 2, 'C'}, {'x', 3, 'X'}, {'X', 3, 'X'}};
  for (const Case& c : cases) {
    SetUp();
    Keys({Letter(c.key)});
    Show(MenuWindow(3, 3, rows, marks));
    EXPECT_EQ(screen::MenuChoiceNo, c.choice) << c.key;
    EXPECT_EQ(screen::MenuChoiceKey, c.hot) << c.key;
  }
  // The item text runs from the first hot-key character to the blank after it.
  SetUp();
  Keys({Letter('a')});
  Show(MenuWindow(3, 3, rows, marks));
  EXPECT_EQ(screen::MenuChoiceText, "ADD");
  // A letter that is no hot key does nothing: Esc then ends without a choice.
  SetUp();
  Keys({Letter('q'), Letter('e'), kEsc});
  Show(MenuWindow(3, 3, rows, marks));
  EXPECT_EQ(screen::MenuChoiceNo, 0);
}

TEST_F(ScreenMenu, EscEndsWithoutAChoiceAndLeavesNoBarUnlessEscIsNotAllowed) {
  const Bytes image = MenuWindow(5, 10, kThreeRows);
  Keys({kDown, kEsc});
  Show(image);
  EXPECT_EQ(screen::MenuChoiceNo, 0);
  EXPECT_EQ(screen::MenuChoiceKey, ' ');
  EXPECT_EQ(screen::MenuChoiceText, "");
  EXPECT_EQ(screen::MenuLastKey, 27);
  EXPECT_TRUE(BarRows(12, 1, 25).empty());
  EXPECT_EQ(Attr(12, 7), kText);

  SetUp();
  screen::MenuEscAllowed = false;
  Keys({kEsc, kDown, kEnter});
  Show(image);
  EXPECT_EQ(screen::MenuChoiceNo, 2);
}

TEST_F(ScreenMenu, WithoutAKeyTheTimeOutActsAsEscOnceTheWholeSecondsExceedIt) {
  screen::MenuTimeout = 5;
  static std::uint32_t start = 0, last = 0;
  start = platform::BiosTicks();
  // Each wait for a key lets about half a second pass.
  screen::MenuIdleHook = [] {
    last = platform::BiosTicks();
    platform::SetTickCount(last + 9);
  };
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(screen::MenuChoiceNo, 0);
  EXPECT_EQ(screen::MenuLastKey, 27);
  // It ended on the first look at 108 ticks or more (six whole seconds), not at 90.
  const std::uint32_t waited = platform::BiosTicks() - start;
  EXPECT_GE(waited, 108u);
  EXPECT_LT(waited, 108u + 18u);
}

TEST_F(ScreenMenu, ABarAttributeOfZeroInvertsTheTextUnderIt) {
  Keys({kEnter});
  Show(MenuWindow(5, 10, kThreeRows, {}, 0x00));
  EXPECT_EQ(Attr(10, 5), 0x69);  // 1Eh exclusive or 77h
  EXPECT_EQ(Attr(18, 5), 0x69);
}

TEST_F(ScreenMenu, AHorizontalMenuRunsOverTheWordsOfItsRow) {
  const std::vector<std::string> row = {" File   Edit   Quit "};
  screen::MenuMoveHook = [] { moves.push_back(screen::MenuChoiceNo); };
  Keys({kRight, kRight, kRight, kLeft, kEnter});
  Show(MenuWindow(2, 11, row));
  EXPECT_EQ(moves, (std::vector<int>{1, 2, 3, 1, 3, 3}));
  EXPECT_EQ(screen::MenuChoiceText, "QUIT");
  EXPECT_EQ(screen::MenuStartItem, 3);
  // The bar covers the word and one column on each side: columns 25 to 30.
  EXPECT_EQ(Attr(24, 2), kText);
  for (int col = 25; col <= 30; ++col) EXPECT_EQ(Attr(col, 2), 0x70) << col;
  EXPECT_EQ(Attr(18, 2), kText);  // "Edit" lost its bar

  // Up ends it on the current item; the start item stays.
  SetUp();
  screen::MenuStartItem = 1;
  Keys({kRight, kUp});
  Show(MenuWindow(2, 11, row));
  EXPECT_EQ(screen::MenuChoiceNo, 2);
  EXPECT_EQ(screen::MenuLastKey, 5);
  EXPECT_EQ(screen::MenuStartItem, 1);

  // Without the navigation keys Up does nothing.
  SetUp();
  screen::MenuNavKeys = false;
  Keys({kUp, kEnter});
  Show(MenuWindow(2, 11, row));
  EXPECT_EQ(screen::MenuLastKey, 13);
}

TEST_F(ScreenMenu, SideArrowsEndAVerticalMenuOnTheCurrentItem) {
  Keys({kDown, kRight});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(screen::MenuChoiceNo, 2);
  EXPECT_EQ(screen::MenuLastKey, 4);
  EXPECT_EQ(screen::MenuStartItem, 2);  // the next menu starts there
  SetUp();
  screen::MenuStartItem = 1;
  screen::MenuSideExits = false;
  Keys({kLeft, kDown, kDown, kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(screen::MenuChoiceNo, 3);
}

TEST_F(ScreenMenu, AnExitKeyCallsItsHookWhichMayEndTheMenu) {
  screen::MenuExitKeys = std::string(1, '\x3C');  // F2
  static int calls = 0;
  calls = 0;
  screen::MenuExitHook = [] {
    ++calls;
    if (screen::MenuExitKeyHit && calls == 2) screen::MenuQuit = true;
  };
  Keys({kF2, kDown, kF2});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(screen::MenuChoiceNo, 2);
  EXPECT_EQ(screen::MenuLastKey, 0x3C);
}

TEST_F(ScreenMenu, HooksRunInInputContextZeroAndTheMenuInOne) {
  static std::vector<int> contexts;
  contexts.clear();
  base::InputContext = 7;
  screen::MenuMoveHook = [] {
    contexts.push_back(base::InputContext);
    screen::MenuBarAttr = 0x4F;  // put back after the hook
  };
  screen::MenuIdleHook = [] { contexts.push_back(100 + base::InputContext); };
  Keys({kDown, kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(base::InputContext, 7);
  ASSERT_FALSE(contexts.empty());
  for (int c : contexts) EXPECT_TRUE(c == 0 || c == 100) << c;
  EXPECT_EQ(Attr(10, 7), 0x70);
  base::InputContext = 0;
}

TEST_F(ScreenMenu, ARectangleWithoutItemsIsReported) {
  platform::SetCursorShape(0x0607);
  Show(MenuWindow(5, 10, {"         ", "  \xB0\xB0\x01    "}));
  EXPECT_EQ(base::ErrorCode, 254);
  EXPECT_EQ(base::ErrorMsg, "ERROR: No menu choices found.");
  EXPECT_EQ(platform::CursorShape(), 0x0607);
}

TEST_F(ScreenMenu, AMovedImageMovesItsMenu) {
  screen::ScreenAtRow = 3;
  screen::ScreenAtCol = 30;
  Keys({kDown, kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(screen::MenuChoiceText, "CHANGE");
  EXPECT_EQ(BarRows(30, 1, 25), (std::vector<int>{5}));
}

TEST_F(ScreenMenu, AnOlderKeyboardKeepsItsTogglesAndGetsArrowsFromTheKeypad) {
  screen::EnhancedKeyboard = false;
  platform::SetKeyboardFlags(0x6F);  // Caps Lock and Num Lock on, shift states set
  static int numLockSeen = -1;
  screen::MenuMoveHook = [] { numLockSeen = platform::KeyboardFlags() & 0x20; };
  Keys({kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(numLockSeen, 0);                      // off while the menu reads keys
  EXPECT_EQ(platform::KeyboardFlags(), 0x60);    // the toggles back, the shift states 0
  // An enhanced keyboard's flags are not touched.
  SetUp();
  screen::EnhancedKeyboard = true;
  platform::SetKeyboardFlags(0x6F);
  Keys({kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(platform::KeyboardFlags(), 0x6F);
}

TEST_F(ScreenMenu, TheCursorIsHiddenWhileTheMenuRunsAndComesBack) {
  platform::SetCursorShape(0x0607);
  static std::uint16_t during = 0;
  screen::MenuMoveHook = [] { during = platform::CursorShape(); };
  Keys({kEnter});
  Show(MenuWindow(5, 10, kThreeRows));
  EXPECT_EQ(during, 0x2020);
  EXPECT_EQ(platform::CursorShape(), 0x0607);
}

TEST_F(ScreenMenu, NoMenuRunsWhenMenusAreOff) {
  screen::MenusOn = false;
  Keys({kDown});
  Show(MenuWindow(5, 10, kThreeRows));
  screen::MenusOn = true;
  EXPECT_TRUE(platform::KeyAvailable());  // the key was not read
  EXPECT_TRUE(BarRows(10, 1, 25).empty());
}

}  // namespace

/*
 * Feeds key words and mouse reports into the platform's input queue and checks the one byte that
 * base::ReadKeyMouse makes of them. Keys give their character or a mapped scan code; the mouse
 * gives 128 to 131 for movement and 132 or 133 for a button. Movement is measured from a pointer
 * that is parked again at each call. A headless start has no mouse, so tests that need one call
 * WithMouse first. Pointer, hooks and queue are global, which is why the fixture clears them
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/mouse_keys.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"

namespace {

// The buttons are a bit mask: 1 is the left button, 3 is both together, and the default 0 stands
// for plain movement or a release.
platform::InputEvent Mouse(int col, int row, std::uint8_t buttons = 0) {
  platform::InputEvent ev;
  ev.mouse = true;
  ev.col = col;
  ev.row = row;
  ev.buttons = buttons;
  return ev;
}

class MouseKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StartPresenter(platform::PresenterKind::Headless);
    platform::FlushKeys();
    base::MouseKeysInit();
    base::ResetMouse();
  }
  // WithMouse and the tests change globals, so the mouse is switched off and the hooks are dropped
  // before the next test.
  void TearDown() override {
    platform::FlushKeys();
    base::MouseAvailable = false;
    base::MoveThreshold = 0;
    base::ResetMouseHooks();
    base::ResetMouse();
  }
  // A mouse as the terminal would report it.
  static void WithMouse() {
    base::MouseAvailable = true;
    // A threshold of 1 means that a distance of one cell gives no code and two cells do.
    base::MoveThreshold = 1;
  }
  static void Push(std::initializer_list<platform::InputEvent> events) {
    for (const auto& ev : events) platform::PushInput(ev);
  }
};

TEST_F(MouseKeys, HeadlessRunsHaveNoMouse) {
  EXPECT_FALSE(base::MouseAvailable);
  EXPECT_EQ(base::MoveThreshold, 0);
  EXPECT_FALSE(base::ClickOn);
}

TEST_F(MouseKeys, KeysGiveTheirCharacterOrTheirScanCodeMapped) {
  struct Case { std::uint16_t word; std::uint8_t code; } cases[] = {
      {0x1E61, 'a'}, {0x1C0D, 13}, {0x011B, 27}, {0x0082, 0x82},  // ordinary characters, 130 typed
      {0x3B00, 187},  // F1
      {0x8C00, 146},  // Alt-F12 (scan 140)
      {0x8400, 138},  // Ctrl-PgUp (scan 132)
      {0x0F00, 143},  // Shift-Tab
      {0x4700, 199}, {0x4800, 200}, {0x5300, 211}, {0x4400, 196},
      {0x7F00, 255}, {0x8000, 134}, {0x1000, 144}, {0x3200, 178},
  };
  // A non-zero low byte is returned as it is. Otherwise the scan code is mapped: those below 128
  // in the table gain 128, so F1 gives 59 + 128 = 187, while those from 128 up gain 6, so 132
  // gives 138.
  for (const auto& c : cases) {
    platform::PushKeyWord(c.word);
    EXPECT_EQ(base::ReadKeyMouse(), c.code) << std::hex << c.word;
  }
}

TEST_F(MouseKeys, ScanCodesWithoutACodeAreDroppedAndTheNextKeyDecides) {
  const std::uint8_t scans[] = {0, 1, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 255};
  for (std::uint8_t scan : scans) {

    std::uint8_t code = 0;
    EXPECT_FALSE(base::ExtendedKeyCode(scan, code)) << int(scan);
    // The zero low byte makes this an extended key. It must vanish altogether, so the call goes on
    // to 'x' instead of returning a zero.
    platform::PushKeyWord(static_cast<std::uint16_t>(scan << 8));
    platform::PushKeyWord(0x2D78);  // 'x'
    EXPECT_EQ(base::ReadKeyMouse(), 'x') << int(scan);
  }
  EXPECT_FALSE(platform::InputAvailable());
}

TEST_F(MouseKeys, WithoutAMouseReportsAreDroppedAndTheHooksRun) {
  // Being static, the counter can be used by the lambda without a capture; it also outlives the
  // test, hence the explicit reset.
  static int idleCalls;
  idleCalls = 0;
  base::MouseIdleHook = [] { ++idleCalls; };
  base::MousePostHook = [](std::uint8_t& code) { code = static_cast<std::uint8_t>(code + 1); };
  Push({Mouse(1, 1, 1), Mouse(30, 20)});
  platform::PushKeyWord(0x1E61);
  // The post hook gets the finished code by reference and turns 'a' into 'b'. The left press
  // queued earlier gives no 133, as there is no mouse.
  EXPECT_EQ(base::ReadKeyMouse(), 'b');
  EXPECT_GE(idleCalls, 1);
  EXPECT_FALSE(platform::InputAvailable());
}

TEST_F(MouseKeys, TheIdleHookRunsWhileWaiting) {
  static int idleCalls;
  idleCalls = 0;
  base::MouseIdleHook = [] {
    // Types F2 on the first run only (scan 60 + 128 = 188), so the count shows that a single idle
    // run was enough.
    if (++idleCalls == 1) platform::PushKeyWord(0x3C00);  // F2
  };
  EXPECT_EQ(base::ReadKeyMouse(), 188);
  EXPECT_EQ(idleCalls, 1);
}

// Runs inside the death test's own process, where ReadKeyMouse has to end the program with code 3;
// exit code 1 would show that it returned instead.
void WaitWithAnIdleHookAndNoKeys() {
  base::MouseIdleHook = [] {};
  base::ReadKeyMouse();
  std::exit(1);  // not reached
}

TEST_F(MouseKeys, HeadlessWaitWithAnIdleHookEndsWhenTheKeyScriptIsUsedUp) {
  EXPECT_EXIT(WaitWithAnIdleHookAndNoKeys(), ::testing::ExitedWithCode(3), "key script exhausted");
}

TEST_F(MouseKeys, MovementCodesFromTheParkedPointer) {
  WithMouse();
  struct Case { std::vector<platform::InputEvent> reports; std::uint8_t code; const char* what; } cases[] = {
      {{Mouse(10, 10), Mouse(11, 12)}, 129, "two rows down and one column right: the row test first"},
      {{Mouse(10, 10), Mouse(10, 8)}, 128, "two rows up"},
      {{Mouse(10, 10), Mouse(12, 10)}, 131, "two columns right"},
      {{Mouse(10, 10), Mouse(8, 11)}, 130, "two columns left"},
      {{Mouse(10, 10), Mouse(10, 11), Mouse(11, 12)}, 129, "slow movement adds up"},
      {{Mouse(10, 10), Mouse(7, 10, 1)}, 130, "a left click while moving left"},
  };
  for (const auto& c : cases) {
    // After a reset the first report is just a reference point, so each case counts from its
    // Mouse(10, 10). In the slow case the first step of one row is too short, and the second makes
    // it two rows and gives 129.
    base::ResetMouse();
    for (const auto& ev : c.reports) platform::PushInput(ev);
    EXPECT_EQ(base::ReadKeyMouse(), c.code) << c.what;
    platform::FlushKeys();
  }
}

TEST_F(MouseKeys, SmallMovementsAndBothButtonsGiveNoCode) {
  WithMouse();
  // One row and one column each stay within the threshold, and both buttons together count as
  // neither 132 nor 133.
  Push({Mouse(10, 10), Mouse(11, 11), Mouse(11, 11, 3)});
  platform::PushKeyWord(0x2D78);
  EXPECT_EQ(base::ReadKeyMouse(), 'x');
}

TEST_F(MouseKeys, EachCallParksThePointerAgain) {
  WithMouse();
  Push({Mouse(10, 10), Mouse(10, 12)});
  EXPECT_EQ(base::ReadKeyMouse(), 129);
  // Measured from the first report at row 10 this would be three rows and give 129.
  Push({Mouse(10, 13)});  // one row further: one row from the parked pointer
  platform::PushKeyWord(0x2D78);
  EXPECT_EQ(base::ReadKeyMouse(), 'x');
}

TEST_F(MouseKeys, ButtonsGiveOneCodePerCallAndPressesDuringTheWaitAreCleared) {
  WithMouse();
  Push({Mouse(10, 10, 2)});
  EXPECT_EQ(base::ReadKeyMouse(), 132);
  Push({Mouse(10, 10, 0), Mouse(10, 10, 1)});
  EXPECT_EQ(base::ReadKeyMouse(), 133);
  // The code follows the held state, so it repeats without any new report; a release has to arrive
  // before a plain key gets through.
  EXPECT_EQ(base::ReadKeyMouse(), 133) << "the button is still held";
  Push({Mouse(10, 10, 0)});
  platform::PushKeyWord(0x1579);
  EXPECT_EQ(base::ReadKeyMouse(), 'y') << "released";
  // A click, and a second one made during the wait, which is cleared.
  Push({Mouse(10, 10, 1), Mouse(10, 10, 0), Mouse(10, 10, 1), Mouse(10, 10, 0)});
  platform::PushKeyWord(0x2D78);
  EXPECT_EQ(base::ReadKeyMouse(), 133);
  EXPECT_EQ(base::ReadKeyMouse(), 'x');
}

TEST_F(MouseKeys, ReportsBeforeAKeyStillMoveThePointer) {
  WithMouse();
  std::uint8_t buttons;
  std::uint16_t col, row;
  base::SetMousePos(40, 13);
  // The first report sets the reference; the step from (5, 5) to (6, 6) then moves the pointer
  // from (40, 13) to (41, 14).
  Push({Mouse(5, 5), Mouse(6, 6, 1), Mouse(6, 6)});
  base::ReadMouse(buttons, col, row);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(col, 41);
  EXPECT_EQ(row, 14);
  // A press is remembered until asked for, even after the release; asking clears it, so the second
  // query is false.
  EXPECT_TRUE(base::MouseButtonPressed(0));
  EXPECT_FALSE(base::MouseButtonPressed(0));
  EXPECT_FALSE(base::MouseButtonPressed(1));
  EXPECT_FALSE(base::MouseButtonPressed(7));
}

TEST_F(MouseKeys, KeyClickSoundsOnlyWhenSwitchedOn) {
  // Only the difference counts, so tones recorded by earlier tests do no harm.
  const int before = platform::RecordedTones();
  platform::PushKeyWord(0x1E61);
  base::ReadKeyMouse();
  EXPECT_EQ(platform::RecordedTones(), before);
  base::ClickOn = true;
  platform::PushKeyWord(0x1E61);
  base::ReadKeyMouse();
  EXPECT_GT(platform::RecordedTones(), before);
}

}  // namespace

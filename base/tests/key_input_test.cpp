// The base key reader: extended keys, help hot keys, key sequences, the idle
// procedure and WaitKey, with keys fed into the platform's queue.
#include "base/key_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "base/errors.h"
#include "base/hooks.h"
#include "base/shared_settings.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "tests/support/error_state.h"

namespace {

// A key word holds the scan code in its high byte and the character in its low byte; a zero low
// byte marks an extended key.
constexpr std::uint16_t kF1 = 0x3B00, kShiftF1 = 0x5400, kCtrlF1 = 0x5E00, kUp = 0x4800, kF2 = 0x3C00;

// The cast through uint8_t prevents sign extension: where char is signed, '\x82' would otherwise
// become 0xFF82 instead of 0x0082.
std::uint16_t Ascii(char c) { return static_cast<std::uint8_t>(c); }

// Scan codes handed to RecordHelp, in call order; SetUp empties the list so that a test sees its
// own help calls only.
std::vector<std::uint8_t> gHelpScans;
void RecordHelp(std::uint8_t& scan) { gHelpScans.push_back(scan); }

class KeyInputTest : public ::testing::Test {
 protected:
  // The reader keeps its state in globals, so a scan code still pending or a half-typed sequence
  // from an earlier test would change what the next one reads.
  void SetUp() override {
    platform::StartPresenter(platform::PresenterKind::Headless);
    platform::ResetTextWindow();
    platform::FlushKeys();
    base::ExtPending = false;
    base::KeySequence.clear();
    base::KeySequenceCase = false;
    base::SequencePos = 0;
    base::HelpKeysOn = false;
    base::InputContext = 0;
    base::HelpProc = nullptr;
    base::IdleHook = nullptr;
    testsupport::ResetErrors(false);
    gHelpScans.clear();
  }
  // Errors are shown again after SetUp switched them off, and the hooks are emptied so that no
  // later code calls routines of this file.
  void TearDown() override {
    platform::FlushKeys();
    base::ShowErrors = true;
    base::HelpProc = nullptr;
    base::IdleHook = nullptr;
    base::KeySequence.clear();
  }
  static void Push(std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t w : words) platform::PushKeyWord(w);
  }
};

TEST_F(KeyInputTest, ExtendedKeyComesAsZeroThenItsScanCode) {
  Push({Ascii('a'), kUp, 0x8400 /* Ctrl-PgUp */, Ascii('\x82')});
  EXPECT_EQ(base::GetKey(), 'a');
  EXPECT_FALSE(base::ExtPending);
  EXPECT_EQ(base::GetKey(), 0);
  EXPECT_TRUE(base::ExtPending);
  EXPECT_TRUE(base::KeyWaiting());
  // kUp is 0x4800, and its high byte 0x48 is 72. ExtPending is set just between the zero and this
  // second half of the key.
  EXPECT_EQ(base::GetKey(), 72);
  EXPECT_FALSE(base::ExtPending);
  EXPECT_EQ(base::GetKey(), 0);
  EXPECT_EQ(base::GetKey(), 132);
  EXPECT_EQ(base::GetKey(), 0x82);  // code page 437 e-acute, unsigned
  EXPECT_FALSE(base::KeyWaiting());
}

TEST_F(KeyInputTest, KeyWaitingLooksWithoutTakingTheKey) {
  EXPECT_FALSE(base::KeyWaiting());
  Push({0x1C0D});
  EXPECT_TRUE(base::KeyWaiting());
  // The look splits the word 0x1C0D into character 0x0D (13) and scan code 0x1C but leaves it
  // queued, so GetKey still gets it below.
  EXPECT_EQ(base::PeekChar, 13);
  EXPECT_EQ(base::PeekScan, 0x1C);
  EXPECT_TRUE(base::KeyWaiting());
  EXPECT_EQ(base::GetKey(), 13);
}

TEST_F(KeyInputTest, HelpKeyInAHelpContextEmptiesTheKeyboardAndCallsHelp) {
  base::HelpKeysOn = true;
  base::HelpProc = RecordHelp;
  base::InputContext = 3;
  Push({kF1, Ascii('z')});
  // The look itself handles F1: RecordHelp gets 0x3B (59), the 'z' typed behind it is discarded,
  // and no key is reported.
  EXPECT_FALSE(base::KeyWaiting());
  EXPECT_EQ(gHelpScans, std::vector<std::uint8_t>{59});
  EXPECT_FALSE(platform::KeyAvailable());
  base::InputContext = 1;
  Push({kShiftF1});
  EXPECT_FALSE(base::KeyWaiting());
  Push({kCtrlF1});
  EXPECT_FALSE(base::KeyWaiting());
  Push({kF2});  // not a help key
  EXPECT_TRUE(base::KeyWaiting());
  // Shift-F1 adds 0x54 (84) and Ctrl-F1 0x5E (94); F2 adds nothing.
  EXPECT_EQ(gHelpScans, (std::vector<std::uint8_t>{59, 84, 94}));
}

TEST_F(KeyInputTest, HelpKeyOutsideAHelpContextIsAnOrdinaryKey) {
  base::HelpKeysOn = true;
  base::HelpProc = RecordHelp;
  // The other tests get help in contexts 1, 2 and 3; these values lie on both sides of those.
  const std::uint8_t contexts[] = {0, 8, 9};
  for (std::uint8_t context : contexts) {

    base::InputContext = context;
    Push({kF1});
    EXPECT_EQ(base::GetKey(), 0) << int(context);
    EXPECT_EQ(base::GetKey(), 59) << int(context);
  }
  base::InputContext = 3;
  // Context 3 would allow help, so here the switch alone makes F1 an ordinary key.
  base::HelpKeysOn = false;
  Push({kF1});
  EXPECT_EQ(base::GetKey(), 0);
  EXPECT_EQ(base::GetKey(), 59);
  EXPECT_TRUE(gHelpScans.empty());
}

TEST_F(KeyInputTest, HelpKeyWithoutHelpProcRaises220) {
  base::HelpKeysOn = true;
  base::InputContext = 2;
  Push({kF1});
  // With no routine to call, F1 is still not reported as a key; the caller learns of it through
  // ErrorCode.
  EXPECT_FALSE(base::KeyWaiting());
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "KORVEL Internal Error: NIL Help Proc");
}

TEST_F(KeyInputTest, KeySequenceSwallowsKeysUntilTyped) {
  base::KeySequence = "AB";
  Push({Ascii('a'), Ascii('x'), Ascii('a'), Ascii('b'), Ascii('c')});
  // One look takes one key: 'a' matches whatever its case, 'x' breaks the match, and the second
  // 'a' starts it again.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(base::KeyWaiting());
  EXPECT_EQ(base::KeySequence, "AB");
  EXPECT_FALSE(base::KeyWaiting());  // the fourth key completes it
  // Completing the sequence clears it, which lets the following 'c' through as a normal key.
  EXPECT_EQ(base::KeySequence, "");
  EXPECT_EQ(base::SequencePos, 0);
  EXPECT_EQ(base::GetKey(), 'c');
}

TEST_F(KeyInputTest, MismatchIsNotRetriedAsTheStartOfTheSequence) {
  base::KeySequence = "AAB";
  Push({Ascii('A'), Ascii('A'), Ascii('A'), Ascii('B')});
  // The third 'A' fails against 'B' and the position falls back to 0, where 'B' cannot start a
  // match. The last three keys spell AAB, yet the sequence stays in force.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(base::KeyWaiting());
  EXPECT_EQ(base::KeySequence, "AAB");
  EXPECT_EQ(base::SequencePos, 0);
}

TEST_F(KeyInputTest, SequenceIgnoresExtendedKeysAndHonoursCase) {
  base::KeySequence = "AB";
  Push({Ascii('a'), kUp, Ascii('b'), Ascii('q')});
  EXPECT_EQ(base::GetKey(), 'q');  // GetKey waits through the whole sequence
  EXPECT_EQ(base::KeySequence, "");

  base::KeySequence = "ab";
  base::KeySequenceCase = true;
  // With case honoured 'A' is a mismatch and is swallowed; the match begins at 'a'.
  Push({Ascii('A'), Ascii('a'), Ascii('b'), Ascii('r')});
  EXPECT_EQ(base::GetKey(), 'r');
  EXPECT_EQ(base::KeySequence, "");
}

int gIdleCalls = 0;
// Disturbs the cursor and DbaseCoords on purpose, the two things KeyWaiting has to put back after
// the hook.
void WanderingIdle() {
  ++gIdleCalls;
  platform::GotoXY(1, 1);
  base::DbaseCoords = true;
}

TEST_F(KeyInputTest, IdleHookRunsWhileNoKeyAndCursorAndCoordinatesComeBack) {
  gIdleCalls = 0;
  base::IdleHook = WanderingIdle;
  base::DbaseCoords = false;
  platform::GotoXY(5, 6);
  EXPECT_FALSE(base::KeyWaiting());
  EXPECT_EQ(gIdleCalls, 1);
  EXPECT_EQ(platform::WhereX(), 5);
  EXPECT_EQ(platform::WhereY(), 6);
  EXPECT_FALSE(base::DbaseCoords);
  Push({Ascii('k')});
  EXPECT_TRUE(base::KeyWaiting());
  // A queued key is found without running the hook, so the count stays at 1.
  EXPECT_EQ(gIdleCalls, 1);
}

// Supplies the key that GetKey is waiting for; with the queue empty, nothing else in the test
// would end that wait.
void TypeWhenIdle() {
  ++gIdleCalls;
  platform::PushKeyWord(0x011B);  // Esc
}

TEST_F(KeyInputTest, GetKeyRunsTheIdleHookWhileItWaits) {
  gIdleCalls = 0;
  base::IdleHook = TypeWhenIdle;
  EXPECT_EQ(base::GetKey(), 27);
  EXPECT_EQ(gIdleCalls, 1);
}

TEST_F(KeyInputTest, WaitKeyReadsEveryKeyTypedAheadWithBothBytes) {
  platform::GotoXY(1, 3);
  Push({Ascii('a'), kUp, Ascii('b')});
  // WaitKey must take both halves of kUp; a zero read without its scan code would leave ExtPending
  // set for the next reader.
  base::WaitKey("Press any key");
  EXPECT_FALSE(platform::KeyAvailable());
  EXPECT_FALSE(base::ExtPending);
  EXPECT_EQ(base::InputContext, 0);
  EXPECT_EQ(platform::ScreenRowBytes(3).substr(0, 14), "Press any key ");
  // The prompt has 13 characters, so the cursor rests in column 14 of the same row.
  EXPECT_EQ(platform::WhereX(), 14);  // no line end
}

TEST_F(KeyInputTest, KeyWaitingSleepsInAWaitButNotBetweenRecords) {
  // This look comes before the counting because a pause depends on what happened since the
  // previous look.
  EXPECT_FALSE(base::KeyWaiting());
  int before = platform::IdlePauses();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(base::KeyWaiting());  // a message box waiting
  EXPECT_EQ(platform::IdlePauses(), before + 3);

  int h = -1;
  // Writing to /dev/null keeps nothing, but it is file activity between two looks, and that is
  // what holds off the pause.
  ASSERT_EQ(platform::FileOpen("/dev/null", platform::OpenMode::Write, h), 0);
  before = platform::IdlePauses();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(platform::FileWrite(h, "r", 1), 0);  // a report's record between the looks
    EXPECT_FALSE(base::KeyWaiting());
  }
  EXPECT_EQ(platform::IdlePauses(), before);
  platform::FileClose(h);

  Push({Ascii('k')});
  EXPECT_TRUE(base::KeyWaiting());
  EXPECT_EQ(platform::IdlePauses(), before);
}

}  // namespace

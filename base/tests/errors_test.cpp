// The error state, the error texts and the error display with its halt.
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/exit_chain.h"
#include "base/hooks.h"
#include "base/key_input.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

struct TextCase {
  std::uint16_t code;
  const char* text;
};

TEST(ErrorText, GivesTheTableTextAndUndefinedErrorForGaps) {
  const TextCase cases[] = {
      {1, "Invalid DOS function code"},
      {4, "Too many open files"},
      {18, "Too many open files"},
      {14, "Unknown unit"},
      {20, "Unknown unit"},
      {7, "Undefined error"},
      {0, "Undefined error"},
      {37, "Undefined error"},
      {49, "Undefined error"},
      {61, "Undefined error"},
      {99, "Undefined error"},
      {60, "Remote adapter incompatible"},
      {101, "Disk write error (probable cause: not enough space on disk)."},
      {150, "Disk write-protected"},
      {161, "Device read fault"},
      {162, "File already open or hardware failure"},
      {163, "Undefined error"},
      {209, "Overlay file read error"},
      {222, "Corrupted index file"},
      {227, "Insufficient disk space "},
      {228, "Undefined error"},
      {254, "Korvel internal error"},
      {1006, "Undefined error"},
      {1019, "Invalid memo operation: database not open or no memo field in database"},
      {1103, "Invalid Operation "},
      {1202, "Semaphore file error"},
      {1203, "Network Error"},
      {1250, "Network Error"},
      {1299, "Network Error"},
      {1300, "File format not supported"},
      {1301, "Undefined error"},
      {65535, "Undefined error"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(base::ErrorText(c.code), c.text) << "code " << c.code;
}

class ErrorStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetErrors(true);
  }
  void TearDown() override {
    testsupport::ResetErrors(true);
  }
};

TEST_F(ErrorStateTest, CodeZeroStoresTheMessageAndTheProgramGoesOn) {
  base::SetBaseError(0, "nothing wrong");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(base::ErrorMsg, "nothing wrong");
}

TEST_F(ErrorStateTest, WithErrorsNotShownTheSetterReturnsAndKeepsTheState) {
  base::ShowErrors = false;
  base::SetBaseError(220, "first [GO]");
  EXPECT_EQ(base::ErrorCode, 220);
  base::SetBaseError(212, base::ErrorMsg);  // the message itself may be passed
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "first [GO]");
  EXPECT_EQ(base::TakeErrorMsg(), "first [GO]");
  EXPECT_EQ(base::ErrorMsg, "");
  EXPECT_EQ(base::ErrorCode, 212);  // taking the message leaves the code
}

TEST_F(ErrorStateTest, MessageIsKeptToTwoHundredFiftyFiveCharacters) {
  base::ShowErrors = false;
  base::SetBaseError(1, std::string(300, 'm'));
  EXPECT_EQ(base::ErrorMsg.size(), 255u);
}

int gHookCalls = 0;
void CountingHook() { ++gHookCalls; }

TEST_F(ErrorStateTest, ErrorHookReplacesTheDisplayAndKeepsCodeAndMessage) {
  platform::StartPresenter(platform::PresenterKind::Headless);
  platform::ResetTextWindow();
  platform::ClrScr();
  gHookCalls = 0;
  base::ErrorHook = CountingHook;
  base::SetBaseError(222, "Corrupt [USE]");
  EXPECT_EQ(gHookCalls, 1);
  EXPECT_EQ(base::ErrorCode, 222);
  EXPECT_EQ(base::ErrorMsg, "Corrupt [USE]");
  EXPECT_EQ(platform::ScreenText().find("Program halted."), std::string::npos);
}

// ---- The display in a child process: it halts. ----

// What the child leaves for the parent: written by an exit procedure, so it
// also shows that the chain ran after the display.
std::string gDumpPath;
void (*gSavedExit)() = nullptr;
int gIdleCalls = 0;

void DumpScreenExit() {
  base::ExitProc = gSavedExit;
  std::ofstream out(gDumpPath, std::ios::binary);
  for (int row = 1; row <= 25; ++row) {
    std::string bytes = platform::ScreenRowBytes(row);
    out << bytes << '|' << static_cast<int>(platform::CellAttr(platform::GetCell(1, row))) << '\n';
  }
  out << "cursor " << platform::CursorCol() << ' ' << platform::CursorRow() << '\n';
  out << "window " << platform::WindowTop() << ' ' << platform::WindowBottom() << '\n';
  out << "msg [" << base::ErrorMsg << "]\n";
  out << "idle " << gIdleCalls << " keys " << (platform::KeyAvailable() ? 1 : 0) << '\n';
}

// The idle procedure stands for the user: the first time the display waits,
// a key (an extended one, then a plain one) is typed.
void TypeKeysWhenIdle() {
  if (gIdleCalls++ == 0) {
    platform::PushKeyWord(0x4800);  // Up
    platform::PushKeyWord(0x1E61);  // 'a'
  }
}

class ErrorDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDumpPath = tmp_.Path("screen.txt");
  }

  // Runs in the child: a screen full of 'X' in 1Fh, then the error.
  static void RaiseInChild(std::uint16_t code, const std::string& msg, bool wait) {
    platform::StartPresenter(platform::PresenterKind::Headless);
    base::BaseSupportInit();
    platform::ResetTextWindow();
    FillScreen(platform::MakeCell('X', 0x1F));
    platform::GotoXY(10, 20);
    gSavedExit = base::ExitProc;
    base::ExitProc = DumpScreenExit;
    base::WaitAfterError = wait;
    if (wait) {
      platform::PushKeyWord(0x1C0D);  // typed ahead: dropped before the wait
      base::IdleHook = TypeKeysWhenIdle;
    }
    base::SetBaseError(code, msg);
  }

  std::vector<std::string> ReadDump() {
    std::ifstream in(gDumpPath, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  static std::string Row(const std::string& text) {  // 80 columns and the attribute of column 1
    std::string r = text;
    r.resize(80, ' ');
    return r;
  }

  testsupport::TempDir tmp_{"errdisp-"};
};

TEST_F(ErrorDisplayTest, ShowsTheRowsYellowOnBlackAndEndsWithTheCode) {
  EXPECT_EXIT(RaiseInChild(18, "Cannot open ASSETS.DBF [USE]", false), ::testing::ExitedWithCode(18), "");
  const auto lines = ReadDump();
  ASSERT_GE(lines.size(), 29u);
  EXPECT_EQ(lines[0], Row("") + "|14");
  EXPECT_EQ(lines[1], Row("Program halted.") + "|14");
  EXPECT_EQ(lines[2], Row("Error #  18 (Too many open files)") + "|14");
  EXPECT_EQ(lines[3], Row("Cannot open ASSETS.DBF [USE]") + "|14");
  EXPECT_EQ(lines[4], std::string(80, '-') + "|14");
  EXPECT_EQ(lines[5], Row("") + "|14");                // last row of the 6-row window
  EXPECT_EQ(lines[6], std::string(80, 'X') + "|31");   // the rest is untouched
  EXPECT_EQ(lines[25], "cursor 1 7");
  EXPECT_EQ(lines[26], "window 1 25");
  EXPECT_EQ(lines[27], "msg []");                      // the display took the message
}

TEST_F(ErrorDisplayTest, CodeFieldIsThreeWideOrTheCodesOwnWidth) {
  EXPECT_EXIT(RaiseInChild(7, "m", false), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(ReadDump()[2], Row("Error #   7 (Undefined error)") + "|14");
  EXPECT_EXIT(RaiseInChild(1250, "m", false), ::testing::ExitedWithCode(1250 & 0xFF), "");
  EXPECT_EQ(ReadDump()[2], Row("Error # 1250 (Network Error)") + "|14");
}

TEST_F(ErrorDisplayTest, ExitStatusIsTheLowEightBitsOfTheCode) {
  EXPECT_EXIT(RaiseInChild(1019, "[EditMemo]", false), ::testing::ExitedWithCode(251), "");
  EXPECT_EXIT(RaiseInChild(1300, "x", false), ::testing::ExitedWithCode(20), "");
  EXPECT_EXIT(RaiseInChild(222, "x", false), ::testing::ExitedWithCode(222), "");
}

// A heading given with the error (a damaged table raises the code of a
// corrupt index) heads that error only: an error raised after it, even of
// the same code, has the code's own text again.
TEST_F(ErrorDisplayTest, AHeadingGivenWithTheErrorHeadsThatErrorOnly) {
  // In the child: the headed error, shown at once or kept with errors off and
  // followed by a plain one of the same code.
  auto raise = [](bool plainAfter) {
    platform::StartPresenter(platform::PresenterKind::Headless);
    base::BaseSupportInit();
    platform::ResetTextWindow();
    gSavedExit = base::ExitProc;
    base::ExitProc = DumpScreenExit;
    base::ShowErrors = !plainAfter;
    base::SetBaseErrorHeaded(222, "Corrupted database file", "/data/Assets.dbf is a damaged table");
    base::ShowErrors = true;
    base::SetBaseError(222, "Index file corrupted. ");
  };
  auto headed = [&] { raise(false); };
  auto thenPlain = [&] { raise(true); };
  EXPECT_EXIT(headed(), ::testing::ExitedWithCode(222), "");
  EXPECT_EQ(ReadDump()[2], Row("Error # 222 (Corrupted database file)") + "|14");
  EXPECT_EQ(ReadDump()[3], Row("/data/Assets.dbf is a damaged table") + "|14");
  EXPECT_EXIT(thenPlain(), ::testing::ExitedWithCode(222), "");
  EXPECT_EQ(ReadDump()[2], Row("Error # 222 (Corrupted index file)") + "|14");
}

TEST_F(ErrorDisplayTest, TwoLineMessageMakesASevenRowWindow) {
  EXPECT_EXIT(RaiseInChild(2, "File DATA.DBF\r\nnot found [USE]", false), ::testing::ExitedWithCode(2), "");
  const auto lines = ReadDump();
  EXPECT_EQ(lines[3], Row("File DATA.DBF") + "|14");
  EXPECT_EQ(lines[4], Row("not found [USE]") + "|14");
  EXPECT_EQ(lines[5], std::string(80, '-') + "|14");
  EXPECT_EQ(lines[6], Row("") + "|14");
  EXPECT_EQ(lines[7], std::string(80, 'X') + "|31");
  EXPECT_EQ(lines[25], "cursor 1 8");
}

TEST_F(ErrorDisplayTest, WaitAfterErrorAddsThePromptAndReadsEveryKey) {
  EXPECT_EXIT(RaiseInChild(2, "one\r\ntwo", true), ::testing::ExitedWithCode(2), "");
  const auto lines = ReadDump();
  EXPECT_EQ(lines[5], Row("Press any key to continue.") + "|14");
  EXPECT_EQ(lines[6], std::string(80, '-') + "|14");
  EXPECT_EQ(lines[7], Row("") + "|14");                // 8-row window
  EXPECT_EQ(lines[8], std::string(80, 'X') + "|31");
  EXPECT_EQ(lines[25], "cursor 1 9");
  // The key typed ahead was dropped, the display waited (idle), and the keys
  // typed then were all read, both bytes of the extended one included.
  // (The idle procedure runs once more when the draining finds no key.)
  EXPECT_EQ(lines[28], "idle 2 keys 0");
}

TEST_F(ErrorDisplayTest, LongMessagesAndHeadingsKeepTheTopRowsAndTheWindowHoldsEveryRow) {
  // A message runs on into the next rows; the window counts them, so the
  // empty row, "Program halted." and the heading stay at the top. A line of
  // exactly 80 characters goes on to the next row before its line end.
  const std::string path = "/data/companies/" + std::string(200, 'p') + "/ASSETS.DBF";
  struct {
    std::uint16_t code;
    std::string msg;
    int headingRows, msgRows;
  } cases[] = {
      {2, std::string(79, 'a'), 1, 1},
      {2, std::string(80, 'b'), 1, 2},
      {2, std::string(160, 'c'), 1, 3},
      {2, std::string(241, 'd'), 1, 4},
      {2, "Failure to open " + path.substr(0, 239 - 16) + " [OpenDbf]", 1, 4},
      {2, std::string(100, 'e') + "\r\n" + std::string(30, 'f'), 1, 3},
      {1019, std::string(120, 'g'), 2, 2},  // its heading is 85 characters wide
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(RaiseInChild(c.code, c.msg, false), ::testing::ExitedWithCode(c.code & 0xFF), "");
    const auto lines = ReadDump();
    ASSERT_GE(lines.size(), 29u);
    EXPECT_EQ(lines[0], Row("") + "|14") << c.msg.size();
    EXPECT_EQ(lines[1], Row("Program halted.") + "|14") << c.msg.size();
    std::string heading = "Error # " + std::string(c.code < 100 ? "  " : "") + std::to_string(c.code) + " (" +
                          std::string(base::ErrorText(c.code)) + ")";
    EXPECT_EQ(lines[2].substr(0, 80), Row(heading.substr(0, 80))) << c.msg.size();
    const int msgTop = 2 + c.headingRows;
    std::string shown;
    for (int r = msgTop; r < msgTop + c.msgRows; ++r) shown += lines[static_cast<std::size_t>(r)].substr(0, 80);
    EXPECT_NE(shown.find(c.msg.substr(0, 50)), std::string::npos) << c.msg.size();
    const int dash = msgTop + c.msgRows;
    EXPECT_EQ(lines[static_cast<std::size_t>(dash)], std::string(80, '-') + "|14") << c.msg.size();
    EXPECT_EQ(lines[static_cast<std::size_t>(dash + 1)], Row("") + "|14") << c.msg.size();
    EXPECT_EQ(lines[static_cast<std::size_t>(dash + 2)], std::string(80, 'X') + "|31") << c.msg.size();
    EXPECT_EQ(lines[25], "cursor 1 " + std::to_string(dash + 3)) << c.msg.size();
  }
}

TEST_F(ErrorDisplayTest, MessageTallerThanTheScreenUsesTheWholeScreen) {
  std::string msg;
  for (int i = 10; i < 40; ++i) msg += "L" + std::to_string(i) + "\r\n";
  EXPECT_EXIT(RaiseInChild(5, msg, false), ::testing::ExitedWithCode(5), "");
  const auto lines = ReadDump();
  // The writes scroll the whole screen: the dash line wraps onto the last row.
  EXPECT_EQ(lines[24], Row("") + "|14");
  EXPECT_EQ(lines[23], std::string(80, '-') + "|14");
  EXPECT_EQ(lines[22], Row("") + "|14");  // the line end after the message's own
  EXPECT_EQ(lines[21], Row("L39") + "|14");
}

TEST_F(ErrorDisplayTest, FifthTableSlotIsTheErrorDisplay) {
  auto child = [] {
    RaiseInChild(0, "", false);  // code 0: the display returns
    // Every other slot stays empty until the table engine fills it.
    if (base::TableHooks.NextPhysical || base::TableHooks.RecNo || base::TableHooks.SetRelation) return;
    base::ErrorCode = 223;
    base::ErrorMsg = "[SET_INDEX_TO]";
    base::TableHooks.ShowErrorAndHalt();
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(223), "");
  EXPECT_EQ(ReadDump()[2], Row("Error # 223 (Index version mismatch)") + "|14");
}

}  // namespace

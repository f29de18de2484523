// The printer device on the LPT1 sink (a file in a temp directory), with the
// printer's faults simulated and the wait prompt read back off the screen.
#include "base/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/tests/support_printer_sink.h"
#include "base/exit_chain.h"
#include "base/hooks.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/error_state.h"

namespace {

namespace fs = std::filesystem;

// Starts with a blank because the tests join it straight onto a status text: "Paper OUT." gives
// "Paper OUT. Waiting for printer. ...", and the busy case, whose status text is empty, expects a
// row that begins with the blank.
constexpr const char* kWaitText = " Waiting for printer.  Press <Esc> to abort.";

// What the idle hook saw on the top row, and what it does next.
std::vector<std::string> gTopRows;
int gIdleCalls = 0;
// The ways a test lets the wait end: a key that aborts it, or a change in the printer or the file
// that lets the write go on. SetUp selects PressEsc, so a test that wants the text to arrive must
// choose another before it prints.
enum class IdleAction { PressEsc, ClearFault, ClearFaultAfterTwo, LiftFileSizeLimit };
IdleAction gIdleAction = IdleAction::PressEsc;
// Must be filled by getrlimit before LiftFileSizeLimit is used, since the hook sets the process
// limit from it and its initial value is a limit of zero.
rlimit gSavedFileSizeLimit{};

// Runs from inside the device's wait, so the calling test is still in the middle of its write. The
// row is recorded before the action is taken, which makes gTopRows[0] the prompt as it stood
// before any key or repair.
void WatchTopRow() {
  ++gIdleCalls;
  gTopRows.push_back(platform::ScreenRowBytes(1));
  switch (gIdleAction) {
    case IdleAction::PressEsc:
      platform::PushKeyWord(0x011B);
      break;
    case IdleAction::ClearFault:
      platform::SimulatePrinterFault(0, platform::PrinterFault::None);
      break;
    case IdleAction::ClearFaultAfterTwo:
      // First a key that does not end the wait, then the printer is mended.
      if (gIdleCalls >= 2) platform::SimulatePrinterFault(0, platform::PrinterFault::None);
      else platform::PushKeyWord('x');
      break;
    case IdleAction::LiftFileSizeLimit:
      setrlimit(RLIMIT_FSIZE, &gSavedFileSizeLimit);
      break;
  }
}

class PrinterDevice : public ::testing::Test {
 protected:
  // The sink comes first because a failed ASSERT_TRUE leaves SetUp at once. The printer starts
  // switched on and ready, with echo and alternate file off, so each test changes only what it is
  // about.
  void SetUp() override {
    ASSERT_TRUE(testsupport::StartPrinterSink("printerdev", sink_));
    base::IdleHook = WatchTopRow;
    base::PrinterPort = 0;
    base::PrinterOn = true;
    base::PrinterEcho = false;
    base::AltFileOn = false;
    base::AltFileName.clear();
    base::AltFile = -1;
    gTopRows.clear();
    gIdleCalls = 0;
    gIdleAction = IdleAction::PressEsc;
    // A recognisable top row, to see that the wait puts it back.
    for (int col = 1; col <= 80; ++col) platform::PutCell(col, 1, platform::MakeCell('=', 0x1E));
  }
  // The driver's exit runs before the sink is removed, because it closes the output files that lie
  // in the sink's directory. The fault and the hook are process-wide and would otherwise reach
  // into the next test.
  void TearDown() override {
    platform::SimulatePrinterFault(0, platform::PrinterFault::None);
    base::PrinterDriverExit();
    base::IdleHook = nullptr;
    testsupport::ResetErrors(true);
    base::PrinterOn = false;
    testsupport::RemovePrinterSink(sink_);
  }
  std::string Printed() { return testsupport::Printed(sink_); }
  testsupport::PrinterSink sink_;
};

TEST_F(PrinterDevice, TextGoesToTheSinkByteForByte) {
  std::string text;
  // 300 bytes run through all 256 byte values and then 0 to 43 again, so NUL, CR, LF and Esc
  // inside a text must pass unchanged. Only PrinterWriteLn adds a line end.
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>(i & 0xFF));  // over two buffers
  base::PrinterWrite(text);
  base::PrinterWriteLn("end");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(base::PrinterWaitFlag, 0);
  EXPECT_EQ(Printed(), text + "end\r\n");
  EXPECT_EQ(gIdleCalls, 0);  // a ready printer never waits
}

TEST_F(PrinterDevice, TextGoesOutABufferAtATime) {
  std::string text;
  for (int i = 0; i < 150000; ++i) text.push_back(static_cast<char>(i * 31 % 256));
  // The transfer count is taken as a difference, so transfers made before this write do not
  // matter. 150000 bytes are two buffers of 65536 and a rest of 18928, which makes three.
  const std::uint64_t before = platform::PrinterPortTransfers();
  base::PrinterWrite(text);
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(platform::PrinterPortTransfers() - before, 3u);  // 64 KiB, 64 KiB and the rest
  EXPECT_EQ(Printed(), text);
}

// The sink file is made by output, not by the driver's start: with PrinterOn false a write neither
// opens the port nor leaves an empty file behind.
TEST_F(PrinterDevice, NothingPrintedLeavesThePortUntouched) {
  base::PrinterDriverInit();
  base::PrinterOn = false;
  base::PrinterWrite("not for the printer");
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  base::PrinterDriverExit();
  EXPECT_FALSE(fs::exists(sink_.file));
}

TEST_F(PrinterDevice, EchoAndAlternateFileGetTheTextToo) {
  base::PrinterOn = false;
  base::PrinterEcho = true;
  base::AltFileOn = true;
  base::AltFileName = sink_.dir + "/alt.txt";
  // The alternate file has to be open before anything is printed; the handle lands in
  // base::AltFile, where SetUp had put -1.
  ASSERT_EQ(platform::FileCreate(base::AltFileName, base::AltFile), 0);
  platform::GotoXY(1, 5);
  base::PrinterWriteLn("Total 1,234.50");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(platform::ScreenRowBytes(5), testsupport::Padded("Total 1,234.50"));
  base::PrinterDriverExit();  // closes the alternate file
  EXPECT_EQ(base::AltFile, -1);
  EXPECT_EQ(testsupport::ReadBytes(sink_.dir + "/alt.txt"), "Total 1,234.50\r\n");
  EXPECT_FALSE(fs::exists(sink_.file));
}

// AltFile still holds the -1 of SetUp, so a name and the switch alone do not open the file. The
// printer is off, which leaves the alternate file as the only possible source of the 103.
TEST_F(PrinterDevice, AlternateFileNotOpenIsAnOutputError) {
  base::PrinterOn = false;
  base::AltFileOn = true;
  base::AltFileName = "REPORT.TXT";
  base::PrinterWrite("x");
  EXPECT_EQ(base::ErrorCode, 103);
  EXPECT_EQ(base::ErrorMsg, "Output error, alternate file: REPORT.TXT");
}

TEST_F(PrinterDevice, StatusTextsOfTheWaitPrompt) {
  const struct { platform::PrinterFault fault; const char* text; std::uint8_t status; } cases[] = {
      {platform::PrinterFault::PaperOut, "Paper OUT.", 32},
      {platform::PrinterFault::TimeOut, "Not Selected or Paper Out.", 64},
      {platform::PrinterFault::Busy, "", 16},
  };
  gIdleAction = IdleAction::ClearFault;
  for (const auto& c : cases) {
    gTopRows.clear();
    platform::SimulatePrinterFault(0, c.fault);
    // The status is read before the write, because the hook clears the fault during the wait and
    // the bit would be gone afterwards.
    EXPECT_EQ(base::PrinterStatus(0), c.status);
    base::PrinterWrite("A");
    ASSERT_FALSE(gTopRows.empty()) << c.text;
    EXPECT_EQ(gTopRows[0], testsupport::Padded(std::string(c.text) + kWaitText));
    EXPECT_EQ(base::ErrorCode, 0);
  }
  // One "A" for each of the three cases: a byte held up by a fault is printed once after the
  // repair, neither lost nor repeated.
  EXPECT_EQ(Printed(), "AAA");
}

// The port's path runs through a directory that does not exist, so opening it fails and the status
// has no bit set at all. PrinterStatus counts ports from 0, while PrinterReady takes 1 for the
// same printer.
TEST_F(PrinterDevice, SinkThatCannotBeOpenedShowsNotSelectedAndEscAborts) {
  setenv("LPT1", (sink_.dir + "/no/such/dir/out").c_str(), 1);
  EXPECT_EQ(base::PrinterStatus(0), 0);
  EXPECT_FALSE(base::PrinterReady(1));
  base::PrinterWrite("lost");
  ASSERT_EQ(gTopRows.size(), 1u);
  EXPECT_EQ(gTopRows[0], testsupport::Padded(std::string("Printer NOT selected.") + kWaitText));
  EXPECT_EQ(base::ErrorCode, 160);
  EXPECT_EQ(base::ErrorMsg, "Program Aborted by User due to Printer Error.");
}

// /dev/full can be opened, but writing to it fails for lack of space. The trouble therefore shows
// up in the write itself, and the prompt names the system's cause instead of a printer status.
TEST_F(PrinterDevice, AFullDiskShowsItsCauseAndEscAborts) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  setenv("LPT1", "/dev/full", 1);
  base::PrinterWrite("journal page");
  ASSERT_EQ(gTopRows.size(), 1u);
  EXPECT_EQ(gTopRows[0], testsupport::Padded(std::string("LPT1: no space left on device.") + kWaitText));
  EXPECT_EQ(base::ErrorCode, 160);
  EXPECT_EQ(base::ErrorMsg, "Program Aborted by User due to Printer Error.");
  EXPECT_EQ(platform::ScreenRowBytes(1), std::string(80, '='));
}

TEST_F(PrinterDevice, PrintingGoesOnFromTheFirstByteTheFileDidNotTake) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>('A' + i % 23));
  getrlimit(RLIMIT_FSIZE, &gSavedFileSizeLimit);
  struct sigaction ign {}, saved {};
  ign.sa_handler = SIG_IGN;
  // Writing past the file size limit raises SIGXFSZ, which by default kills the process. It has to
  // be ignored before the limit is lowered, so that the write fails with an error the device can
  // show.
  sigaction(SIGXFSZ, &ign, &saved);
  rlimit low = gSavedFileSizeLimit;
  // Only the soft limit is lowered, so the hook may raise it again without privileges. The file
  // has room for 1500 of the 5000 bytes; after the prompt the other 3500 must follow, without
  // starting again from the first.
  low.rlim_cur = 1500;
  setrlimit(RLIMIT_FSIZE, &low);
  gIdleAction = IdleAction::LiftFileSizeLimit;  // room again while the prompt waits
  base::PrinterWrite(text);
  // Sets the limit back even if the hook was never called, since it holds for the whole process
  // and would also cut off files written by later tests.
  setrlimit(RLIMIT_FSIZE, &gSavedFileSizeLimit);
  sigaction(SIGXFSZ, &saved, nullptr);
  ASSERT_FALSE(gTopRows.empty());
  EXPECT_EQ(gTopRows[0], testsupport::Padded(std::string("LPT1: file too large.") + kWaitText));
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(Printed(), text);  // every byte once, in order
}

// Without a hook no key ever arrives, so the device must give up by itself instead of waiting
// forever. The code is 160 as after Esc, but the message is the cause and not the abort by the
// user.
TEST_F(PrinterDevice, AWaitThatNoKeyCanEndAbortsWithTheCause) {
  // No terminal and no key left: nothing can end the wait but the printer.
  base::IdleHook = nullptr;
  const bool haveFull = access("/dev/full", W_OK) == 0;
  const struct {
    std::string sink;
    platform::PrinterFault fault;
    const char* message;
  } cases[] = {
      {"/dev/full", platform::PrinterFault::None, "LPT1: no space left on device"},
      {sink_.dir + "/no/such/dir/out", platform::PrinterFault::None, "Printer NOT selected."},
      {sink_.file, platform::PrinterFault::PaperOut, "Paper OUT."},
  };
  for (const auto& c : cases) {
    if (c.sink == "/dev/full" && !haveFull) continue;
    SCOPED_TRACE(c.message);
    // The port is closed so that the next write opens the sink named by the new LPT1 setting. The
    // error code is cleared as well, because a 160 left from the case before would swallow the
    // write.
    platform::ClosePrinterPorts();
    base::ErrorCode = 0;
    setenv("LPT1", c.sink.c_str(), 1);
    platform::SimulatePrinterFault(0, c.fault);
    base::PrinterWrite("lost");
    EXPECT_EQ(base::ErrorCode, 160);
    EXPECT_EQ(base::ErrorMsg, c.message);
    EXPECT_EQ(platform::ScreenRowBytes(1), std::string(80, '='));
    platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  }
  EXPECT_EQ(Printed(), "");
}

TEST_F(PrinterDevice, PaperOutWaitsThenResumesWithTheSameByteAndPutsTheRowBack) {
  base::PrinterWrite("AB");
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  // The first idle call types an "x", which must leave the wait running; the second mends the
  // printer. Hence at least two recorded rows.
  gIdleAction = IdleAction::ClearFaultAfterTwo;
  platform::Window(11, 10, 70, 15);  // a text window away from the top
  // The cursor position counts from the window's corner, while ScreenRowBytes counts screen rows.
  // The prompt has to appear on screen row 1, not on the window's first line, row 10, and the
  // window, cursor, text and colours must all be as before.
  platform::GotoXY(7, 3);
  base::PrinterWrite("CD");
  ASSERT_GE(gTopRows.size(), 2u);
  EXPECT_EQ(gTopRows[0], testsupport::Padded(std::string("Paper OUT.") + kWaitText));
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(platform::ScreenRowBytes(1), std::string(80, '='));
  EXPECT_EQ(platform::CellAttr(platform::GetCell(1, 1)), 0x1E);
  EXPECT_EQ(platform::ScreenRowBytes(10), std::string(80, ' '));
  EXPECT_EQ(platform::WindowLeft(), 11);
  EXPECT_EQ(platform::WindowTop(), 10);
  EXPECT_EQ(platform::WindowRight(), 70);
  EXPECT_EQ(platform::WindowBottom(), 15);
  EXPECT_EQ(platform::WhereX(), 7);
  EXPECT_EQ(platform::WhereY(), 3);
  EXPECT_EQ(Printed(), "ABCD");
}

// Code 160 acts as a latch: "second" is dropped by Esc, and "third" is dropped although the
// printer is mended by then. Only clearing ErrorCode lets "fourth" through.
TEST_F(PrinterDevice, EscDuringTheWaitDropsTheRestAndAllLaterOutput) {
  base::PrinterWrite("first ");
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  base::PrinterWrite("second");
  EXPECT_EQ(base::ErrorCode, 160);
  EXPECT_EQ(platform::ScreenRowBytes(1), std::string(80, '='));
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  base::PrinterWrite("third");  // swallowed until a program clears the code
  EXPECT_EQ(base::ErrorCode, 160);
  base::ErrorCode = 0;
  base::PrinterWrite("fourth");
  EXPECT_EQ(Printed(), "first fourth");
}

// Numbers 1 to 3 name printers of their own; 0, 4 and 7 fall back to printer one, which has a
// sink. So 7 is ready while 2 and 3 are not.
TEST_F(PrinterDevice, ReadyTestsTakeOtherPortNumbersAsPrinterOne) {
  EXPECT_TRUE(base::LptReady(7));
  EXPECT_TRUE(base::PrinterReady(4));
  EXPECT_FALSE(base::LptReady(2));  // no LPT2 setting: no printer
  EXPECT_FALSE(base::PrinterReady(3));
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  EXPECT_FALSE(base::LptReady(1));
  EXPECT_FALSE(base::PrinterReady(0));
  platform::SimulatePrinterFault(0, platform::PrinterFault::TimeOut);
  EXPECT_FALSE(base::LptReady(1));
  platform::SimulatePrinterFault(0, platform::PrinterFault::Busy);
  EXPECT_TRUE(base::LptReady(1));  // selected, paper present: the I/O bits are not asked
}

// The halt: Esc with errors shown ends the program with 160 after the exit
// chain, the printer's exit closing the sink.
std::string gDumpPath;
void (*gSavedExit)() = nullptr;
// Puts the saved link back first, so that the rest of the exit chain still runs after it. The
// screen goes into a file because it belongs to the child process and is lost when that ends.
void DumpScreenExit() {
  base::ExitProc = gSavedExit;
  std::ofstream out(gDumpPath, std::ios::binary);
  for (int row = 2; row <= 4; ++row) out << platform::ScreenRowBytes(row) << "\n";
}

// Runs in the child process of the death test. The dump is hooked in after both init calls, so
// that it heads the chain and keeps their exits as its next link. Should the halt fail to come,
// the exit code is 1 and not 160.
void AbortWithErrorsShown(const std::string& sink) {
  setenv("LPT1", sink.c_str(), 1);
  platform::StartPresenter(platform::PresenterKind::Headless);
  base::BaseSupportInit();
  base::PrinterDriverInit();
  gSavedExit = base::ExitProc;
  base::ExitProc = DumpScreenExit;
  base::ShowErrors = true;
  base::PrinterOn = true;
  base::IdleHook = WatchTopRow;
  gIdleAction = IdleAction::PressEsc;
  base::PrinterWrite("printed ");
  platform::SimulatePrinterFault(0, platform::PrinterFault::PaperOut);
  base::PrinterWrite("never");
  std::exit(1);  // not reached
}

TEST_F(PrinterDevice, EscWithErrorsShownHaltsWithDeviceWriteFault) {
  // Set before the child starts, which inherits the path; what the child stores in variables never
  // comes back, so the parent checks the files. The three lines read are screen rows 2 to 4.
  gDumpPath = sink_.dir + "/screen.txt";
  EXPECT_EXIT(AbortWithErrorsShown(sink_.file), ::testing::ExitedWithCode(160), "");
  std::ifstream in(gDumpPath, std::ios::binary);
  std::string halted, code, message;
  std::getline(in, halted);
  std::getline(in, code);
  std::getline(in, message);
  EXPECT_EQ(halted, testsupport::Padded("Program halted."));
  EXPECT_EQ(code, testsupport::Padded("Error # 160 (Device write fault)"));
  EXPECT_EQ(message, testsupport::Padded("Program Aborted by User due to Printer Error."));
  EXPECT_EQ(testsupport::ReadBytes(sink_.file), "printed ");
}

}  // namespace

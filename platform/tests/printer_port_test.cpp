/*
 * Checks the printer ports from the outside, through the status byte, the trouble text, the
 * failure notes and the bytes that reach the sink. An LPT variable names the sink, either a file
 * or, after a leading "\|", a spooler command; a status query only judges that setting, the first
 * write opens it, and closing flushes the job out and settles the spooler's fate. Port numbers
 * count from 0, so port 0 is LPT1. Ports, simulated faults, the spooler wait and the environment
 * belong to the whole process, so the fixture resets ports, faults and variables around each test.
 */
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// An executable shell script (the spooler of a test).
void WriteScript(const std::string& path, const std::string& body) {
  {
    // The inner block closes the stream before the script is made executable and run: Linux
    // refuses to execute a file that is still open for writing. Truncation lets a test reuse one
    // path for several scripts.
    std::ofstream out(path, std::ios::trunc);
    out << "#!/bin/sh\n" << body << "\n";
  }
  chmod(path.c_str(), 0755);
}

class PrinterPort : public ::testing::Test {
 protected:
  void SetUp() override {
    // Variables inherited from the developer's shell would otherwise send test output to a real
    // sink and hide the default for LPT1.
    for (const char* v : {"LPT1", "LPT2", "LPT3"}) unsetenv(v);
    platform::ClosePrinterPorts();
  }
  void TearDown() override {
    // Faults are cleared on every port, since one left behind would make the next test's port
    // report trouble.
    for (int p = 0; p < platform::kPrinterPorts; ++p) platform::SimulatePrinterFault(p, platform::PrinterFault::None);
    platform::ClosePrinterPorts();
    for (const char* v : {"LPT1", "LPT2", "LPT3"}) unsetenv(v);
  }
  void Send(int port, const std::string& bytes) {
    // The cast keeps bytes from 0x80 up as 128 to 255 where char is signed. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    for (char c : bytes) ASSERT_EQ(platform::PrinterPortWrite(port, static_cast<std::uint8_t>(c)), 0x90);
  }
  testsupport::TempDir tmp_{"printerport"};
  // Initialised from tmp_, so it must stay declared after it.
  std::string dir_ = tmp_.path;
};

TEST_F(PrinterPort, FileSinkOpensAtFirstUseAndAppends) {
  std::string path = dir_ + "/out.prn";
  {
    std::ofstream old(path, std::ios::binary);
    old << "before\r\n";
  }
  setenv("LPT1", path.c_str(), 1);
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
  EXPECT_FALSE(platform::PrinterPortOpen(0));  // a status query opens nothing
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The five bytes are A, B, 0, 0xFF and form feed.
  Send(0, std::string("AB\0\xFF\f", 5));
  EXPECT_TRUE(platform::PrinterPortOpen(0));
  platform::ClosePrinterPort(0);
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  // 13 is the 8 old bytes of "before\r\n" plus the 5 sent, which shows that the sink appends and
  // changes no byte.
  EXPECT_EQ(testsupport::ReadBytes(path), std::string("before\r\nAB\0\xFF\f", 13));
}

TEST_F(PrinterPort, Lpt1WithoutASettingWritesLpt1PrnInTheCurrentDirectory) {
  fs::path saved = fs::current_path();
  // The default name is relative, so the directory in force at the first write decides where the
  // file lands. It is put back before the checks that follow the printing.
  fs::current_path(dir_);
  EXPECT_EQ(platform::PrinterSinkSetting(0), "LPT1.PRN");
  EXPECT_FALSE(fs::exists(dir_ + "/LPT1.PRN"));  // nothing before the first use
  Send(0, "x");
  platform::ClosePrinterPorts();
  fs::current_path(saved);
  EXPECT_EQ(testsupport::ReadBytes(dir_ + "/LPT1.PRN"), "x");
}

TEST_F(PrinterPort, PortsWithoutAPrinterReadAsIoError) {
  EXPECT_EQ(platform::PrinterSinkSetting(1), "");
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(2, 'x'), 0x08);
  // Ports 3 and -1 have no LPT variable behind them; a number out of range gives the same answer
  // as a port without a printer.
  EXPECT_EQ(platform::PrinterPortStatus(3), 0x08);
  EXPECT_EQ(platform::PrinterPortStatus(-1), 0x08);
}

TEST_F(PrinterPort, SinkThatCannotBeOpenedReadsAsIoErrorAndRecovers) {
  std::string path = dir_ + "/later/out.prn";
  setenv("LPT2", path.c_str(), 1);
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(1, 'x'), 0x08);
  // A file sink is tried again at the next use.
  fs::create_directory(dir_ + "/later");
  EXPECT_EQ(platform::PrinterPortWrite(1, 'y'), 0x90);
  platform::ClosePrinterPorts();
  // The refused 'x' was not kept for later: only the byte written after the folder appeared is
  // there.
  EXPECT_EQ(testsupport::ReadBytes(path), "y");
}

TEST_F(PrinterPort, SpoolerCommandGetsTheBytesOnItsInputWithoutAShell) {
  std::string path = dir_ + "/spooled;$(x).txt";  // no shell: taken literally
  std::string command = "|tee " + path;
  setenv("LPT3", command.c_str(), 1);
  Send(2, "page 1\r\n\f");
  // Without that wait the file could be read before tee had written it.
  platform::ClosePrinterPort(2);  // closes the pipe and waits for tee
  EXPECT_EQ(testsupport::ReadBytes(path), "page 1\r\n\f");
}

TEST_F(PrinterPort, SpoolerThatCannotRunReadsAsIoError) {
  setenv("LPT1", "|/nonexistent/spooler -x", 1);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), 0x08);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  setenv("LPT2", "|   ", 1);
  EXPECT_EQ(platform::PrinterPortStatus(1), 0x08);
}

TEST_F(PrinterPort, SpoolerThatEndsEarlyLeavesThePortInTroubleUntilItIsClosed) {
  setenv("LPT1", "|true", 1);
  // Some writes may still succeed while the process is starting or ending, so the loop runs until
  // the status changes; the bound keeps it from running forever.
  std::uint8_t status = 0x90;
  // The spooler ends at once; writes fail once it is gone (never a SIGPIPE).
  for (int i = 0; i < 100000 && status == 0x90; ++i) status = platform::PrinterPortWrite(0, 'x');
  EXPECT_EQ(status, 0x08);
  EXPECT_EQ(platform::PrinterPortTrouble(0), "LPT1: the print spooler stopped");
  // No new print job goes on with the rest of a broken printout.
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(0, 'y'), 0x08);
  // A pid of 0 means that no spooler is running for the port.
  EXPECT_EQ(platform::PrinterSpoolerPid(0), 0);
  platform::ClosePrinterPorts();
  auto failures = platform::TakePrinterFailures();
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures[0].find("LPT1: the print spooler \"true\" stopped taking the printout"), std::string::npos)
      << failures[0];
  EXPECT_NE(failures[0].find("the printout may be lost"), std::string::npos);
  // Once closed, the port starts afresh.
  EXPECT_EQ(platform::PrinterPortTrouble(0), "");
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
}

TEST_F(PrinterPort, ABlockGoesToTheSinkInOneTransfer) {
  const std::string path = dir_ + "/out.prn";
  setenv("LPT1", path.c_str(), 1);
  std::string block;
  // As 7 and 256 share no factor, each run of 256 bytes holds every byte value once, zero and line
  // ends included. A sink that stopped at a zero or translated line ends would change the result.
  for (int i = 0; i < 200000; ++i) block.push_back(static_cast<char>(i * 7 % 256));
  // The counter runs on for the whole process, so only the difference counts.
  const std::uint64_t before = platform::PrinterPortTransfers();
  std::size_t taken = 0;
  EXPECT_EQ(platform::PrinterPortWriteBlock(0, block.data(), block.size(), taken), 0x90);
  EXPECT_EQ(taken, block.size());
  EXPECT_EQ(platform::PrinterPortTransfers() - before, 1u);
  platform::ClosePrinterPorts();
  EXPECT_EQ(testsupport::ReadBytes(path), block);
}

TEST_F(PrinterPort, AFileSinkIsTheFileTheSettingSpells) {
  {
    std::ofstream old(dir_ + "/Journal.PRN", std::ios::binary);
    old << "last month\r\n";
  }
  // Differs from the existing file in case only. Unlike ResolvePath in the file layer, the printer
  // sink must not settle on the other spelling, so this needs a file system that tells case apart.
  setenv("LPT1", (dir_ + "/journal.prn").c_str(), 1);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
  Send(0, "this month\r\n");
  platform::ClosePrinterPorts();
  EXPECT_EQ(testsupport::ReadBytes(dir_ + "/Journal.PRN"), "last month\r\n");
  EXPECT_EQ(testsupport::ReadBytes(dir_ + "/journal.prn"), "this month\r\n");
}

TEST_F(PrinterPort, AFullDiskLeavesThePortInTroubleWithItsCauseUntilItIsClosed) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  setenv("LPT1", "/dev/full", 1);
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);  // it opens, it only takes nothing
  // Starts at a value the call cannot leave in place unnoticed: the 0 below must have been stored
  // by it.
  std::size_t taken = 99;
  EXPECT_EQ(platform::PrinterPortWriteBlock(0, "page", 4, taken), 0x08);
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(platform::PrinterPortTrouble(0), "LPT1: no space left on device");
  // In trouble the port is not ready and its sink is not tried again.
  const std::uint64_t transfers = platform::PrinterPortTransfers();
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), 0x08);
  EXPECT_EQ(platform::PrinterPortTransfers(), transfers);
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  platform::ClosePrinterPort(0);
  EXPECT_EQ(platform::PrinterPortTrouble(0), "");
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
}

// The process's file size limit, lowered for a test and put back.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the hard one stays, so the process can raise it again without
  // privileges. SIGXFSZ would by default end the process at the first write past the limit.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ign, &savedAction_);  // the write fails instead
    rlimit low = saved_;
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  // Restores the limit alone and leaves the signal ignored until the destructor; calling it twice
  // does no harm.
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }
  // The limit goes back first, so there is no moment when the low limit is in force with the
  // signal's old action.
  ~FileSizeLimit() {
    Lift();
    sigaction(SIGXFSZ, &savedAction_, nullptr);
  }

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
};

TEST_F(PrinterPort, AWriteCutShortKeepsWhatWentOutAndGoesOnOnceTheCauseIsGone) {
  const std::string path = dir_ + "/out.prn";
  setenv("LPT1", path.c_str(), 1);
  std::string block;
  for (int i = 0; i < 3000; ++i) block.push_back(static_cast<char>('a' + i % 26));
  std::size_t taken = 0, rest = 0;
  {
    // Of the 3000 bytes the first 1000 fit, and the next write fails as too large. That leaves
    // 2000 for the second call.
    FileSizeLimit limit(1000);
    EXPECT_EQ(platform::PrinterPortWriteBlock(0, block.data(), block.size(), taken), 0x08);
    EXPECT_EQ(taken, 1000u);
    EXPECT_EQ(platform::PrinterPortTrouble(0), "LPT1: file too large");
    EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);  // the cause stands
    limit.Lift();
    EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);  // and is gone
    EXPECT_EQ(platform::PrinterPortTrouble(0), "");
    // Continues at the first byte not taken; sending the block from its start would print the
    // first 1000 bytes twice. The port was not closed in between.
    EXPECT_EQ(platform::PrinterPortWriteBlock(0, block.data() + taken, block.size() - taken, rest), 0x90);
  }
  EXPECT_EQ(rest, 2000u);
  platform::ClosePrinterPorts();
  EXPECT_EQ(testsupport::ReadBytes(path), block);
}

TEST_F(PrinterPort, StatusQueriesCreateNoFileAndStartNoSpooler) {
  fs::path saved = fs::current_path();
  fs::current_path(dir_);
  const std::string marker = dir_ + "/started";
  const std::string spooler = dir_ + "/spool.sh";
  // The marker is made before any input is read, so merely starting the script would leave it
  // behind.
  WriteScript(spooler, "touch '" + marker + "'; cat > /dev/null");
  setenv("LPT2", ("|" + spooler).c_str(), 1);
  setenv("LPT3", (dir_ + "/new.prn").c_str(), 1);
  // Covers the three kinds of sink: the default file, a spooler and a named file not yet there.
  // Asking twice shows that the first query left nothing open.
  for (int port = 0; port < 3; ++port) {
    EXPECT_EQ(platform::PrinterPortStatus(port), 0x90) << port;
    EXPECT_EQ(platform::PrinterPortStatus(port), 0x90) << port;
    EXPECT_FALSE(platform::PrinterPortOpen(port)) << port;
  }
  platform::ClosePrinterPorts();
  fs::current_path(saved);
  EXPECT_FALSE(fs::exists(dir_ + "/LPT1.PRN"));
  EXPECT_FALSE(fs::exists(dir_ + "/new.prn"));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(platform::TakePrinterFailures().empty());
}

TEST_F(PrinterPort, StatusSaysWhetherTheSinkCouldBeOpened) {
  struct {
    const char* why;
    std::string setting;
    int status;
  } cases[] = {
      {"existing file", dir_ + "/old.prn", 0x90},
      {"new file in a folder that is there", dir_ + "/new.prn", 0x90},
      {"file in a folder that is not there", dir_ + "/none/new.prn", 0x08},
      {"a folder", dir_, 0x08},
      {"spooler on the path", "|cat -u", 0x90},
      {"spooler by its path", "|/bin/cat", 0x90},
      {"spooler that is not there", "|no-such-spooler-anywhere", 0x08},
      {"spooler that is not a program", "|" + dir_ + "/old.prn", 0x08},
      {"empty spooler command", "|  ", 0x08},
  };
  {
    std::ofstream old(dir_ + "/old.prn");
  }
  // With no execute bit set, this file serves both as a good file sink and as a spooler that is
  // not a program; exec refuses it even for root.
  chmod((dir_ + "/old.prn").c_str(), 0644);
  for (const auto& c : cases) {
    // The setting changes without a close in between, so each query has to read it afresh.
    setenv("LPT1", c.setting.c_str(), 1);
    EXPECT_EQ(platform::PrinterPortStatus(0), c.status) << c.why;
    EXPECT_FALSE(platform::PrinterPortOpen(0)) << c.why;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/new.prn"));
}

TEST_F(PrinterPort, SpoolerThatFailedIsTriedAgainAtTheNextStatusQuery) {
  const std::string spooler = dir_ + "/spool.sh";
  const std::string out = dir_ + "/out.txt";
  setenv("LPT1", ("|" + spooler).c_str(), 1);
  // Not there yet: not ready, and a byte is refused.
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x08);
  EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), 0x08);
  // Put in place: the next query finds it, and the bytes arrive.
  WriteScript(spooler, "cat > '" + out + "'");
  EXPECT_EQ(platform::PrinterPortStatus(0), 0x90);
  Send(0, "after");
  platform::ClosePrinterPort(0);
  EXPECT_EQ(testsupport::ReadBytes(out), "after");
  EXPECT_TRUE(platform::TakePrinterFailures().empty());
}

TEST_F(PrinterPort, SpoolerFailuresAreNoted) {
  // Each note is the middle part of the full message. In the case "both", the status comes first
  // and the two error lines are joined by a space: "ended with status 1; it reported: no queue try
  // later".
  struct {
    const char* why;
    std::string script;
    std::string note;
  } cases[] = {
      {"non-zero status", "cat > /dev/null; exit 3", "ended with status 3"},
      {"error output", "cat > /dev/null; echo 'lp: printer \"office\" is gone' >&2",
       "reported: lp: printer \"office\" is gone"},
      {"both", "cat > /dev/null; echo 'no queue' >&2; echo 'try later' >&2; exit 1",
       "ended with status 1; it reported: no queue try later"},
      {"killed", "cat > /dev/null; kill -9 $$", "was ended by signal 9"},
  };
  const std::string spooler = dir_ + "/spool.sh";
  for (const auto& c : cases) {
    WriteScript(spooler, c.script);
    setenv("LPT1", ("|" + spooler).c_str(), 1);
    Send(0, "page\r\n");
    platform::ClosePrinterPort(0);
    // Taking the failures also empties the list; otherwise the second round would find two.
    auto failures = platform::TakePrinterFailures();
    ASSERT_EQ(failures.size(), 1u) << c.why;
    EXPECT_EQ(failures[0], "LPT1: the print spooler \"" + spooler + "\" " + c.note + "; the printout may be lost")
        << c.why;
  }
  // A spooler that does its work quietly is no failure.
  WriteScript(spooler, "cat > /dev/null");
  Send(0, "page\r\n");
  platform::ClosePrinterPort(0);
  EXPECT_TRUE(platform::TakePrinterFailures().empty());
}

TEST_F(PrinterPort, SpoolerThatDoesNotFinishIsEndedAfterTheWait) {
  const int saved = platform::SpoolerWait();
  platform::SetSpoolerWait(200);
  setenv("LPT1", "|sleep 600", 1);
  Send(0, "x");
  // Fetched while the spooler still runs, as the port reports 0 after the close.
  const int pid = platform::PrinterSpoolerPid(0);
  ASSERT_GT(pid, 0);
  platform::ClosePrinterPort(0);
  platform::SetSpoolerWait(saved);
  EXPECT_EQ(platform::PrinterSpoolerPid(0), 0);
  // Signal 0 is not delivered, it only asks whether the process exists. An ended child that was
  // not waited for would still count as existing, so -1 shows that it was reaped too.
  EXPECT_EQ(kill(pid, 0), -1);  // gone, and reaped
  auto failures = platform::TakePrinterFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "LPT1: the print spooler \"sleep\" did not finish and was ended; the printout may be lost");
}

TEST_F(PrinterPort, AtTheEndAHungSpoolerIsWaitedForAfterTheTerminalAndEndedOnASignal) {
  // In a child that ends: the wait comes after the exit chain, a signal ends
  // it, the spooler is ended and the failure is reported on stderr.
  const std::string pidFile = dir_ + "/spooler.pid";
  // Runs in the death test's child process, so the signal handlers and the exit do not touch the
  // test runner. Exit code 90 tells a failed first write apart from the expected 7.
  auto child = [&] {
    platform::InstallSignalHandlers();
    setenv("LPT1", "|sleep 600", 1);
    if (platform::PrinterPortWrite(0, 'x') != 0x90) std::_Exit(90);
    {
      std::ofstream out(pidFile);
      // The file carries the pid out of the child, whose variables the test itself cannot see. The
      // block closes the stream, so the number is on disk before the exit.
      out << platform::PrinterSpoolerPid(0);
    }
    // Stands for the user who gives up waiting: a signal after a while.
    if (fork() == 0) {
      // 0.3 seconds, to let the parent get into its wait. The helper leaves through _Exit so that
      // it does not run the exit work it inherited.
      usleep(300000);
      kill(getppid(), SIGTERM);
      std::_Exit(0);
    }
    platform::Halt(7);
  };
  // The code given to Halt must survive the signal: a process killed by SIGTERM would not count as
  // exited with 7.
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(7),
              "Waiting for the print spooler to finish.*\n"
              "Printing failed: LPT1: the print spooler \"sleep\" did not finish and was ended; the printout may be "
              "lost");
  std::ifstream in(pidFile);
  int pid = 0;
  in >> pid;
  // Guards the next call: if the pid could not be read it stays 0, and kill with pid 0 addresses
  // the test's own process group and would succeed.
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), -1);
}

TEST_F(PrinterPort, SimulatedFaultsReportTheirStatusAndTakeNoByte) {
  std::string path = dir_ + "/out.prn";
  setenv("LPT1", path.c_str(), 1);
  // A refused write reports the fault's status with bit 0 added, for example 0x38 becomes 0x39.
  // The status query comes first in each round and must not show the bit left by the round before.
  const struct { platform::PrinterFault fault; int status, afterWrite; } cases[] = {
      {platform::PrinterFault::Busy, 0x10, 0x11},
      {platform::PrinterFault::PaperOut, 0x38, 0x39},
      {platform::PrinterFault::TimeOut, 0x00, 0x01},
  };
  for (const auto& c : cases) {
    platform::SimulatePrinterFault(0, c.fault);
    EXPECT_EQ(platform::SimulatedPrinterFault(0), c.fault);
    EXPECT_EQ(platform::PrinterPortStatus(0), c.status);
    EXPECT_EQ(platform::PrinterPortWrite(0, 'x'), c.afterWrite);
  }
  EXPECT_FALSE(platform::PrinterPortOpen(0));
  platform::SimulatePrinterFault(0, platform::PrinterFault::None);
  Send(0, "ok");
  platform::ClosePrinterPorts();
  // None of the three refused 'x' bytes turns up once the fault is gone.
  EXPECT_EQ(testsupport::ReadBytes(path), "ok");
}

}  // namespace

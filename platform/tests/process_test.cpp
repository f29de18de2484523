// The end of the program: the exit runner, exit status, signals, the screen
// dump and the key script's end. Each case runs in a child process.
#include "platform/process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// Everything the exit runner did, written straight to a pipe.
int g_log = -1;
void Log(const std::string& s) {
  ssize_t w = ::write(g_log, s.data(), s.size());
  (void)w;
}

struct Child {
  int status = -1;
  std::string log;
  std::string err;
};

// Runs body in a child; the child's stderr and log pipe are collected.
Child RunChild(const std::function<void()>& body) {
  int logPipe[2], errPipe[2];
  EXPECT_EQ(::pipe(logPipe), 0);
  EXPECT_EQ(::pipe(errPipe), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(logPipe[0]);
    ::close(errPipe[0]);
    ::dup2(errPipe[1], 2);
    g_log = logPipe[1];
    StartPresenter(PresenterKind::Headless);
    body();
    _exit(77);  // body must not come back
  }
  ::close(logPipe[1]);
  ::close(errPipe[1]);
  Child c;
  char buf[256];
  ssize_t n;
  while ((n = ::read(logPipe[0], buf, sizeof buf)) > 0) c.log.append(buf, static_cast<std::size_t>(n));
  while ((n = ::read(errPipe[0], buf, sizeof buf)) > 0) c.err.append(buf, static_cast<std::size_t>(n));
  ::close(logPipe[0]);
  ::close(errPipe[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  c.status = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
  return c;
}

TEST(Halt, RunsTheExitRunnerOnceAndEndsWithTheLowEightBits) {
  Child c = RunChild([] {
    SetExitRunner([] {
      Log("runner " + std::to_string(ExitCode()) + (Ending() ? " ending\n" : "\n"));
    });
    Halt(0x1FF);
  });
  EXPECT_EQ(c.status, 0xFF);
  EXPECT_EQ(c.log, "runner 511 ending\n");
}

TEST(Halt, HaltInsideTheRunnerGoesOnWithTheChainAndKeepsTheNewCode) {
  // The runner works like the exit chain: it takes the next procedure off a
  // list before calling it; the second procedure halts.
  Child c = RunChild([] {
    SetExitRunner([] {
      static int next = 0;
      while (next < 3) {
        int proc = next++;
        Log("proc " + std::to_string(proc) + " code " + std::to_string(ExitCode()) + "\n");
        if (proc == 1) Halt(42);
      }
      Log("chain done\n");
    });
    Halt(7);
  });
  EXPECT_EQ(c.status, 42);
  EXPECT_EQ(c.log, "proc 0 code 7\nproc 1 code 7\nproc 2 code 42\nchain done\n");
}

TEST(Halt, NormalReturnFromMainRunsTheRunner) {
  Child c = RunChild([] {
    SetExitRunner([] { Log("runner\n"); });
    std::exit(5);
  });
  EXPECT_EQ(c.status, 5);
  EXPECT_EQ(c.log, "runner\n");
}

TEST(Halt, NormalReturnFromMainLetsTheExitChainUseTheScreenAndKeys) {
  // The screen and the keyboard are first used after the runner is set; at
  // exit they must still be there for the exit procedures.
  Child c = RunChild([] {
    SetExitRunner([] {
      WriteLn("closing");
      Log(ScreenRowBytes(2).substr(0, 7) + (KeyAvailable() ? " key\n" : "\n"));
    });
    ResetTextWindow();
    ClrScr();
    WriteLn("running");
    PushKeyWord(0x1E61);
    std::exit(0);
  });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.log, "closing key\n");
}

TEST(Signals, SignalEndsTheProgramAtTheNextSafePointWith128PlusSignal) {
  Child c = RunChild([] {
    SetExitRunner([] { Log("runner\n"); });
    ::raise(SIGTERM);
    Log("after raise " + std::to_string(PendingSignal()) + "\n");  // the handler only records it
    Present();
    Log("not reached\n");
  });
  EXPECT_EQ(c.status, 143);
  EXPECT_EQ(c.log, "after raise 15\nrunner\n");
}

TEST(Signals, InterruptIgnoredLeavesTheProgramRunningButTermStillEndsIt) {
  struct Case {
    int signo;
    int status;
    const char* log;
  } cases[] = {
      {SIGINT, 0, "passed 0 1\nrunner\n"},   // Ctrl-Break off: the program goes on
      {SIGTERM, 143, "runner\n"},           // other signals still end it
  };
  for (const Case& k : cases) {
    Child c = RunChild([k] {
      SetExitRunner([] { Log("runner\n"); });
      SetInterruptIgnored(true);
      ::raise(k.signo);
      Present();
      PollSignals();
      Log("passed " + std::to_string(PendingSignal()) + " " + std::to_string(SignalCount()) + "\n");
      Halt(0);
    });
    EXPECT_EQ(c.status, k.status) << k.signo;
    EXPECT_EQ(c.log, k.log) << k.signo;
  }
}

TEST(Signals, HeldSignalWaitsForTheLastRelease) {
  testsupport::TempDir tmp("depr-plat-proc-");
  std::string file = tmp.Path("table.dbf");
  Child c = RunChild([file] {
    SetExitRunner([] { Log("runner\n"); });
    int h = -1;
    if (FileCreate(file, h) != 0) _exit(70);
    HoldSignals();
    HoldSignals();
    ::raise(SIGINT);
    FileWrite(h, "abc", 3);  // a safe point, but held
    Present();
    PollSignals();
    Log("held\n");
    ReleaseSignals();
    Log("still held\n");
    ReleaseSignals();
    Log("not reached\n");
  });
  EXPECT_EQ(c.status, 130);
  EXPECT_EQ(c.log, "held\nstill held\nrunner\n");
  std::string data;
  EXPECT_EQ(ReadWholeFile(file, data), 0);
  EXPECT_EQ(data, "abc");
}

TEST(Signals, FileWriteIsASafePoint) {
  Child c = RunChild([] {
    int h = -1;
    if (FileOpen("/dev/null", OpenMode::Write, h) != 0) _exit(70);
    ::raise(SIGHUP);
    FileWrite(h, "x", 1);
    Log("not reached\n");
  });
  EXPECT_EQ(c.status, 129);
  EXPECT_EQ(c.log, "");
}

// A write past the file-size limit fails as a write fault; the program goes
// on (the limit's signal would end it halfway through a record).
TEST(Signals, AWritePastTheFileSizeLimitFailsWith101) {
  testsupport::TempDir tmp("depr-xfsz-");
  const std::string file = tmp.Path("big.dat");
  Child c = RunChild([&file] {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = 100;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(70);
    int h = -1;
    if (FileCreate(file, h) != 0) _exit(71);
    std::string block(60, 'x');
    Log(std::to_string(FileWrite(h, block.data(), block.size())) + " ");
    Log(std::to_string(FileWrite(h, block.data(), block.size())) + "\n");
    FileClose(h);
    _exit(0);
  });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.log, "0 101\n");
}

TEST(Signals, SleepEndsEarlyOnASignalAndDelayHalts) {
  Child c = RunChild([] {
    SetInstantDelays(false);  // a real sleep, cut short
    ::raise(SIGTERM);
    SleepMs(60000);  // comes back at once
    Log("slept\n");
    Delay(60000);
    Log("not reached\n");
  });
  EXPECT_EQ(c.status, 143);
  EXPECT_EQ(c.log, "slept\n");
}

TEST(KeyScript, HeadlessKeyWaitWithNothingLeftEndsWithStatus3) {
  Child c = RunChild([] {
    SetExitRunner([] { Log("runner\n"); });
    PushKeyScript("a");
    Log(std::to_string(ReadKeyWord()) + "\n");
    ReadKeyWord();
    Log("not reached\n");
  });
  EXPECT_EQ(c.status, 3);
  EXPECT_EQ(c.log, std::to_string(0x1E61) + "\nrunner\n");
  EXPECT_NE(c.err.find("key script exhausted"), std::string::npos);
}

TEST(ScreenDump, LastScreenIsWrittenAtTheEnd) {
  testsupport::TempDir tmp("depr-plat-dump-");
  std::string dump = tmp.Path("screen.txt");
  Child c = RunChild([dump] {
    ::setenv("DEPR_SCREEN_DUMP", dump.c_str(), 1);
    SetExitRunner([] { WriteLn(" written by the exit chain"); });
    ResetTextWindow();
    ClrScr();
    WriteLn("Program halted.");
    Halt(1);
  });
  EXPECT_EQ(c.status, 1);
  std::ifstream f(dump);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();
  EXPECT_EQ(text.substr(0, 16), "Program halted.\n");
  EXPECT_EQ(text.substr(16, 26), " written by the exit chain");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
}  // namespace platform

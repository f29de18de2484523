// The end of the program and the signals.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/presenter.h"
#include "platform/printer_port.h"

namespace platform {
namespace {

void (*g_runner)() = nullptr;
volatile sig_atomic_t g_signal = 0;
volatile sig_atomic_t g_signalCount = 0;
int g_hold = 0;
bool g_ending = false;
int g_code = 0;
int g_runnerDepth = 0;  // calls of the exit runner in progress or made
bool g_handlersInstalled = false;
bool g_atExitInstalled = false;
volatile sig_atomic_t g_ignoreInt = 0;

// Deep enough for any exit chain; stops an exit procedure that halts every
// time it is called from recursing without end.
constexpr int kMaxRunnerDepth = 256;

extern "C" void OnSignal(int signo) {
  g_signalCount = g_signalCount + 1;
  if (signo == SIGINT && g_ignoreInt != 0) return;
  if (g_signal == 0) g_signal = signo;
}

void RunRunner() {
  ++g_runnerDepth;
  if (g_runner != nullptr && g_runnerDepth <= kMaxRunnerDepth) g_runner();
}

[[noreturn]] void Finish() {
  std::fflush(nullptr);
  StopPresenter();
  FinishPrinterSpoolers();  // the terminal is back: a spooler may take its time
  _exit(g_code & 0xFF);
}

// A normal return from main (or exit()) runs the exit chain too.
void AtExit() {
  if (g_ending) return;
  g_ending = true;
  RunRunner();
  std::fflush(nullptr);
  StopPresenter();
  FinishPrinterSpoolers();
}

// Registered when the runner is set or the presenter starts (from main, not
// at static initialisation): the exit chain then runs before the destructors
// of the program's static objects, which it may still use.
void InstallAtExit() {
  if (g_atExitInstalled) return;
  g_atExitInstalled = true;
  std::atexit(AtExit);
}

}  // namespace

void SetExitRunner(void (*runner)()) {
  InstallAtExit();
  g_runner = runner;
}

void Halt(int code) {
  g_code = code;
  if (g_runnerDepth > 0) {
    // Inside the exit chain: the chain goes on from where it stands.
    RunRunner();
    Finish();
  }
  g_ending = true;
  RunRunner();
  Finish();
}

int ExitCode() { return g_code; }
bool Ending() { return g_ending; }

void InstallSignalHandlers() {
  InstallAtExit();
  if (g_handlersInstalled) return;
  g_handlersInstalled = true;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // A closed pipe (a spooler that went away) is a write fault, not the end.
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, nullptr);
  // A file-size limit makes the write that passes it fail (a write fault)
  // instead of killing the program halfway through a record.
  sigaction(SIGXFSZ, &ign, nullptr);
}

void SetInterruptIgnored(bool ignored) { g_ignoreInt = ignored ? 1 : 0; }
bool InterruptIgnored() { return g_ignoreInt != 0; }

void HoldSignals() { ++g_hold; }

void ReleaseSignals() {
  if (g_hold > 0) --g_hold;
  if (g_hold == 0) PollSignals();
}

void PollSignals() {
  if (g_signal != 0 && g_hold == 0 && !g_ending) Halt(128 + g_signal);
}

int PendingSignal() { return g_signal; }

int SignalCount() { return g_signalCount; }

bool SignalsHeld() { return g_hold > 0; }

}  // namespace platform

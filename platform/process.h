// The process side: one way to end the program, which runs the exit chain once,
// puts the terminal back and ends with the low eight bits of the code; and the
// signals SIGINT, SIGTERM and SIGHUP, which end the program the same way at the
// next safe point (key waits, screen updates, file writes), and are held while
// a file is being made consistent.
#pragma once

namespace platform {

// The routine that runs the modules' exit procedures (the base module sets it).
// It is called once at every end; a Halt inside it goes on with the chain.
void SetExitRunner(void (*runner)());

// Ends the program: exit runner, terminal restore, exit status code & 0xFF.
// A Halt while the exit runner runs records the new code and returns into the
// runner's loop by calling the runner again; the process ends after it.
[[noreturn]] void Halt(int code);

// The code Halt was called with (the exit status to be) while ending.
int ExitCode();
bool Ending();

// Installs the signal handlers (done by BaseSupportInit and StartPresenter). The
// handlers only record the signal; the safe points act on it.
void InstallSignalHandlers();
// Ctrl-Break off: while set, SIGINT neither ends the program nor is held
// for later (it still counts in SignalCount, so a wait at the end can be cut
// short). SIGTERM and SIGHUP keep ending it.
void SetInterruptIgnored(bool ignored);
bool InterruptIgnored();
// Critical sections: while held, a signal only records itself; the last
// ReleaseSignals ends the program when one came.
void HoldSignals();
void ReleaseSignals();
// A critical section for the length of a scope.
struct SignalHold {
  SignalHold() { HoldSignals(); }
  ~SignalHold() { ReleaseSignals(); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
};
// Ends the program now when a signal came and none is held: Halt with
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP),
// so the exit status is the shell's usual one for a signal. Nothing happens
// while the program is already ending.
void PollSignals();
// Signal number seen (0 = none).
int PendingSignal();
// SIGINT, SIGTERM and SIGHUP received so far (every one counts, also while
// the program ends): a wait at the end stops when it grows.
int SignalCount();
// A critical section is open (HoldSignals without its ReleaseSignals).
bool SignalsHeld();

// A normal return from main (or exit()) runs the exit runner and puts the
// terminal back too; the exit status is then main's. SIGPIPE and SIGXFSZ are
// ignored (a closed pipe or a file past the size limit is a write fault). Halt
// flushes C stdio before it ends.

}  // namespace platform

// Module start-up and the exit chain.
//
// Start-up: every module that needs it has one init routine, and each
// program's start-up code calls them once, in this order, before its own
// code runs: base (BaseSupportInit), printer, table engine, index, forms,
// windows, then as the program contains them memo, file picker, message
// boxes, editor, clock synchronisation, date strings, field tables. Nothing
// initialises itself behind the program's back.
//
// Exit chain: ExitProc is the head of the chain. A module with clean-up work
// keeps the previous head at init and makes its own exit procedure the head;
// its exit procedure first puts the kept head back, then does its work:
//
//   static void (*SavedExit)() = nullptr;
//   static void MyExit() {
//     base::ExitProc = SavedExit;   // first: the chain goes on from here
//     ... close files, free memory ...
//   }
//   void MyModuleInit() {
//     ...
//     SavedExit = base::ExitProc;
//     base::ExitProc = MyExit;
//   }
//
// At every end of the program the exit runner calls the head until the chain
// is empty, so the exit procedures run newest module first, each once. A halt
// inside an exit procedure (an error shown while closing a file) goes on with
// the rest of the chain and the process ends with the newest halt's code.
//
// Ending the program: every end goes through platform::Halt(code), which runs
// the exit runner, puts the terminal back and ends the process with the low
// eight bits of the code. EndProgram is the programs' name for it at a normal
// end (code 0) and at their own ends with a code; the error display halts
// through the same routine.
#pragma once

namespace base {

// The head of the exit chain; nullptr when empty.
extern void (*ExitProc)();

// The runner handed to platform::SetExitRunner: calls the head of the chain
// until it is empty. The head is emptied before each call, so a procedure
// that forgets to put the kept head back ends the chain; a procedure that
// comes round again in the same run ends it too, so none runs twice.
void RunExitChain();

// Ends the program with the given code (exit status: its low eight bits),
// after the exit chain.
[[noreturn]] void EndProgram(int code);

}  // namespace base

// The base module's start-up and exit: empties the slot tables, takes the
// national settings and the equipment facts, lists the error display in the
// table engine's slots, keeps the timer-tick vector, and makes the exit
// chain run at every end of the program (base/exit_chain.h).
#pragma once

namespace base {

// Stand-in for the timer-tick interrupt vector: a procedure called on every
// tick where a module hooks one. Nothing in the toolkit installs one; the base
// module keeps the value it found at start-up and puts it back at exit, so
// that whatever was hooked during the run is undone.
extern void (*TimerTickVector)();

// The base module's initialisation (the first module init a program calls).
void BaseSupportInit();
// The base module's exit procedure (last in the chain).
void BaseSupportExit();

}  // namespace base

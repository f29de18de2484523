#include "base/exit_chain.h"

#include "platform/process.h"

namespace base {

void (*ExitProc)() = nullptr;

void RunExitChain() {
  while (ExitProc != nullptr) {
    void (*proc)() = ExitProc;
    ExitProc = nullptr;
    proc();
  }
}

void EndProgram(int code) { platform::Halt(code); }

}  // namespace base

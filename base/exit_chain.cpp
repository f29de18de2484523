#include "base/exit_chain.h"

#include <algorithm>
#include <vector>

#include "platform/process.h"

namespace base {

void (*ExitProc)() = nullptr;

namespace {
// The procedures called in this run of the chain. A halt inside one enters
// the runner again, which goes on with the same list.
std::vector<void (*)()> gCalled;
int gDepth = 0;
}  // namespace

void RunExitChain() {
  if (gDepth++ == 0) gCalled.clear();
  while (ExitProc != nullptr) {
    void (*proc)() = ExitProc;
    ExitProc = nullptr;
    // A procedure that comes round again (a module initialised twice points
    // the chain back at itself) ends the chain instead of running twice.
    if (std::find(gCalled.begin(), gCalled.end(), proc) != gCalled.end()) break;
    gCalled.push_back(proc);
    proc();
  }
  --gDepth;
}

void EndProgram(int code) { platform::Halt(code); }

}  // namespace base

#include "base/base_support.h"

#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/hooks.h"
#include "base/national.h"
#include "platform/process.h"

namespace base {

void (*TimerTickVector)() = nullptr;

namespace {
void (*gSavedTickVector)() = nullptr;
void (*gSavedExit)() = nullptr;
bool gInChain = false;  // BaseSupportExit is in the exit chain
}  // namespace

void BaseSupportInit() {
  IndexHooks = {};
  TableHooks = {};
  MemoFieldHook = nullptr;
  EditMemoProc = nullptr;
  HelpProc = nullptr;
  gSavedTickVector = nullptr;

  gSavedTickVector = TimerTickVector;
  if (!gInChain) {  // a second call must not make the chain point at itself
    gSavedExit = ExitProc;
    ExitProc = BaseSupportExit;
    gInChain = true;
  }
  platform::SetExitRunner(RunExitChain);
  // SIGINT, SIGTERM and SIGHUP end the program through the exit chain from
  // now on, also before anything is shown (tables opened, indexes rebuilt).
  platform::InstallSignalHandlers();

  SetCountryFormats();
  ReadEquipment();
  TableHooks.ShowErrorAndHalt = ShowErrorAndHalt;
  CurrentArea = 1;
}

void BaseSupportExit() {
  ExitProc = gSavedExit;
  gInChain = false;
  TimerTickVector = gSavedTickVector;
}

}  // namespace base

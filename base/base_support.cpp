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
}  // namespace

void BaseSupportInit() {
  IndexHooks = {};
  TableHooks = {};
  MemoFieldHook = nullptr;
  EditMemoProc = nullptr;
  HelpProc = nullptr;
  gSavedTickVector = nullptr;

  gSavedTickVector = TimerTickVector;
  gSavedExit = ExitProc;
  ExitProc = BaseSupportExit;
  platform::SetExitRunner(RunExitChain);

  SetCountryFormats();
  ReadEquipment();
  TableHooks.ShowErrorAndHalt = ShowErrorAndHalt;
  CurrentArea = 1;
}

void BaseSupportExit() {
  ExitProc = gSavedExit;
  TimerTickVector = gSavedTickVector;
}

}  // namespace base

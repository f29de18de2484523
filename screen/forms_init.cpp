/*
 * Brings the GET levels to a known starting state and hooks their clean-up into the program's
 * chain of exit procedures. The clean-up first puts back the procedure it displaced, so that the
 * chain can go on from there.
 */
#include "screen/forms_init.h"

#include "base/cursor.h"
#include "base/error_codes.h"
#include "base/exit_chain.h"
#include "base/national.h"
#include "platform/memory.h"
#include "screen/form_settings.h"
#include "screen/get_defs.h"
#include "screen/read_gets.h"

namespace screen {

namespace {
void (*SavedExit)() = nullptr;
bool Chained = false;
}  // namespace

void SayGet4Exit() {
  base::ExitProc = SavedExit;
  Chained = false;
  // ClearGets works on the current level, so GetLevel itself has to step down.
  for (int level = GetLevel; level >= 1; --level) {
    GetLevel = static_cast<std::uint8_t>(level);
    ClearGets();
  }
  base::SetCursorShape(base::StartupCursor);
}

void SayGet4Init() {
  if (platform::MaxAvail() < kLevelTableSize) {
    SayGetError(base::kErrNoMemory, "For GET table [SAYGET4]");
    base::EndProgram(0);
  }
  // Saving ExitProc a second time would store SayGet4Exit as its own successor.
  if (!Chained) {
    SavedExit = base::ExitProc;
    base::ExitProc = SayGet4Exit;
    Chained = true;
  }
  KeyProcs.fill(nullptr);
  for (GetLevelEntry& level : GetLevels) {
    level.HasTable = false;
    level.Gets.clear();
    level.OuterEditText = nullptr;
  }
  GetLevel = 1;
  SGNextField = 0;
  GetLevels[1].HasTable = true;
  GetLevels[1].Gets.reserve(kMaxGets);
  GetsToSayAfterRead = true;
  InputColor = 0;
  SetCountry(base::CountryCode);
  base::SetUpFormsVideo();
}

}  // namespace screen

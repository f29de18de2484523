/*
 * Reads run markers, compares dates by month, and hooks the removal of one finished run's marker
 * into the exit chain through three shared variables.
 */
#include "programs/common/period_runs.h"

#include <vector>

#include "base/date_math.h"
#include "base/exit_chain.h"
#include "platform/files.h"
#include "programs/common/asset_depreciation.h"
#include "programs/common/date_list.h"
#include "programs/common/state_file.h"
#include "screen/message_box.h"

namespace programs {

const char* const kCalcRunName = "calc.run";
const char* const kPostRunName = "post.run";

std::string MonthEndOf(std::string_view date) {
  std::string d(date);
  base::DateToMDY(d);
  MonthEnd(d);
  base::MDYToDate(d);
  return d;
}

std::optional<std::string> PeriodRunOf(const char* name) {
  std::vector<std::string> lines;
  const int rc = ReadStateFile(name, lines, 10, 1);
  if (rc == platform::kDosFileNotFound) return std::nullopt;
  if (rc != 0) DateListFailure(std::string(name) + " cannot be read", rc);
  return lines.empty() ? std::string() : lines.front();
}

bool SameMonth(std::string_view d1, std::string_view d2) {
  if (!base::ValidDate(d1) || !base::ValidDate(d2)) return false;
  // Both dates move to their month's end first, so January 5 and January 20 of one year both
  // become January 31 and differ by 0 days.
  return base::DateDiff(MonthEndOf(d1), MonthEndOf(d2)) == 0;
}

namespace {

const char* gFinishedRun = nullptr;
void (*gFinishedNote)() = nullptr;
void (*gSavedExit)() = nullptr;

void FinishedRunExit() {
  // Restored first, because the failure below ends the program from inside the exit chain and must
  // not enter this handler again.
  base::ExitProc = gSavedExit;
  const int rc = RemoveStateFile(gFinishedRun);
  if (rc != 0) DateListFailure(std::string(gFinishedRun) + " cannot be removed", rc);
  if (gFinishedNote != nullptr) gFinishedNote();
}

}  // namespace

void RemovePeriodRunAtExit(const char* name, void (*note)()) {
  // A second call would save FinishedRunExit as its own predecessor, and the chain would never
  // end.
  if (gFinishedRun != nullptr) return;
  gFinishedRun = name;
  gFinishedNote = note;
  gSavedExit = base::ExitProc;
  base::ExitProc = FinishedRunExit;
}

void RefuseRun(std::string_view text) {
  screen::MessageBox(text, "\x1b");
  base::EndProgram(kRunRefused);
}

}  // namespace programs

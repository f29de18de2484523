// depreciation-calc <company>: asks for the ending date of the depreciation
// period, and once it is confirmed computes every asset's amount for that
// period as a calculated, not yet posted amount, then records the date in
// date.lst for the posting.
//
// The date is refused when its month was calculated last (the month end in
// date.lst), when it is not a valid date, and when its month end lies after
// the company's fiscal-year end. date.lst keeps the date of the last
// calculation until both questions are answered Y; then it is replaced
// whole, before the first asset is written. Answering N changes nothing.
//
// A confirmed run records its period in calc.run before date.lst is replaced
// and removes it once every asset is calculated: a run cut short (a kill, a
// signal, a full disk) leaves it, and the next run accepts that period again
// and completes it, since calculating an asset again for the same period
// gives the same record. While a posting has printed its journal but not
// posted every asset (post.run), no period is calculated: that would replace
// amounts the journal shows before they are posted.
#include <string>

#include "base/date_math.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/pstring.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/work_area.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "programs/common/asset_depreciation.h"
#include "programs/common/company_startup.h"
#include "programs/common/date_list.h"
#include "programs/common/period_runs.h"
#include "programs/common/run_progress.h"
#include "programs/common/state_file.h"
#include "screen/box_text.h"
#include "screen/get_defs.h"
#include "screen/message_box.h"
#include "screen/picture.h"
#include "screen/read_gets.h"

namespace {


using programs::MonthEndOf;

// Asks until a valid date is typed and confirmed. The month of previous is
// refused, unless its calculation did not finish (unfinished).
std::string AskPeriodDate(const std::string& previous, const std::string& unfinished) {
  const std::string fiscalEnd = programs::Config.FiscalYearEnd.str();
  for (;;) {
    base::PString<10> period;
    screen::SayGet(10, 8, "Enter Period Ending Date for Depreciation MM/DD/YY ", period, screen::GetDate, 10, 0);
    screen::PICTURE("@R 99/99/99");
    screen::ReadGets();
    if (programs::SameMonth(period.view(), previous) && !programs::SameMonth(period.view(), unfinished)) {
      screen::MessageBox("Depreciation Already Calculated for this Date", screen::kMsgNoWait);
      period = "99/99/99";
    }
    if (!base::ValidDate(period.view())) continue;
    // A period after the fiscal-year end would calculate nothing for every
    // asset and still use up the posting's period.
    if (base::DateDiff(MonthEndOf(period.view()), fiscalEnd) > 0) {
      screen::MessageBox("Period is after the Fiscal Year End " + fiscalEnd, screen::kMsgNoWait);
      continue;
    }
    screen::CloseMsgBox();
    char answer = ' ';
    screen::SayGet(10, 9, "Are You sure this is the correct date? Y/N ", answer, screen::GetChar, 2, 0);
    screen::ReadGets();
    if (answer == 'Y' || answer == 'y') return period.str();
  }
}

// One of N, Y, n, y, asked until it is; true for Y.
bool AskYesNo(int row, const char* question) {
  char answer = ' ';
  for (;;) {
    screen::SayGet(10, row, question, answer, screen::GetChar, 2, 0);
    screen::ReadGets();
    if (answer == 'Y' || answer == 'y') return true;
    if (answer == 'N' || answer == 'n') return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::RequireTerminal("depreciation-calc");
  programs::InitModules(programs::ProgramKind::Calc);
  programs::SetupProgram(argc, argv);

  std::string previous;
  int rc = programs::ReadDateList(previous);
  if (rc == base::kErrFileNotFound) previous.clear();
  else if (rc != 0) programs::DateListFailure("date.lst cannot be read", rc);
  const std::string unfinished = programs::PeriodRunOf(programs::kCalcRunName).value_or("");
  if (const auto posting = programs::PeriodRunOf(programs::kPostRunName))
    programs::RefuseRun("The posting for " + screen::PlainBoxText(*posting) +
                        " did not finish:;run the posting again first.;Nothing has been calculated...Press Esc");
  rc = programs::PrepareDateList();
  if (rc != 0) programs::DateListFailure("date.lst cannot be replaced", rc);
  static programs::StateFile calcRun;
  rc = programs::PrepareStateFile(calcRun, programs::kCalcRunName);
  if (rc != 0) programs::DateListFailure("calc.run cannot be replaced", rc);

  platform::ClrScr();
  if (!unfinished.empty())
    screen::Say(10, 6, "Calculation for " + unfinished + " not finished: enter it again to finish it");
  const std::string period = MonthEndOf(AskPeriodDate(previous, unfinished));

  if (!AskYesNo(11, "Has Depreciation been Posted from last period? ")) programs::ExitProgram();
  if (!AskYesNo(12, "Are You Sure??" "!!!???? ")) programs::ExitProgram();
  rc = programs::WriteStateFile(calcRun, {period});
  if (rc == 0) rc = programs::PutStateFile(calcRun);
  if (rc != 0) programs::DateListFailure("calc.run cannot be written", rc);
  rc = programs::CommitDateList(period);
  if (rc != 0) programs::DateListFailure("date.lst cannot be written", rc);

  screen::SetMsgBoxStyle(13, 2, "");
  screen::MessageBox("Calculating Depreciation.....Please Wait...", screen::kMsgNoWait);
  engine::Select(1);
  programs::StartRunProgress(10, 17, 70, 19);

  const std::string fiscalEnd = programs::Config.FiscalYearEnd.str();
  engine::GoTop();
  while (!engine::dEOF()) {
    if (programs::CalcAssetDepreciation(programs::Asset, programs::Master, fiscalEnd, period)) engine::Replace();
    if (!engine::dEOF()) engine::SKIP(1);
  }
  if (base::ErrorCode == 0) programs::RemovePeriodRunAtExit(programs::kCalcRunName);

  platform::Delay(1000);
  screen::CloseMsgBox();
  programs::EndRunProgress();
  programs::ExitProgram();
}

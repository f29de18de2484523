// depreciation-posting <company>: moves every asset's calculated, not yet
// posted amount into the posted fields (year-to-date depreciation, book
// value, last depreciation date, periods left) and prints the general
// journal of the period on LPT1: per account a depreciation-expense debit and
// an accumulated-depreciation credit, then the debit and credit totals, on
// 80-column, 66-line pages.
//
// The journal is composed and printed first, and the assets are posted only
// when it has been printed: an abort at the printer (Esc while it waits), a
// print spooler that did not take the whole journal, and Esc at "Printer Not
// Ready" end the program with nothing posted.
//
// Once the journal has been taken whole, post.run records its period until
// every asset is posted: a posting cut short after that (a kill, a signal, a
// full disk) is completed by the next run, which posts the rest without
// printing the journal again and says so. A posting cut short while the
// journal prints has posted nothing, and the next run prints it whole.
// Nothing is posted while date.lst holds no valid date or while the
// period's calculation has not finished (calc.run).
#include <string>

#include "base/date_math.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/money_text.h"
#include "base/page_buffer.h"
#include "base/printer.h"
#include "base/str_utils.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/record_update.h"
#include "engine/work_area.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/common/date_list.h"
#include "programs/common/period_runs.h"
#include "programs/common/records.h"
#include "programs/common/run_progress.h"
#include "programs/common/state_file.h"
#include "screen/box_text.h"
#include "screen/get_defs.h"
#include "screen/message_box.h"

namespace {

using programs::Asset;
using programs::Master;


std::string PostingDate;

// The journal being composed.
int LineNo = 60;
std::string PrevAccount;
std::string AccountDescription;
std::string AccountMethod;
double AccountDepr = 0;
double TotalDebit = 0;
double TotalCredit = 0;

std::string Amount(double x) {
  std::string s = base::FormatMoney(x);
  base::Justify('R', 13, s);
  return s;
}

// Printing with the errors kept: a printer abort ends the program here, with
// nothing posted.
void PrintChecked(void (*print)()) {
  const bool shown = base::ShowErrors;
  base::ShowErrors = false;
  print();
  base::ShowErrors = shown;
  if (base::ErrorCode == 0) return;
  const int code = base::ErrorCode;
  const std::string why = base::ErrorMsg;
  base::FreePage();
  screen::CloseMsgBox();
  programs::EndRunProgress();
  // The cause may be a spooler's own words: shown as plain text, whole.
  screen::MessageBox(screen::PlainBoxLines("Journal not printed: " + why) + ";Nothing has been posted...Press Esc",
                     "\x1b");
  base::EndProgram(code);
}

void PrintJournalHeading() {
  if (LineNo != 60) PrintChecked(base::FlushPage);
  LineNo = 5;
  base::FreePage();
  std::string title = "General Journal Entries From Fixed Assets";
  base::Justify('C', 80, title);
  base::AtPrint(1, 2, title);
  std::string date = PostingDate;
  base::Justify('C', 80, date);
  base::AtPrint(1, 3, date);
  base::AtPrint(1, 4, std::string(80, '='));
}

void PrintAccountEntries() {
  if (AccountDepr == 0 && AccountMethod != "0") return;
  if (LineNo > 55) PrintJournalHeading();
  TotalDebit += AccountDepr;
  TotalCredit += -AccountDepr;
  base::AtPrint(5, LineNo, "Depreciation Expense, " + AccountDescription);
  base::AtPrint(50, LineNo, Amount(AccountDepr));
  base::AtPrint(10, LineNo + 1, "Accumulated Depreciation, " + AccountDescription);
  base::AtPrint(65, LineNo + 1, Amount(-AccountDepr));
  LineNo += 3;
}

// The asset table's fields the journal reads.
constexpr std::uint8_t kAccountField = 1, kAssetNumberField = 2, kCurrentDeprField = 19;

void TakeAccount() {
  PrevAccount = Asset.AssetAccount.str();
  AccountDescription = Master.Description.str();
  AccountMethod = Master.Method.str();
}

// The journal's part of posting one asset: the account's entries when the
// account changes, and the asset's amount added to its account.
void JournalAsset() {
  if (PrevAccount.empty()) TakeAccount();
  if (Asset.AssetAccount.view() != PrevAccount) {
    PrintAccountEntries();
    TakeAccount();
    AccountDepr = 0;
  }
  AccountDepr += Asset.CurrentDepr;
}

// The posting of one asset: its calculated amount into the posted fields.
void PostAsset() {
  if (Asset.CurrentDate.view() != programs::kBlankDate) {
    Asset.LastDepreciationDate = Asset.CurrentDate.view();
    Asset.PeriodsLeft -= 1;
  }
  const double depr = Asset.CurrentDepr;
  if (depr != 0) Asset.YTDDepreciation = Asset.YTDDepreciation + depr;
  Asset.BookValue = Asset.BookValue - depr;
  Asset.CurrentDate = programs::kBlankDate;
  Asset.CurrentDepr = 0.0;
  engine::Replace();
}

void StartPass() {
  engine::Select(1);
  programs::StartRunProgress(10, 15, 70, 17);
}

// Esc at the printer prompt ends the program with nothing posted.
void WaitForReadyPrinter() {
  while (!base::PrinterReady(1)) {
    platform::WriteLn();
    platform::Write("Printer Not Ready!!!!! Press Any Key.....");
    std::uint8_t key = base::GetKey();
    if (key == 0) base::GetKey();
    if (key == base::key::kEsc) programs::ExitProgram();
  }
}

// The note at the end of a run that did not print the journal again, on the
// last screen.
void NotPrintedAgainNote() {
  platform::WriteLn("The journal for " + PostingDate + " was printed by the last run: not printed again.");
  platform::WriteLn("The assets it left unposted are posted now.");
}

// The journal printed whole, the run's posting recorded before an asset is
// posted: post.run's new file is written before the journal is printed, so
// that only its rename is left for afterwards.
void PrintJournal(programs::StateFile& postRun) {
  int rc = programs::PrepareStateFile(postRun, programs::kPostRunName);
  if (rc == 0) rc = programs::WriteStateFile(postRun, {PostingDate});
  if (rc != 0) programs::DateListFailure("post.run cannot be written: nothing printed, nothing posted", rc);

  WaitForReadyPrinter();
  screen::MessageBox("Posting Depreciation.....Please Wait...", screen::kMsgNoWait);
  base::SetPageSize(80, 66);

  // The journal, printed in full and taken by the printer before anything is
  // posted.
  base::BeginPrintJob();
  StartPass();
  // The journal reads the account and the amount (and the index the asset
  // number) of each asset.
  engine::SetUnpackFields({kAccountField, kAssetNumberField, kCurrentDeprField});
  engine::GoTop();
  while (!engine::dEOF()) {
    JournalAsset();
    engine::SKIP(1);
  }
  engine::SetUnpackFields({});
  PrintAccountEntries();
  LineNo += 1;
  base::AtPrint(50, LineNo + 1, Amount(TotalDebit));
  base::AtPrint(65, LineNo + 1, Amount(TotalCredit));
  PrintChecked(base::EJECT);
  PrintChecked(base::EndPrintJob);
  programs::EndRunProgress();

  rc = programs::PutStateFile(postRun);
  if (rc != 0) programs::DateListFailure("post.run cannot be written: the journal is printed, nothing posted", rc);
}

}  // namespace

int main(int argc, char** argv) {
  programs::InitModules(programs::ProgramKind::Posting);
  programs::SetupProgram(argc, argv);
  platform::ClrScr();

  if (const int rc = programs::ReadDateList(PostingDate); rc != 0)
    programs::DateListFailure("date.lst cannot be read: nothing posted", rc);

  if (!base::ValidDate(PostingDate))
    programs::DateListFailure("date.lst holds no period date: nothing posted", base::kErrDataInvalid);
  if (const auto calculating = programs::PeriodRunOf(programs::kCalcRunName))
    programs::RefuseRun("The calculation for " + screen::PlainBoxText(*calculating) +
                        " did not finish:;run the calculation again for that period." +
                        ";Nothing has been posted...Press Esc");

  screen::Say(20, 10, "Date for Posting Depreciation is " + PostingDate);
  const auto printed = programs::PeriodRunOf(programs::kPostRunName);
  static programs::StateFile postRun;
  const bool printedBefore = printed && programs::SameMonth(*printed, PostingDate);
  if (printedBefore) {
    const std::string note = "Journal for " + PostingDate + " printed by the last run: not printed again";
    screen::MessageBox(note + ";Posting the rest.....Please Wait...", screen::kMsgNoWait);
  } else {
    PrintJournal(postRun);
  }

  // The posting.
  StartPass();
  engine::GoTop();
  while (!engine::dEOF()) {
    PostAsset();
    engine::SKIP(1);
  }
  if (base::ErrorCode == 0)
    programs::RemovePeriodRunAtExit(programs::kPostRunName, printedBefore ? NotPrintedAgainNote : nullptr);
  screen::CloseMsgBox();
  programs::EndRunProgress();
  programs::ExitProgram();
}

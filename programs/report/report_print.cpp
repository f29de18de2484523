/*
 * Prints the report in one pass over the asset records, with totals that flow upward: detail lines
 * add to the group and account totals, and a closed account adds to the grand totals.
 * PrepareReport must run before PrintReport, which closes finished groups and accounts before it
 * prints each record's line. Breaks compare a record with the one before it, so they depend on key
 * order. LineNo is the row position shared by all the printing functions.
 */
#include "programs/report/report_print.h"

#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/money_text.h"
#include "base/national.h"
#include "base/page_buffer.h"
#include "base/str_utils.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/common/run_progress.h"
#include "programs/report/report_selection.h"
#include "programs/report/year_end.h"
#include "screen/message_box.h"

namespace programs {

// Starts above 55, the limit PrintReport tests, so the first selected record opens a page.
int LineNo = 60;
std::string CurrentAccount;
std::string AccountDescription;
std::string GroupKey;
// Set by the second record in a row with the same GroupKey; a group of one leaves it false and
// gets no total line.
bool GroupFlag = false;
ReportTotals GroupTotals, AccountTotals, GrandTotals;

namespace {

constexpr int kPageWidth = 132;
constexpr int kPageLines = 66;

std::string Amount(double v, int width) {
  std::string s = base::FormatMoney(v);
  base::Justify('R', width, s);
  return s;
}

void Add(ReportTotals& t, const ReportTotals& line) {
  t.Price += line.Price;
  t.Book += line.Book;
  t.Ytd += line.Ytd;
  t.ToDate += line.ToDate;
  t.Current += line.Current;
}

// A total line: its label at column 20, then all five amounts, zeros too.
// A line that would fall past the page's end goes to the top of a new page.
void TotalLine(const std::string& label, const ReportTotals& t) {
  // With the last detail on row 63, the account total goes on 65 and the grand totals would fall
  // on 67, so they move to row 10 of a new page.
  if (LineNo > kPageLines) PrintReportHeading();
  if (!label.empty()) base::AtPrint(20, LineNo, label);
  base::AtPrint(49, LineNo, Amount(t.Price, 13));
  base::AtPrint(63, LineNo, Amount(t.Book, 13));
  base::AtPrint(77, LineNo, Amount(t.Ytd, 13));
  base::AtPrint(91, LineNo, Amount(t.ToDate, 13));
  base::AtPrint(105, LineNo, Amount(t.Current, 12));
}

void GroupTotalLine() {
  LineNo += 1;
  TotalLine(GroupKey + " total: ", GroupTotals);
  LineNo += 2;
  GroupFlag = false;
}

void AccountTotalLine() {
  LineNo += 1;
  TotalLine(AccountDescription + " Total", AccountTotals);
  Add(GrandTotals, AccountTotals);
  LineNo += 1;
}

// The detail line of the current asset; the amounts printed on it.
ReportTotals DetailLine() {
  // Amounts left off the line stay zero here, so the totals add up just what the columns show.
  ReportTotals printed;
  const double price = Asset.PurchasePrice;
  const double book = Asset.BookValue;
  const double ytd = YearToDateBeforeRollOver();
  const double toDate = price - static_cast<double>(Asset.ResidualValue) - book;
  const double current = Asset.CurrentDepr;
  base::AtPrint(5, LineNo, Asset.AssetNumber.view());
  base::AtPrint(13, LineNo, Asset.Description.view());
  base::AtPrint(49, LineNo, Amount(price, 13));
  base::AtPrint(63, LineNo, Amount(book, 13));
  printed.Price = price;
  printed.Book = book;
  if (ytd != 0) {
    base::AtPrint(77, LineNo, Amount(ytd, 13));
    printed.Ytd = ytd;
  }
  // Price 1000, residual 100 and book 400 give 500; book 950 would give -50, which is neither
  // printed nor totalled.
  if (toDate > 0) {
    base::AtPrint(91, LineNo, Amount(toDate, 13));
    printed.ToDate = toDate;
  }
  if (current != 0) {
    base::AtPrint(105, LineNo, Amount(current, 12));
    base::AtPrint(118, LineNo, Asset.CurrentDate.view());
    printed.Current = current;
  }
  return printed;
}

std::string GroupKeyOfAsset() { return Asset.AssetAccount.str() + Asset.AssetNumber.str().substr(0, 5); }

// F10 (or capital D) waiting: the report ends with the page composed so far.
void CheckAbortKey() {
  // Runs after NextRecord has dealt with the record before, so an abort never falls between a
  // printed line and its roll-over step. Other keys are read and dropped.
  if (!base::KeyWaiting()) return;
  std::uint8_t key = base::GetKey();
  if (key == 0) key = base::GetKey();
  if (key == base::scan::kF10) {  // 68: also the capital D
    FinishYearEnd(false);
    ExitProgram();
  }
}

// Moves on to the next record to print; on the way every record left at the
// fiscal-year end has its year-to-date depreciation rolled into last year's.
void NextRecord() {
  // RollOverCurrent must come before SKIP, while the record is still current. Past the last record
  // the loop relies on MatchesSelection returning true once AtEnd is set.
  do {
    AtEnd = false;
    if (!engine::dEOF()) {
      RollOverCurrent();
      engine::SKIP(1);
    } else {
      AtEnd = true;
    }
  } while (!MatchesSelection());
}

}  // namespace

void PrepareReport() {
  GroupTotals = AccountTotals = GrandTotals = ReportTotals();
  CurrentAccount.clear();
  AccountDescription.clear();
  GroupKey.clear();
  GroupFlag = false;
  FormColorsFromSet();
  platform::TextBackground(Colors[2]);
  platform::ClrScr();
  screen::MessageBox("Press F10 to abort Printing...", screen::kMsgNoWait);
  LineNo = 60;
  StartRunProgress(10, 14, 70, 16);
  StartYearEnd();
}

void PrintReportHeading() {
  base::FlushPage();
  base::FreePage();
  const std::string company = base::RTrim(Config.CompanyName.view());
  base::AtPrint(1, 1, base::CenterStr("Depreciation Report for " + company, kPageWidth, ' '));
  base::AtPrint(1, 2, base::CenterStr(AsOfDate, kPageWidth, ' '));
  base::AtPrint(1, 4, std::string(kPageWidth, '='));
  base::AtPrint(1, 5, "------------Asset Account------------");
  base::AtPrint(112, 5, "*=Not Posted");
  base::AtPrint(5, 6, "Asset #");
  base::AtPrint(22, 6, "Description");
  base::AtPrint(51, 6, "Purchase");
  base::AtPrint(63, 6, "Book Value");
  base::AtPrint(79, 6, "YTD Depr");
  base::AtPrint(92, 6, "To Date Depr");
  base::AtPrint(107, 6, "*Current");
  base::AtPrint(120, 6, "*Current");
  base::AtPrint(52, 7, "Price");
  base::AtPrint(109, 7, "Depr");
  base::AtPrint(122, 7, "Date");
  base::AtPrint(1, 8, std::string(kPageWidth, '='));
  LineNo = 10;
}

void GroupBreak(const std::string& newKey) {
  if (GroupFlag) GroupTotalLine();
  GroupTotals = ReportTotals();
  GroupKey = newKey;
}

void AccountBreak() {
  // Must come before the assignments below: the total line needs the old description and adds the
  // old totals to GrandTotals.
  if (!CurrentAccount.empty()) AccountTotalLine();
  CurrentAccount = Asset.AssetAccount.str();
  AccountDescription = base::RTrim(Master.Description.view());
  GroupKey = GroupKeyOfAsset();
  LineNo += 1;
  std::string heading = AccountDescription;
  if (heading.size() < 60) heading.append(60 - heading.size(), '-');
  base::AtPrint(1, LineNo, CurrentAccount);
  base::AtPrint(5, LineNo, heading);
  LineNo += 2;
  AccountTotals = GroupTotals = ReportTotals();
  GroupFlag = false;
}

void PrintReport() {
  AtEnd = false;
  while (!MatchesSelection()) {
    if (!engine::dEOF()) engine::SKIP(1);
    else AtEnd = true;
  }
  while (!engine::dEOF()) {
    CheckAbortKey();
    // Leaves room for all that one record can need: from row 55, a group total goes on 56, the
    // account total on 59, the new account's heading on 61 and the detail on 63.
    if (LineNo > 55) PrintReportHeading();
    const std::string key = GroupKeyOfAsset();
    if (key != GroupKey) GroupBreak(key);
    else GroupFlag = true;
    if (Asset.AssetAccount.str() != CurrentAccount) AccountBreak();
    const ReportTotals printed = DetailLine();
    Add(AccountTotals, printed);
    Add(GroupTotals, printed);
    LineNo += 1;
    NextRecord();
  }
  PrintGrandTotals();
}

void PrintGrandTotals() {
  FinishYearEnd(true);
  if (GroupFlag) GroupTotalLine();
  // The last account is still open after the pass, and only this call adds it to GrandTotals.
  if (!CurrentAccount.empty()) AccountTotalLine();
  LineNo += 1;
  TotalLine("", GrandTotals);
  ExitProgram();
}

}  // namespace programs

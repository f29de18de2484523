// The depreciation report's pages: 132 columns by 66 rows in the printer's
// page buffer, a heading on every page, one line per selected asset in key
// order, a total line per group of like assets (two or more records with the
// same account and first five characters of the asset number), a total line
// per account and the unlabelled grand totals. A total line that would fall
// past the page's last row goes to the top of a new page, so no total is
// ever lost. When the as-of date is the company's fiscal-year end, every
// record the report passes from its first printed one on has its
// year-to-date depreciation moved into last year's. F10 (or capital D) stops
// the report with the page composed so far.
#pragma once
#include <string>

namespace programs {

// Columns of the amounts (the current depreciation is 12 wide, the others 13).
struct ReportTotals {
  double Price = 0, Book = 0, Ytd = 0, ToDate = 0, Current = 0;
};

extern int LineNo;
extern std::string CurrentAccount;
extern std::string AccountDescription;
extern std::string GroupKey;
extern bool GroupFlag;
extern ReportTotals GroupTotals, AccountTotals, GrandTotals;

// Totals empty, the "Press F10 to abort Printing..." box, the progress window.
void PrepareReport();
// The pass over the selected records, then the grand totals and the end.
[[noreturn]] void PrintReport();
void PrintReportHeading();
void GroupBreak(const std::string& newKey);
void AccountBreak();
[[noreturn]] void PrintGrandTotals();

}  // namespace programs

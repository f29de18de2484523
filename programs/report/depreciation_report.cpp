// depreciation-report <company>: prints the asset register of the company's
// asset table or history table as of a date, for all assets or a range of one
// account's asset numbers, with the year-end roll-over at the fiscal-year end.
// Ctrl-Break (an interrupt) does not end it.
#include "base/page_buffer.h"
#include "platform/presenter.h"
#include "platform/process.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/report/report_print.h"
#include "programs/report/report_selection.h"
#include "screen/form_settings.h"
#include "screen/message_box.h"
#include "screen/sqz_image.h"

int main(int argc, char** argv) {
  using namespace programs;
  platform::RequireTerminal("depreciation-report");
  InitModules(ProgramKind::Report);
  platform::SetInterruptIgnored(true);
  ChooseColors();
  screen::SetMsgBoxColors(Colors[3], Colors[4], Colors[3], Colors[4]);
  screen::SetMsgBoxStyle(4, 3, "");
  base::SetPageSize(132, 66);
  platform::TextBackground(Colors[2]);
  platform::ClrScr();
  SetupProgram(argc, argv);
  platform::ClrScr();
  screen::ShowSqzFile("selection");
  // The labels in e3 on e4; the input fields black on light grey, apart
  // from them in either colour set.
  screen::SetColors(Colors[3], Colors[4], 0, 7);
  AskFileChoice();
  OpenFiles();
  AsOfDate.clear();
  RangeAnswer.clear();
  RangeAccount.clear();
  StartNumber.clear();
  EndNumber.clear();
  AskAsOfDate();
  // Only a run at the fiscal-year end writes the table (the roll-over).
  if (AsOfDate == FiscalYearEndDate()) ReopenForYearEnd();
  AskRange();
  PrepareReport();
  PrintReport();
}

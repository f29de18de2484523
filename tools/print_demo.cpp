// Prints two lines through the printer device on LPT1 with the errors shown,
// for the terminal test of the printer wait: while the sink cannot be opened
// the top row says so and waits; Esc ends the program on the error display.
#include "base/base_support.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/printer.h"
#include "platform/presenter.h"
#include "platform/textwin.h"

int main() {
  platform::StartPresenter();
  base::BaseSupportInit();
  base::PrinterDriverInit();
  base::ShowErrors = true;

  platform::ClrScr();
  platform::GotoXY(1, 5);
  platform::WriteLn("print_demo printing");
  base::PrinterOn = true;
  base::PrinterWriteLn("first line");
  base::PrinterWriteLn("second line");
  platform::WriteLn("print_demo printed");
  base::EndProgram(0);
}

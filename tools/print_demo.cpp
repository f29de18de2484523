// Prints two lines through the printer device on LPT1 with the errors shown,
// for the terminal tests of the printer: while the sink cannot be opened the
// top row says so and waits; Esc ends the program on the error display.
//   print_demo              prints, then ends
//   print_demo --wait-key   prints, then waits for a key before it ends
#include <string_view>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "base/printer.h"
#include "platform/presenter.h"
#include "platform/textwin.h"

int main(int argc, char** argv) {
  const bool waitKey = argc > 1 && std::string_view(argv[1]) == "--wait-key";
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
  if (waitKey) base::WaitKey("Press a key to end.");
  base::EndProgram(0);
}

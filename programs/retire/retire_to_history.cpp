// retire-to-history <company>: moves every asset whose book value has come
// down to zero or less, with its note, from the company's asset table into
// its history table, and packs the asset table. It asks nothing and prints
// nothing.
#include <string_view>

#include "platform/presenter.h"
#include "programs/common/company_startup.h"
#include "programs/common/run_progress.h"
#include "programs/retire/retirement.h"
#include "screen/message_box.h"

int main(int argc, char** argv) {
  using namespace programs;
  platform::StartPresenter();
  InitModules(ProgramKind::Retire);
  SetupProgram(argc, argv);
  screen::MessageBox("Searching...Please Wait...", screen::kMsgNoWait);
  StartRunProgress(10, 15, 70, 17, Colors[2], Colors[1], Colors[3], Colors[7]);
  RetireAssets();
  ExitProgram();
}

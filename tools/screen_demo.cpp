// Shows the system's screens in the terminal, for the terminal tests and a
// look by eye:
//   screen_demo lib NAME...   the history browser's library screens, each
//                             over the one before (as the browser shows its
//                             help screens over QM300)
//   screen_demo file PATH     a screen image file (SELECTION.SQZ)
// then waits for a key. Errors are shown (the error display ends it).
#include <iostream>
#include <string>

#include "base/base_support.h"
#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "browser/history_screens.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "screen/screen_library.h"
#include "screen/sqz_image.h"
#include "screen/windows.h"

int main(int argc, char** argv) {
  const std::string how = argc > 2 ? argv[1] : "";
  if (how != "lib" && how != "file") {
    std::cerr << "usage: screen_demo lib NAME... | screen_demo file PATH\n";
    return 2;
  }
  platform::StartPresenter();
  base::DirectVideoInit();
  base::BaseSupportInit();
  screen::ScreenKitInit();
  platform::ClrScr();
  screen::SaveAndHideCursor();
  for (int i = 2; i < argc; ++i) {
    if (how == "lib") screen::PopObjLib(browser::kHistoryScreens, browser::kHistoryScreensSize, argv[i]);
    else screen::ShowSqzFile(argv[i]);
  }
  base::GetKey();
  screen::RestoreCursor();
  base::EndProgram(0);
}

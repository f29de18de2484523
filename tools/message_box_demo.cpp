// Message boxes in a real terminal, for the terminal tests:
//   message_box_demo buttons   a box of three lines with the buttons Yes and No
//   message_box_demo timeout   a box of three lines that closes after 2 seconds
//   message_box_demo form      a no-wait notice over a one-field form: after
//                              READ "Stored: [...]", a key closes the notice
//                              ("Notice closed")
// Over a background of dots; after the box "Result: <code>" on row 1, then a
// key ends the program with the box's result as exit status.
#include <string>
#include <string_view>

#include "base/base_support.h"
#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "base/pstring.h"
#include "base/video_writes.h"
#include "platform/presenter.h"
#include "screen/forms_init.h"
#include "screen/get_defs.h"
#include "screen/message_box.h"
#include "screen/read_gets.h"
#include "screen/windows.h"

int main(int argc, char** argv) {
  platform::StartPresenter();
  base::DirectVideoInit();
  base::BaseSupportInit();
  screen::SayGet4Init();
  screen::ScreenKitInit();
  screen::MessageBoxesInit();
  const std::string_view mode = argc > 1 ? argv[1] : "buttons";

  for (int row = 1; row <= base::LastScreenRow(); ++row) base::FastWrite(std::string(80, '.'), row, 1, 0x07);
  screen::SetMsgBoxColors(15, 1, 14, 1);
  std::uint8_t result = 0;
  if (mode == "form") {
    screen::SetMsgBoxStyle(3, 1, "");
    screen::MessageBox("Please wait: the form runs under this notice", screen::kMsgNoWait);
    base::PString<20> name("");
    screen::SayGet(10, 12, "Name: ", name, screen::GetText, 20, 0);
    screen::ReadGets();
    base::FastWrite("Stored: [" + name.str() + "]", 1, 1, 0x07);
    base::GetKey();
    screen::CloseMsgBox();
    base::FastWrite("Notice closed" + std::string(40, ' '), 1, 1, 0x07);
    base::GetKey();
    base::EndProgram(0);
  } else if (mode == "timeout") {
    result = screen::MessageBox("The run is complete.;Closing by itself TIMEOUT=2 ;in two seconds.CENTERTEXT", "YN");
  } else {
    result = screen::MessageBox("Post the period's depreciation?;Every asset due is written;to the general journal.",
                                "BUTTONS=Yes No");
  }
  base::FastWrite("Result: " + std::to_string(result), 1, 1, 0x07);
  base::GetKey();
  base::EndProgram(result);
}

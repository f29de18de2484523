// A one-field date form: "Period ending date: " with a MM/DD/YY GET, read
// with READ; then the value stored, READ's result and the typing mode are
// shown, and a key ends it. For the terminal test of the forms module.
#include <string>

#include "base/base_support.h"
#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/pstring.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"
#include "screen/forms_init.h"
#include "screen/get_defs.h"
#include "screen/picture.h"
#include "screen/read_gets.h"

int main() {
  platform::StartPresenter();
  base::DirectVideoInit();
  base::BaseSupportInit();
  screen::SayGet4Init();
  platform::ClrScr();
  screen::BellCount = 1;

  base::PString<8> date("  /  /  ");
  screen::Say(10, 3, "Date form");
  screen::SayGet(10, 5, "Period ending date: ", date, screen::GetDate, 0, 0);
  screen::PICTURE("@R 99/99/99");
  screen::ReadGets();

  screen::Say(10, 7, "Stored: [" + date.str() + "]  result " + std::to_string(screen::ReadResult) + "  insert " +
                         (screen::InsertMode ? "on" : "off"));
  screen::Say(10, 9, "Press any key");
  platform::ReadKeyWord();
  base::EndProgram(0);
}

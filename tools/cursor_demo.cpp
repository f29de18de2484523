// Shows the overwrite cursor, then after a key the insert cursor, then ends
// after another key, for the terminal test of the cursor shapes.
#include "base/base_support.h"
#include "base/cursor.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "base/shared_settings.h"
#include "platform/presenter.h"
#include "platform/textwin.h"

int main() {
  platform::StartPresenter();
  base::BaseSupportInit();
  base::SetUpFormsVideo();
  platform::ClrScr();
  base::InsertMode = false;
  base::ShowCursor();
  base::WaitKey("Overwrite cursor. Press a key.");
  platform::WriteLn();
  base::InsertMode = true;
  base::ShowCursor();
  base::WaitKey("Insert cursor. Press a key.");
  platform::WriteLn();
  base::EndProgram(0);
}

// Draws a double-line and a single-line framed box with shadows straight into
// the video buffer, then waits for a key: for the terminal tests of the video
// routines (DEPR_MONO=1 for the monochrome attributes).
#include <string>

#include "base/base_support.h"
#include "base/boxes.h"
#include "base/cursor.h"
#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"

int main() {
  platform::StartPresenter();
  base::DirectVideoInit();
  base::BaseSupportInit();
  base::SetUpFormsVideo();
  const bool mono = platform::MonoDisplay();

  // A background of dots, so that the shadow shows what it darkens.
  for (int row = 1; row <= base::LastScreenRow(); ++row) base::FastWrite(std::string(80, '.'), row, 1, 0x07);
  base::HideCursor();

  base::SayColor = mono ? 0x70 : base::MakeAttr(14, 1);
  base::DrawBox(5, 3, 35, 12, 0x82, " Double ");
  base::FastWrite("yellow on blue", 7, 12, base::SayColor);

  base::SayColor = mono ? 0x0F : base::MakeAttr(15, 4);
  base::DrawBox(42, 5, 75, 15, 0x81, " Single ");
  base::FastWrite("white on red", 10, 50, base::SayColor);

  base::FastWrite("Press any key", 20, 34, 0x07);
  platform::ReadKeyWord();
  base::EndProgram(0);
}

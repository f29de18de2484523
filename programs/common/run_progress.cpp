/*
 * Sets the progress colours, then the window, and only then starts it. The four-argument form
 * passes on Colors[1], [2], [3] and [7], so ChooseColors has to run before it; EndRunProgress ends
 * what either form started.
 */
#include "programs/common/run_progress.h"

#include "programs/common/company_startup.h"
#include "screen/progress.h"

namespace programs {

void StartRunProgress(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
  StartRunProgress(x1, y1, x2, y2, Colors[1], Colors[2], Colors[3], Colors[7]);
}

void StartRunProgress(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t frameFg,
                      std::uint8_t frameBg, std::uint8_t barFg, std::uint8_t barBg) {
  screen::SetProgressColors(frameFg, frameBg, barFg, barBg);
  screen::SetProgressWindow(x1, y1, x2, y2, 2, "WITHSCALE");
  screen::StartProgress();
}

void EndRunProgress() { screen::EndProgress(); }

}  // namespace programs

#include "programs/common/run_progress.h"

#include "programs/common/company_startup.h"

// DEPR_HAS_PROGRESS: the screen module has the progress window (set by the
// build).
#ifdef DEPR_HAS_PROGRESS
#include "screen/progress.h"
#endif

namespace programs {

void StartRunProgress([[maybe_unused]] std::uint8_t x1, [[maybe_unused]] std::uint8_t y1,
                      [[maybe_unused]] std::uint8_t x2, [[maybe_unused]] std::uint8_t y2) {
#ifdef DEPR_HAS_PROGRESS
  screen::SetProgressColors(Colors[1], Colors[2], Colors[3], Colors[7]);
  screen::SetProgressWindow(x1, y1, x2, y2, 2, "WITHSCALE");
  screen::StartProgress();
#endif
}

void EndRunProgress() {
#ifdef DEPR_HAS_PROGRESS
  screen::EndProgress();
#endif
}

}  // namespace programs

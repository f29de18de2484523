#include "programs/common/progress_bar.h"

namespace programs {

// The screen kit's progress window is not part of this build yet: the pass
// runs without a bar until it is.
void StartProgressBar(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                      std::uint8_t, std::uint8_t) {}

}  // namespace programs

// The history browser's screen library: QM300 and the help screens AACCT,
// ASSETNO and MORE2, encoded at build time from browser/screens/*.scr and
// shown with screen::PopObjLib(kHistoryScreens, kHistoryScreensSize, name).
#pragma once
#include <cstddef>
#include <cstdint>

namespace browser {
extern const std::uint8_t kHistoryScreens[];
extern const std::size_t kHistoryScreensSize;
}  // namespace browser

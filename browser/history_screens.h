// The history browser's screen library: QM300 and the help screens AACCT,
// ASSETNO and MORE2, encoded at build time from browser/screens/*.scr and
// shown with screen::PopObjLib(HistoryScreens, HistoryScreensSize, name).
#pragma once
#include <cstddef>
#include <cstdint>

namespace browser {
extern const std::uint8_t HistoryScreens[];
extern const std::size_t HistoryScreensSize;
}  // namespace browser

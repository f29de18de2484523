// The depreciation report's selection screen, SELECTION.SQZ, encoded at build
// time from tools/screens/selection.scr.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tools {
extern const std::uint8_t SelectionScreen[];
extern const std::size_t SelectionScreenSize;
}  // namespace tools

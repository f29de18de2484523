// The progress window of a program's pass over its table (area 1): framed
// at x1, y1 to x2, y2 in frame style 2 with its percentage scale, in the
// colours given (frame, bar), growing as the table is read.
#pragma once
#include <cstdint>

namespace programs {

void StartProgressBar(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t frameFg,
                      std::uint8_t frameBg, std::uint8_t barFg, std::uint8_t barBg);

}  // namespace programs

// The progress window of a program's run over the asset table: framed, with
// the percentage scale, in the colours e1, e2, e3, e7, for the table of the
// current work area.
#pragma once
#include <cstdint>

namespace programs {

void StartRunProgress(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2);
// The same in the colours given: frame and scale, then the bar.
void StartRunProgress(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t frameFg,
                      std::uint8_t frameBg, std::uint8_t barFg, std::uint8_t barBg);
void EndRunProgress();

}  // namespace programs

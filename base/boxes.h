// Framed boxes with an optional shadow, drawn straight into the video buffer
// in SayColor, and the box that zooms open from its centre. Their settings
// (BoxClearOn, ExplodeMode, ExplodeDelay) belong to the forms module and are
// declared in base/shared_settings.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/shared_settings.h"

namespace base {

// Frame characters of styles 1 to 5, in the order top-left, bottom edge, top
// edge, top-right, sides, bottom-left, bottom-right.
enum BoxFramePart { kTopLeft, kBottomEdge, kTopEdge, kTopRight, kSides, kBottomLeft, kBottomRight };
extern const std::uint8_t BoxFrames[5][7];

// Style 0 draws no frame, 1 to 5 the frames above; any other style (bit 7
// aside) draws style 1 without a shadow. Bit 7 adds a shadow of attribute 08h
// two columns right of the box and one row below it. The title (cut to
// x2 - x1 characters) is centred over the top edge. Absolute coordinates.
void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title);

// DrawBox, after zooming out from the centre in about ten frames when
// ExplodeMode asks for it (bit 6 of the style). Reads dBASE coordinates while
// DbaseCoords is set; the cursor stays where it was.
void ExplodeBox(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title);

}  // namespace base

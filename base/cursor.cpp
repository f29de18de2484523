#include "base/cursor.h"

#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/video.h"

namespace base {

std::uint16_t OverwriteCursor = 0x0607;
std::uint16_t InsertCursor = 0x0407;
std::uint16_t StartupCursor = 0x0607;

bool CursorVisible() {
  const int startLine = platform::CursorShape() >> 8;
  const int limit = VideoMode() == 7 ? 14 : 8;
  const int col0 = platform::CursorCol() - 1;
  const int row0 = platform::CursorRow() - 1;
  return startLine < limit && col0 >= 0 && col0 < 81 && row0 >= 0 && row0 < LastScreenRow() + 1;
}

void HideCursor() { platform::SetCursorShape(kHiddenCursor); }

void ShowCursor() { platform::SetCursorShape(InsertMode ? InsertCursor : OverwriteCursor); }

void SetCursorShape(std::uint16_t shape) { platform::SetCursorShape(shape); }

void GetCursorShape(std::uint16_t& shape) {
  shape = platform::CursorShape();
  if (shape == 0x0607 && VideoSeg == kMonoSegment) shape = 0x0C0D;
}

void SetUpFormsVideo() {
  const bool mono = VideoMode() == 7;
  VideoSeg = mono ? kMonoSegment : kColourSegment;
  OverwriteCursor = mono ? 0x0C0D : 0x0607;
  InsertCursor = mono ? 0x070D : 0x0407;
  SnowWait = VideoSeg == kColourSegment && !EgaPresent();
  DetectShadowBuffer();
  GetCursorShape(StartupCursor);
}

}  // namespace base

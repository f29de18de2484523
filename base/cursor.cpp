/*
 * Chooses the cursor shapes for the adapter and switches between them as InsertMode and visibility
 * require. SetUpFormsVideo must run before ShowCursor can use monochrome shapes, since the
 * variables start with the colour ones.
 */
#include "base/cursor.h"

#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/video.h"

namespace base {

std::uint16_t OverwriteCursor = platform::kColourCursor;
std::uint16_t InsertCursor = kColourInsertCursor;
std::uint16_t StartupCursor = platform::kColourCursor;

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
  if (shape == platform::kColourCursor && VideoSeg == kMonoSegment) shape = platform::kMonoCursor;
}

void SetUpFormsVideo() {
  const bool mono = VideoMode() == 7;
  // VideoSeg comes first: the retrace decision below and GetCursorShape at the end both read it.
  VideoSeg = mono ? kMonoSegment : kColourSegment;
  OverwriteCursor = mono ? platform::kMonoCursor : platform::kColourCursor;
  InsertCursor = mono ? kMonoInsertCursor : kColourInsertCursor;
  SnowWait = VideoSeg == kColourSegment && !EgaPresent();
  DetectShadowBuffer();
  GetCursorShape(StartupCursor);
}

}  // namespace base

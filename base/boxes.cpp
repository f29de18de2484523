/*
 * Draws text-mode boxes and the zoom that opens one. DrawBox keeps the caller's text window,
 * clears the area when BoxClearOn is set, lays down the frame, shadow and title in that order,
 * then puts the window back. ExplodeBox fixes the coordinates once, calls DrawBox for a growing
 * series of rectangles and ends with one call at the exact size.
 */
#include "base/boxes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/shared_settings.h"
#include "base/video_writes.h"
#include "platform/textwin.h"

namespace base {

// The row is the style less one and the column a BoxFramePart, so both orders must stay in step
// with the enum.
const std::uint8_t BoxFrames[5][7] = {
    {0xDA, 0xC4, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xDB, 0xDC, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xD6, 0xC4, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
};

namespace {

constexpr std::uint8_t kShadowAttr = 0x08;
constexpr int kMaxZoomSteps = 100;  // the zoom ends in about ten; a guard only

struct SavedWindow {
  int x1, y1, x2, y2;
};

SavedWindow KeepWindow() {
  return {platform::WindowLeft(), platform::WindowTop(), platform::WindowRight(), platform::WindowBottom()};
}

void PutChar(std::uint8_t ch, int row, int col) {
  const char c = static_cast<char>(ch);
  FastWrite(std::string_view(&c, 1), row, col, SayColor);
}

// Clears the inside of the box, as far as it lies on the screen.
void ClearInside(int x1, int y1, int x2, int y2) {
  // The rectangle includes the frame's own cells, so the clearing has to come before DrawFrame. A
  // box from column 70 to 90 is cleared from 70 to 80; one wholly off the screen leaves an empty
  // range and returns.
  const int rows = std::min<int>(LastScreenRow(), platform::VideoRows());
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, platform::kScreenCols);
  y2 = std::min(y2, rows);
  if (x1 > x2 || y1 > y2) return;
  platform::Window(x1, y1, x2, y2);
  platform::ClrScr();
}

void DrawFrame(const std::uint8_t* f, int x1, int y1, int x2, int y2) {
  const int width = x2 - x1 + 1;
  if (width > 0) {
    FastWrite(std::string(static_cast<std::size_t>(width), static_cast<char>(f[kTopEdge])), y1, x1, SayColor);
    FastWrite(std::string(static_cast<std::size_t>(width), static_cast<char>(f[kBottomEdge])), y2, x1, SayColor);
  }
  // The sides overwrite the ends of both edges, and the corners overwrite the ends of the sides,
  // so the corners must come last.
  for (int row = y1; row <= y2; ++row) {
    PutChar(f[kSides], row, x1);
    PutChar(f[kSides], row, x2);
  }
  PutChar(f[kTopLeft], y1, x1);
  PutChar(f[kTopRight], y1, x2);
  PutChar(f[kBottomLeft], y2, x1);
  PutChar(f[kBottomRight], y2, x2);
}

// The shadow keeps the characters and sets attribute 08h. It is painted at
// the box's absolute position whatever the coordinate mode.
void DrawShadow(int x1, int y1, int x2, int y2) {
  const int last = LastScreenRow();
  // Columns left for the shadow: two up to x2 = 78, column 80 alone for 79, none for 80.
  const int w = x2 <= 78 ? 2 : (x2 == 79 ? 1 : 0);
  if (w > 0) {
    for (int row = y1 + 1; row <= y2 + 1 && row <= last; ++row) FillAttr(w, row, x2 + 1, kShadowAttr);
  }
  // The bottom strip runs from x1 + 2 to x2 + w: a box from column 10 to 20 gets 11 cells, columns
  // 12 to 22.
  const int n = x2 - x1 - 1 + w;
  if (n > 0 && y2 < last) FillAttr(n, y2 + 1, x1 + 2, kShadowAttr);
}

}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title) {
  const SavedWindow saved = KeepWindow();
  platform::SetTextAttr(SayColor);
  if (BoxClearOn) ClearInside(x1, y1, x2, y2);
  platform::Window(1, 1, platform::kScreenCols, std::min<int>(LastScreenRow(), platform::VideoRows()));

  bool shadow = false;
  // 81h gives style 1 with a shadow, but 86h falls back to plain style 1.
  if ((style & 0x7F) > 5) {
    style = 1;
  } else if (style & 0x80) {
    shadow = true;
    style &= 0x7F;
  }
  if (style >= 1 && style <= 5) DrawFrame(BoxFrames[style - 1], x1, y1, x2, y2);
  if (shadow) DrawShadow(x1, y1, x2, y2);

  if (!title.empty()) {
    const int room = std::max(0, x2 - x1);
    if (title.size() > static_cast<std::size_t>(room)) title = title.substr(0, static_cast<std::size_t>(room));
    const int len = static_cast<int>(title.size());
    // With x1 = 10, x2 = 30 and five characters the title starts at 10 + 7 + 1 = 18. One of full
    // length ends in column x2.
    if (len > 0) FastWrite(title, y1, x1 + (x2 - x1 - len) / 2 + 1, SayColor);
  }

  platform::Window(saved.x1, saved.y1, saved.x2, saved.y2);
  UpdateShadowBuffer();
}

void ExplodeBox(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title) {
  const int cursorX = platform::WhereX();
  const int cursorY = platform::WhereY();
  // The corners are converted here once; the flag stays off while DrawBox runs, so they are not
  // taken as dBASE coordinates again.
  const bool keptCoords = DbaseCoords;
  if (DbaseCoords) {
    DbaseXY(x1, y1);
    DbaseXY(x2, y2);
    DbaseCoords = false;
  }

  const bool zoom = ExplodeMode == 0 || (ExplodeMode == 2 && (style & 0x40) != 0);
  // DrawBox would take bit 6 as a style above 5 and lose the frame and shadow asked for.
  style &= static_cast<std::uint8_t>(~0x40);

  if (zoom) {
    // Each side starts a twentieth of the size from the centre and moves as much per step. Columns
    // 11 to 31 start as 20 to 22 and reach full width on the tenth test, after nine frames.
    const double xc = (x1 + x2) / 2.0, yc = (y1 + y2) / 2.0;
    const double sx = (x2 - x1) / 20.0, sy = (y2 - y1) / 20.0;
    double l = xc - sx, r = xc + sx, t = yc - sy, b = yc + sy;
    for (int step = 0; step < kMaxZoomSteps; ++step) {
      if (std::trunc(l) <= x1 && std::trunc(r) >= x2 && std::trunc(t) <= y1 && std::trunc(b) >= y2) break;
      if (std::trunc(l) < x1) l = x1;
      if (std::trunc(r) > x2) r = x2;
      if (std::trunc(t) < y1) t = y1;
      if (std::trunc(b) > y2) b = y2;
      DrawBox(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b), style, title);
      platform::Delay(ExplodeDelay);
      l -= sx;
      r += sx;
      t -= sy;
      b += sy;
    }
  }
  DrawBox(x1, y1, x2, y2, style, title);

  platform::GotoXY(cursorX, cursorY);
  DbaseCoords = keptCoords;
}

}  // namespace base

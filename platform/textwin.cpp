// Text-window output on the video buffer.
#include "platform/textwin.h"

#include "platform/clock.h"
#include "platform/presenter.h"
#include "platform/process.h"
#include "platform/video.h"

namespace platform {
namespace {

// One window serves the whole program. The attribute is kept apart from the bounds: a change of
// screen height resets the bounds and leaves the colour.
struct WindowState {
  int rowsSeen = 0;  // VideoRows() when the window was set; 0 = not yet
  int x1 = 1, y1 = 1, x2 = kScreenCols, y2 = 25;
  std::uint8_t attr = 0x07;
};

WindowState g;

// The window always lies on the screen: a change of the screen's rows brings
// back the whole screen.
WindowState& Win() {
  if (g.rowsSeen != VideoRows()) {
    g.rowsSeen = VideoRows();
    g.x1 = 1;
    g.y1 = 1;
    g.x2 = kScreenCols;
    g.y2 = g.rowsSeen;
  }
  return g;
}

void FillRow(int row, int from, int to, std::uint8_t attr) {
  for (int c = from; c <= to; ++c) PutCell(c, row, MakeCell(' ', attr));
}

void CopyRow(int fromRow, int toRow, int x1, int x2) {
  for (int c = x1; c <= x2; ++c) PutCell(c, toRow, GetCell(c, fromRow));
}

// Scrolls rows top..bottom of the window up by one; the last row is blank.
void ScrollUp(WindowState& w, int top) {
  // Goes from the top down so that each row is read before it is overwritten.
  for (int r = top; r < w.y2; ++r) CopyRow(r + 1, r, w.x1, w.x2);
  FillRow(w.y2, w.x1, w.x2, w.attr);
}

// The cursor, kept inside the window.
void Cursor(WindowState& w, int& col, int& row) {
  // The screen cursor is not bound to the window and can lie outside it, for example after the
  // height changes; clamping keeps the callers' writes inside.
  col = CursorCol();
  row = CursorRow();
  if (col < w.x1) col = w.x1;
  if (col > w.x2) col = w.x2;
  if (row < w.y1) row = w.y1;
  if (row > w.y2) row = w.y2;
}

void LineFeed(WindowState& w, int& row) {
  if (row < w.y2) ++row;
  else ScrollUp(w, w.y1);
}

}  // namespace

void Window(int x1, int y1, int x2, int y2) {
  WindowState& w = Win();
  // Checked before anything is assigned, so a refused call leaves both window and cursor alone.
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > VideoRows() || x1 > x2 || y1 > y2) return;
  w.x1 = x1;
  w.y1 = y1;
  w.x2 = x2;
  w.y2 = y2;
  SetCursorPos(x1, y1);
}

int WindowLeft() { return Win().x1; }
int WindowTop() { return Win().y1; }
int WindowRight() { return Win().x2; }
int WindowBottom() { return Win().y2; }

void GotoXY(int x, int y) {
  WindowState& w = Win();
  // With the window's left edge at 5, x = 3 gives column 7; with its right edge at 20, x = 17
  // gives 21 and is ignored.
  int col = w.x1 + x - 1, row = w.y1 + y - 1;
  if (x < 1 || y < 1 || col > w.x2 || row > w.y2) return;
  SetCursorPos(col, row);
}

int WhereX() { return CursorCol() - Win().x1 + 1; }
int WhereY() { return CursorRow() - Win().y1 + 1; }

std::uint8_t TextAttr() { return g.attr; }
void SetTextAttr(std::uint8_t attr) { g.attr = attr; }

void TextColor(int fg) {
  // Keeps the background and sets blink anew, so a colour below 16 turns it off. From 1Eh, colour
  // 31 gives 10h + 0Fh + 80h = 9Fh.
  g.attr = static_cast<std::uint8_t>((g.attr & 0x70) | (fg & 0x0F) | ((fg & 0xF0) != 0 ? 0x80 : 0));
}

// 8Fh keeps blink and foreground: 9Fh with background 4 becomes CFh.
void TextBackground(int bg) { g.attr = static_cast<std::uint8_t>((g.attr & 0x8F) | ((bg & 0x07) << 4)); }

void ClrScr() {
  WindowState& w = Win();
  for (int r = w.y1; r <= w.y2; ++r) FillRow(r, w.x1, w.x2, w.attr);
  SetCursorPos(w.x1, w.y1);
}

void ClrEol() {
  WindowState& w = Win();
  int col, row;
  Cursor(w, col, row);
  FillRow(row, col, w.x2, w.attr);
}

void InsLine() {
  WindowState& w = Win();
  int col, row;
  Cursor(w, col, row);
  // Goes from the bottom up; the other order would copy the cursor's row over all those below it.
  for (int r = w.y2; r > row; --r) CopyRow(r - 1, r, w.x1, w.x2);
  FillRow(row, w.x1, w.x2, w.attr);
}

void DelLine() {
  WindowState& w = Win();
  int col, row;
  Cursor(w, col, row);
  // Taking the cursor's row as the top overwrites it with the row below and leaves the rows above
  // untouched.
  ScrollUp(w, row);
}

void Write(std::string_view text) {
  WindowState& w = Win();
  int col, row;
  Cursor(w, col, row);
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
      case 7: Bell(); break;
      case 8:
        if (col > w.x1) --col;
        break;
      case 10: LineFeed(w, row); break;
      case 13: col = w.x1; break;
      default:
        PutCell(col, row, MakeCell(b, w.attr));
        if (col < w.x2) {
          ++col;
        } else {
          col = w.x1;
          LineFeed(w, row);
        }
    }
  }
  // The position is tracked in col and row during the loop, and the screen's cursor moves only
  // once, here.
  SetCursorPos(col, row);
}

void WriteLn(std::string_view text) {
  Write(text);
  // The CR is needed because a line feed alone keeps the column.
  Write("\r\n");
}

void Delay(int ms) {
  // Shown before the sleep, or the latest output would stay unseen during the wait.
  Present();
  SleepMs(ms);
  PollSignals();
}

void ResetTextWindow() {
  // Zero differs from the real row count, so Win() restores the full-screen bounds.
  g.rowsSeen = 0;
  Win();
  g.attr = 0x07;
  SetCursorPos(1, 1);
}

}  // namespace platform

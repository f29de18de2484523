// Everything the editor draws: the frame, the status line (clipped to the
// window's width), the text area with the block in its colour, the ruler, the
// cursor shape, the one-line prompt and the editor's message boxes, and the
// window mode in which the user moves, shrinks and grows the window.
//
// Window mode keys (a terminal cannot report a held Scroll Lock or Shift
// key): ^O M starts it; G grows, S shrinks and M moves the window; the arrows
// (and, growing or shrinking, the digits 8, 2, 4 and 6) act in the current
// mode; Esc or Enter ends it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// The frame of the window in pair 3 (the exploding box routine).
void DrawEditFrame(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title);
// The status line: nothing under NOSTATUS or while SuppressRedraw.
void DrawStatusLine();
// The status line as text, before it is clipped to the window's width.
std::string StatusText();
// Rewrites only the line and column numbers.
void UpdateStatusNumbers();
// The ruler and every row of the text area (nothing while SuppressRedraw).
void RedrawText();
// Rewrites the cursor's row only.
void RedrawCursorRow();
// Cursor to (ScreenCol, CursorRow) of the text area, in the shape of the typing
// mode (CursorShowsInsert).
void PlaceCursor();
void SetEditCursorShape();
void EditCursorOff();

// The one-line prompt: Answer is the old value going in and the typed one
// coming out (empty after Esc).
void EditPrompt(const std::string& prompt, std::string& answer);
// Text on the status row in pair `pair`, the rest of the row cleared; the
// cursor is left after the text.
void ShowOnStatusRow(const std::string& text, int pair);
// A notice on the status row ("Reading  ...", "Writing ..."): what the row
// held is kept when it starts and put back when it ends, so that the frame
// under NOSTATUS is whole again.
class StatusRowNotice {
 public:
  StatusRowNotice(const std::string& text, int pair);
  ~StatusRowNotice();
  StatusRowNotice(const StatusRowNotice&) = delete;
  StatusRowNotice& operator=(const StatusRowNotice&) = delete;

 private:
  int row_, from_;
  std::vector<std::uint16_t> cells_;  // the row's cells as they were
};
// A message box in the editor's colours; returns the key (upper-cased).
std::uint8_t EditMessage(const std::string& text, const std::string& keys);
// The text ";Press any key... CENTERTEXT" that most messages end with.
extern const std::string PressAnyKeyText;

// The window mode (command 37).
void ResizeWindow();

// The editor's beeps: the two-tone refusal and the unbound-key beep.
void RefusalBeep();
void UnboundBeep();

// The whole screen copied at entry (the window mode repaints from it).
void CopyScreenAtEntry();
void RestoreScreenCopy();
void DropScreenCopy();

}  // namespace editor

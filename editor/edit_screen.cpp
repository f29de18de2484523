/*
 * Draws the edit window and handles its cursor, messages, screen copy and resizing. Drawing starts
 * from the shared cursor and scroll state: RedrawText works out the first visible line from
 * CurLine and CursorRow, and DrawRow fills one row from HScroll on. While SuppressRedraw is set,
 * text and status drawing return at once. The copy made by CopyScreenAtEntry is what ResizeWindow
 * uncovers the background from, so without it the window can't be resized.
 */
#include "editor/edit_screen.h"

#include <vector>

#include "base/boxes.h"
#include "base/cursor.h"
#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/scope_restore.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "editor/screen_links.h"
#include "engine/memo_lines.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace editor {

const std::string PressAnyKeyText = ";Press any key... CENTERTEXT";

namespace {

constexpr std::uint16_t kCursorOffShape = 0x0E00;  // start line 14, end line 0: no cursor shows

// The cells of the whole screen, row by row from the top left; valid only while ScreenCopied is
// true.
std::vector<platform::Cell> gScreenCopy;


// Lengthens only: a text already longer than n comes back whole, so callers that need an exact
// width cut it themselves.
std::string Padded(std::string s, std::size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}

// Writes text at an absolute position, clipped to the window's text columns.
void WriteClipped(int col, int row, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    // Only the right edge is checked; the starting column must already lie inside the window.
    if (c > CurrentWindow.InnerX2) break;
    platform::PutCell(c, row, platform::MakeCell(static_cast<std::uint8_t>(text[i]), attr));
  }
}

bool InBlock(std::uint16_t line, std::size_t col) {
  if (!LineInBlock(line)) return false;
  bool afterStart = line > BlkStartLine || col >= BlkStartCol;
  bool beforeEnd = line < BlkEndLine || BlkEndCol == 255 || col < BlkEndCol;
  return afterStart && beforeEnd;
}

// Row i (1-based) of the text area showing line n.
void DrawRow(int i, std::uint16_t n) {
  const EditWindowRec& w = CurrentWindow;
  int row = w.InnerY1 + i - 1;
  std::uint8_t text = PairAttr(1), block = PairAttr(2);
  bool shown = n >= 1 && n <= engine::LineCount && n <= engine::MaxLines && !EmptySlot(n);
  std::string s = shown ? LineText(n) : std::string();
  // The mark of a wrapped line end is not text and must not show.
  if (!s.empty() && s.back() == kSoftLineEnd) s.pop_back();
  // The blanks behind the text are colored too when the block goes on past this line's end, so an
  // empty line inside it stays visible as marked.
  bool continues = LineInBlock(n) && (n < BlkEndLine || BlkEndCol == 255);
  // Every column is written, blanks included, which wipes what the row showed before.
  for (int x = 0; x < TextWidth; ++x) {
    std::size_t col = HScroll + static_cast<std::size_t>(x);  // line column, 1-based
    std::uint8_t attr = text;
    char ch = ' ';
    if (col <= s.size()) {
      ch = s[col - 1];
      if (InBlock(n, col)) attr = block;
    } else if (continues) {
      attr = block;
    }
    platform::PutCell(w.InnerX1 + x, row, platform::MakeCell(static_cast<std::uint8_t>(ch), attr));
  }
}

void DrawRuler() {
  if (!Options.Ruler) return;
  const EditWindowRec& w = CurrentWindow;
  int row = w.InnerY2 + 1;
  std::string part;
  // substr throws when it starts past the end, hence the test; a ruler scrolled out of range is
  // drawn blank.
  if (HScroll <= RulerText.size()) part = RulerText.substr(HScroll - 1u, TextWidth);
  part = Padded(part, TextWidth);
  if (engine::WordWrapOn) {
    // Position of the wrap mark in the visible part: with a wrap width of 65 it is 65 unscrolled
    // and 65 - 21 + 1 = 45 when HScroll is 21.
    int at = static_cast<int>(WrapWidth) - static_cast<int>(HScroll) + 1;
    if (at >= 1 && at <= TextWidth) part[static_cast<std::size_t>(at - 1)] = ']';
  }
  WriteClipped(w.InnerX1, row, part, PairAttr(4));
}

void Tone(int hz, int ms) {
  platform::Sound(hz);
  platform::Delay(ms);
  platform::NoSound();
}

}  // namespace

void RefusalBeep() {
  Tone(990, 30);
  Tone(770, 30);
}

void UnboundBeep() { Tone(2200, 30); }

void DrawEditFrame(int x1, int y1, int x2, int y2, std::uint8_t style, std::string_view title) {
  PushEditColors();
  base::SayColor = PairAttr(3);
  base::ExplodeBox(x1, y1, x2, y2, style, title);
  PopEditColors();
}

// UpdateStatusNumbers depends on this layout: 12 characters of name and 6 of " Line " put the line
// number at offset 18, 5 wide, and " Col " puts the column at 28, 3 wide. Each choice of a field
// has the same length, so a new one must be padded to match.
std::string StatusText() {
  std::string name;
  switch (ResizeMode) {
    case 1: name = "Grow Mode   "; break;
    case 2: name = "Shrink Mode "; break;
    case 3: name = "Move Mode   "; break;
    default: name = FileMode ? Padded(DisplayName, 12).substr(0, 12) : " >> MEMO << "; break;
  }
  std::string s = name;
  s += " Line ";
  s += Padded(std::to_string(CurLine), 5);
  s += " Col ";
  s += Padded(std::to_string(CurCol), 3);
  s += ' ';
  // A document that may not be changed says so where the typing mode stands.
  s += ReadOnlyEdit() ? "ReadOnly " : EditInsertMode ? "Insert   " : "OverWrite";
  s += ' ';
  s += engine::WordWrapOn ? "Wrap ON " : "Wrap OFF";
  s += ' ';
  s += BlockOn ? "Block" : "     ";
  return s;
}

void DrawStatusLine() {
  if (Options.NoStatus || SuppressRedraw) return;
  if (engine::LineCount > engine::MaxLines) {
    EditMessage("Document can contain up to " + std::to_string(engine::LineCount) + " lines." + PressAnyKeyText, "");
  }
  const EditWindowRec& w = CurrentWindow;
  WriteClipped(w.InnerX1, w.InnerY1 - 1, Padded(StatusText(), TextWidth), PairAttr(4));
}

// Writes just the two numbers after a key. A change of mode, name or block needs DrawStatusLine to
// show.
void UpdateStatusNumbers() {
  if (Options.NoStatus || SuppressRedraw) return;
  const EditWindowRec& w = CurrentWindow;
  std::string s = StatusText();
  WriteClipped(w.InnerX1 + 18, w.InnerY1 - 1, s.substr(18, 5), PairAttr(4));
  WriteClipped(w.InnerX1 + 28, w.InnerY1 - 1, s.substr(28, 3), PairAttr(4));
}

void RedrawText() {
  if (SuppressRedraw) return;
  DrawRuler();
  while (CurLine < CursorRow) --CursorRow;
  std::uint16_t first = static_cast<std::uint16_t>(CurLine - CursorRow + 1);
  for (int i = 1; i <= TextHeight; ++i) DrawRow(i, static_cast<std::uint16_t>(first + i - 1));
}

// Enough only when no other line and neither scroll position changed; otherwise RedrawText is
// needed.
void RedrawCursorRow() {
  if (SuppressRedraw) return;
  DrawRow(CursorRow, CurLine);
}

void SetEditCursorShape() {
  int baseLine = platform::MonoDisplay() ? 11 : 6;
  // Insert mode reaches up to half the cell, so that a terminal, which only
  // knows a small and a block cursor, shows the two modes apart.
  int top = baseLine;
  if (CursorShowsInsert && EditInsertMode) top = platform::MonoDisplay() ? baseLine - 6 : baseLine - 2;
  base::SetCursorShape(static_cast<std::uint16_t>((top << 8) | (baseLine + 1)));
}

void EditCursorOff() { base::SetCursorShape(kCursorOffShape); }


void PlaceCursor() {
  const EditWindowRec& w = CurrentWindow;
  // ScreenCol is the column within the visible part, so a scrolled line needs no further
  // correction here.
  platform::SetCursorPos(w.InnerX1 + ScreenCol - 1, w.InnerY1 + CursorRow - 1);
  if (Options.Show) EditCursorOff();
  else SetEditCursorShape();
}

void ShowOnStatusRow(const std::string& text, int pair) {
  const EditWindowRec& w = CurrentWindow;
  std::string shown = text.substr(0, std::min<std::size_t>(text.size(), TextWidth));
  WriteClipped(w.InnerX1, w.InnerY1 - 1, Padded(shown, TextWidth), PairAttr(pair));
  // The cursor stands just behind the text, or on the last column when the text fills the row.
  platform::SetCursorPos(w.InnerX1 + static_cast<int>(std::min<std::size_t>(shown.size(), TextWidth - 1u)), w.InnerY1 - 1);
}

StatusRowNotice::StatusRowNotice(const std::string& text, int pair)
    : row_(CurrentWindow.InnerY1 - 1), from_(CurrentWindow.InnerX1) {
  // The cells must be read before the notice is drawn over them.
  for (int x = from_; x < from_ + TextWidth; ++x) cells_.push_back(platform::GetCell(x, row_));
  ShowOnStatusRow(text, pair);
}

// Uses the row and column remembered at the start, so the cells go back to where they came from
// even if CurrentWindow has changed since.
StatusRowNotice::~StatusRowNotice() {
  for (std::size_t i = 0; i < cells_.size(); ++i) platform::PutCell(from_ + static_cast<int>(i), row_, cells_[i]);
}

std::uint8_t EditMessage(const std::string& text, const std::string& keys) {
  return ShowEditMessage(text, keys);
}

void EditPrompt(const std::string& prompt, std::string& answer) {
  ReadEditPrompt(prompt, answer);
  DrawStatusLine();
}

void CopyScreenAtEntry() {
  gScreenCopy.clear();
  ScreenCopied = false;
  std::size_t cells = platform::VideoCellCount();
  // A cell takes two bytes: 2000 cells need more than 4000 free. With less, ScreenCopied stays
  // false and the editor runs without a copy.
  if (platform::MaxAvail() <= cells * 2) return;
  gScreenCopy.resize(cells);
  platform::GetCells(0, gScreenCopy.data(), cells);
  ScreenCopied = true;
}

void RestoreScreenCopy() {
  if (!ScreenCopied) return;
  // The smaller count guards against a screen mode that changed since the copy was made.
  platform::PutCells(0, gScreenCopy.data(), std::min(gScreenCopy.size(), platform::VideoCellCount()));
}

void DropScreenCopy() {
  gScreenCopy.clear();
  gScreenCopy.shrink_to_fit();
  ScreenCopied = false;
}

namespace {

// Puts back, from the copy taken at entry, the cells of the window with its
// frame and shadow.
void UncoverWindow(const EditWindowRec& w) {
  int rows = platform::VideoRows();
  for (int y = w.Y1; y <= w.Y2 + 1 && y <= rows; ++y) {
    for (int x = w.X1; x <= w.X2 + 2 && x <= platform::kScreenCols; ++x) {
      // Cells count from 0 and positions from 1: on 80 columns, column 1 of row 2 is cell 80.
      std::size_t at = static_cast<std::size_t>((y - 1) * platform::kScreenCols + (x - 1));

      if (at < gScreenCopy.size()) platform::PutCell(x, y, gScreenCopy[at]);
    }
  }
}

void KeepCursorInArea() {
  if (CursorRow > TextHeight) CursorRow = TextHeight;
  if (CursorRow > CurLine) CursorRow = CurLine;
  if (CursorRow < 1) CursorRow = 1;
  HScroll = 1;
  ScreenCol = CurCol;
  if (ScreenCol > TextWidth) {
    HScroll = static_cast<std::uint16_t>(CurCol - TextWidth + 1);
    ScreenCol = TextWidth;
  }
}

void DrawWholeWindow() {
  const EditWindowRec& w = CurrentWindow;
  if (!Options.FullScreen) DrawEditFrame(w.X1, w.Y1, w.X2, w.Y2, w.Style, w.Title);
  RedrawText();
  DrawStatusLine();
}

enum Direction { kNone, kUp, kDown, kLeft, kRight };

// One step of the window in the current mode; false when a limit holds it.
bool StepWindow(Direction d) {
  EditWindowRec& w = CurrentWindow;
  int rows = platform::VideoRows();
  switch (ResizeMode) {
    case 1:  // grow
      // Growing moves the edge on the arrow's side outward until it meets the screen's edge.
      if (d == kUp && w.Y1 > 1) { --w.Y1; return true; }
      if (d == kDown && w.Y2 < rows) { ++w.Y2; return true; }
      if (d == kLeft && w.X1 > 1) { --w.X1; return true; }
      if (d == kRight && w.X2 < platform::kScreenCols) { ++w.X2; return true; }
      return false;
    case 2:  // shrink
      // Shrinking moves the opposite edge the arrow's way: up raises the bottom, down lowers the
      // top. The limits are tested on the text area before the step.
      if (d == kUp && TextHeight > 2) { --w.Y2; return true; }
      if (d == kDown && TextHeight > 2) { ++w.Y1; return true; }
      if (d == kLeft && TextWidth > MinWindowWidth) { --w.X2; return true; }
      if (d == kRight && TextWidth > MinWindowWidth) { ++w.X1; return true; }
      return false;
    default:  // move
      // Both edges move together, so the size is kept.
      if (d == kUp && w.Y1 > 1) { --w.Y1; --w.Y2; return true; }
      if (d == kDown && w.Y2 < rows) { ++w.Y1; ++w.Y2; return true; }
      if (d == kLeft && w.X1 > 1) { --w.X1; --w.X2; return true; }
      if (d == kRight && w.X2 < platform::kScreenCols) { ++w.X1; ++w.X2; return true; }
      return false;
  }
}

}  // namespace

void ResizeWindow() {
  if (Options.NoResize || !ScreenCopied) return;
  std::uint8_t oldWidth = TextWidth;
  {
    // While the window moves its box is drawn over what it holds, never zoomed.
    base::Restore<bool> clear(base::BoxClearOn, false);
    base::Restore<std::uint8_t> explode(base::ExplodeMode, 1);
    ResizeMode = 3;
    DrawStatusLine();
    EditCursorOff();
    // The zoom bit is taken out of the style for the loop and put back before the window is
    // stored, so it survives the resize.
    std::uint8_t explodeBit = CurrentWindow.Style & 0x40;
    CurrentWindow.Style = static_cast<std::uint8_t>(CurrentWindow.Style & ~0x40);
    for (;;) {
      std::uint8_t key = base::GetKey();
      Direction d = kNone;
      if (key == 0) {
        // The second byte of an extended key is read right here; one that is no arrow leaves d at
        // kNone and is ignored.
        switch (base::GetKey()) {
          case base::scan::kUp: d = kUp; break;
          case base::scan::kDown: d = kDown; break;
          case base::scan::kLeft: d = kLeft; break;
          case base::scan::kRight: d = kRight; break;
          default: break;
        }
      } else if (key == base::key::kEsc || key == base::key::kEnter) {
        break;
      } else {
        char u = base::UpCaseChar(static_cast<char>(key));
        if (u == 'G' || u == 'S' || u == 'M') {
          ResizeMode = u == 'G' ? 1 : u == 'S' ? 2 : 3;
          DrawStatusLine();
          continue;
        }
        // Digits serve as arrows only while growing or shrinking; in move mode they do nothing.
        if (ResizeMode != 3) {
          if (u == '8') d = kUp;
          else if (u == '2') d = kDown;
          else if (u == '4') d = kLeft;
          else if (u == '6') d = kRight;
        }
      }
      if (d == kNone) continue;
      EditWindowRec before = CurrentWindow;
      if (!StepWindow(d)) continue;
      // A window too small for a text area is taken back, and the second call sets the area's
      // values to match the old window again.
      if (!ComputeTextArea()) {
        CurrentWindow = before;
        ComputeTextArea();
        continue;
      }
      // The old place is uncovered first; done after the drawing, it would wipe the parts where
      // both windows overlap.
      UncoverWindow(before);
      KeepCursorInArea();
      DrawWholeWindow();
    }
    CurrentWindow.Style = static_cast<std::uint8_t>(CurrentWindow.Style | explodeBit);
    // Files and memos remember separate windows, so the new size is kept for this kind only.
    if (FileMode) FileWindow = CurrentWindow;
    else MemoWindow = CurrentWindow;
    // Must be reset before the status line is drawn, or the mode's name would stay there in place
    // of the document's.
    ResizeMode = 0;
    DrawStatusLine();
  }
  if (TextWidth != oldWidth && engine::WordWrapOn) {
    // Any answer but 'Y' keeps the old wrap width, even though the window is now wider or
    // narrower.
    if (EditMessage("Reformat text? y/N", "YN") == 'Y') {
      WrapWidth = TextWidth;
      ReformatParagraph(WrapWidth);
    }
  }
  SetEditCursorShape();
}

}  // namespace editor

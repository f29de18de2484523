#include "editor/edit_text.h"

#include <string>

#include "base/key_input.h"
#include "base/number_text.h"
#include "base/scope_restore.h"
#include "editor/edit_files.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "engine/memo_lines.h"

namespace editor {

namespace {

// The character at column col (1-based); a blank right of the line's end.
char CharAt(const std::string& s, int col) {
  // The word loops rely on this blank: they can look past the end of the text without a check of
  // their own.
  if (col < 1 || static_cast<std::size_t>(col) > s.size()) return ' ';
  return s[static_cast<std::size_t>(col - 1)];

}

void PadTo(std::string& s, std::size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
}

// The mark is stored as the last character of the line, so it counts in size() and has to come off
// before text is added behind it.
bool EndsSoft(const std::string& s) { return !s.empty() && s.back() == kSoftLineEnd; }

bool IsWordChar(char c) {
  // A plain char may be signed, and the codes from 0x81 up would then not match their cases.
  // Unlike in the whole-word search, '_' separates words here.
  auto u = static_cast<unsigned char>(c);
  if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  switch (u) {
    case 0x81: case 0x84: case 0x8E: case 0x94: case 0x99: case 0x9A: case 0xE1: return true;
    default: return false;
  }
}

void MarkChanged() {
  Modified = true;
  ChangedByLastKey = true;
}

// The whole area when a block is marked, else the cursor row.
void RedrawAfterLineChange() {
  // An edit can change which columns the block covers and on which lines, so one row is not enough
  // then.
  if (BlockOn) RedrawText();
  else RedrawCursorRow();
}

// Down a line (where there is one) to column 1, drawing when the view moved.
void DownToColumnOne() {
  // CursorDown draws when it scrolls, but ColumnReset does not draw, so a view that was shifted
  // sideways needs its own redraw. On the last line the cursor just goes to column 1.
  std::uint16_t oldScroll = HScroll;
  CursorDown();
  ColumnReset();
  if (oldScroll != 1) RedrawText();
}

void DocumentEmptiedCheck() {
  if (DocumentEmpty()) engine::EditResult = 2;
}

// Inserts count blanks at the cursor (at most up to a line of 254), moving the
// cursor after each; trailing blanks are not stored.
void InsertBlanksAtCursor(int count) {
  std::string s = LineText(CurLine);
  const std::uint16_t at = CurCol;
  std::uint16_t inserted = 0;
  // Either limit can end the loop early, so fewer blanks than asked for may go in; inserted holds
  // the real number for the marks.
  for (int i = 0; i < count && s.size() < kMaxEditCol && CurCol < kMaxEditCol; ++i) {
    PadTo(s, CurCol - 1u);
    s.insert(CurCol - 1u, 1, ' ');
    ++inserted;
    CursorRight(true);
  }
  if (inserted == 0) return;
  // Blanks added at the end of the line vanish again here, and the cursor alone has moved.
  StripTrailingBlanks(s);
  if (s != LineText(CurLine) || EmptySlot(CurLine)) PutLine(CurLine, s);
  // Comes after PutLine because the marks routine builds the fragments from the stored line.
  MarksForInsert(at, inserted);
  MarkChanged();
}

// The new line's indent under the first non-blank of the line above.
void AutoIndent() {
  // Expects the cursor at column 1 of the new line and the upper line already cut. With "   abc"
  // above, i stops at 4 and three blanks are inserted.
  std::string above = LineText(static_cast<std::uint16_t>(CurLine - 1));
  std::size_t i = CurCol;
  while (i <= above.size() && above[i - 1] == ' ') ++i;
  if (i < above.size() && i > 1) InsertBlanksAtCursor(static_cast<int>(i - 1));
}

}  // namespace

void ColumnReset() { CurCol = ScreenCol = HScroll = 1; }

void FullDocumentMessage() {
  EditMessage("Document can contain up to " + std::to_string(engine::MaxLines) + " lines." + PressAnyKeyText, "");
}

bool IsParagraphEnd(std::uint16_t line) {
  if (EmptySlot(line)) return true;
  // While a block is on, the line after it ends the paragraph, so a reformat started inside the
  // block does not join text from below it.
  if (BlockOn && line > BlkEndLine) return true;
  std::string s = LineText(line);
  return s.find_first_not_of(' ') == std::string::npos;
}

// ---- Cursor movement ----

void CursorLeft() {
  // At the left edge the view moves and the screen column stays: CurCol 23 with HScroll 23 becomes
  // 22 with HScroll 22.
  if (ScreenCol == 1 && CurCol > 1) {
    --HScroll;
    RedrawText();
  }
  if (CurCol > 1) --CurCol;
  if (ScreenCol > 1) --ScreenCol;
}

void CursorRight(bool redraw) {
  // Column 255 lies just after a full line of 254 characters and is the last one reachable. A
  // caller that steps many columns can pass false and draw once at the end.
  if (CurCol >= 255) return;
  ++CurCol;
  ++ScreenCol;
  if (ScreenCol > TextWidth) {
    ScreenCol = TextWidth;
    ++HScroll;
    if (redraw) RedrawText();
  }
}

void CursorUp() {
  if (CurLine <= 1) return;
  --CurLine;
  // On the top row CursorRow stays 1 and the redraw scrolls the view up by a line.
  if (CursorRow > 1) --CursorRow;
  else RedrawText();
}

void CursorDown() {
  if (CurLine >= engine::LineCount) return;
  ++CurLine;
  ++CursorRow;
  if (CursorRow > TextHeight) {
    CursorRow = TextHeight;
    RedrawText();
  }
}

void LineStart() {
  ColumnReset();
  RedrawText();
}

void LineEnd() {
  if (EmptySlot(CurLine)) return;
  std::uint16_t oldScroll = HScroll;
  ColumnReset();
  std::string s = LineText(CurLine);
  // Only a final 8Dh is a soft line end; one inside the line is a character.
  std::size_t target;
  if (EndsSoft(s)) target = engine::WordWrapOn ? s.size() : 1;
  else target = std::min<std::size_t>(s.size() + 1, kMaxEditCol);
  while (CurCol < target) CursorRight(false);
  if (HScroll != oldScroll || HScroll != 1) RedrawText();
}

void EditWordRight() {
  std::string s = LineText(CurLine);
  // On or after the last character there is no further word in the line, so the move goes to the
  // next one. In "ab cd", without word wrap, calls from column 1 reach 4, then 5, then the next
  // line.
  if (CurCol >= s.size()) {
    DownToColumnOne();
    return;
  }
  std::uint16_t oldScroll = HScroll;
  if (engine::WordWrapOn) {
    while (CurCol < WrapWidth && CharAt(s, CurCol) != ' ') CursorRight(false);
    while (CurCol < WrapWidth && CharAt(s, CurCol) == ' ') CursorRight(false);
  } else {
    while (CurCol < s.size() && CharAt(s, CurCol) != ' ') CursorRight(false);
    while (CurCol <= s.size() && CharAt(s, CurCol) == ' ') CursorRight(false);
  }
  if (HScroll != oldScroll) RedrawText();
}

// Three passes go left over the current word, the blanks before it and the word before those,
// stopping on a blank; one step right then lands on a word start. In "ab cd ef" the cursor goes
// from column 7 to column 4. Column 1 needs no step back, as the word starts there.
void EditWordLeft() {
  std::string s = LineText(CurLine);
  if (CurCol > s.size()) {
    LineEnd();
    CursorLeft();
    return;
  }
  if (CurCol == 1) {
    CursorUp();
    LineEnd();
    CursorLeft();
    return;
  }
  while (CurCol > 1 && CharAt(s, CurCol) != ' ') CursorLeft();
  while (CurCol > 1 && CharAt(s, CurCol) == ' ') CursorLeft();
  while (CurCol > 1 && CharAt(s, CurCol) != ' ') CursorLeft();
  if (CurCol != 1 && CurCol <= kMaxEditCol) CursorRight(true);
}

namespace {

// The last step of the page moves: to the last line, the line the cursor was
// on becoming the top line unless the whole document fits.
void ToLastLine() {
  std::uint16_t count = engine::LineCount;
  if (TextHeight >= count) CursorRow = count;
  else CursorRow = static_cast<std::uint16_t>(count - CurLine + 1);
  CurLine = count;
  RedrawText();
}

}  // namespace

void PageUp() {
  int line = static_cast<int>(CurLine) - TextHeight;
  if (line > static_cast<int>(CursorRow)) {
    CurLine = static_cast<std::uint16_t>(line);
    RedrawText();
  } else {
    TopOfDocument();
  }
}

void PageDown() {
  std::uint16_t count = engine::LineCount;
  if (CurLine >= count) return;
  if (CurLine - CursorRow + TextHeight < count) {
    CurLine = static_cast<std::uint16_t>(std::min<int>(CurLine + TextHeight, count));
    RedrawText();
  } else {
    ToLastLine();
  }
}

void TopOfDocument() {
  CurLine = 1;
  ColumnReset();
  CursorRow = 1;
  RedrawText();
}

void EndOfDocument() {
  std::uint16_t count = engine::LineCount;
  int height = TextHeight > 0 ? TextHeight : 1;
  // Picks the first line of the last full-height page as top line: 100 lines and 22 rows give 22 *
  // 4 + 1 = 89. With 88 lines the formula gives 89 as well, and the limit brings it back to 88.
  // The height of at least 1 prevents a division by zero.
  CurLine = static_cast<std::uint16_t>(std::min<int>(height * (count / height) + 1, count));
  ToLastLine();
}

// ---- Typing ----

void TypeChar(std::uint8_t ch, bool literal) {
  MarkChanged();
  if (EmptySlot(CurLine)) PutLine(CurLine, "");
  std::string s = LineText(CurLine);
  if (CurCol > kMaxEditCol || s.size() >= 255) {
    RefusalBeep();
    return;
  }
  if (ch == 127 && !literal) {
    DeleteLeft();
    return;
  }
  // The soft mark comes off for the edit and goes back on after the strip, so that it stays the
  // last character and padding does not land behind it.
  bool soft = engine::WordWrapOn && EndsSoft(s);
  if (soft) s.pop_back();
  // Pads up to the cursor column itself, so that overwriting finds a character to replace. Blanks
  // left at the end go in the strip below.
  PadTo(s, CurCol);
  if (literal) {
    std::uint8_t key = base::GetKey();
    if (key == 0) key = base::GetKey();
    // These four codes are refused. Nothing has been stored so far, so the text of the line stays
    // as it was.
    if (key == 7 || key == 26 || key == 13 || key == 10) return;
    ch = key;
  }
  const std::uint16_t typedAt = CurCol;
  s.insert(CurCol - 1u, 1, static_cast<char>(ch));
  ++CurCol;
  // Overwriting is an insertion followed by removal of the character it pushed right: x typed at
  // column 2 of "abc" gives "axbc", then "axc". No text shifts, so the marks are adjusted in
  // insert mode alone.
  if (!EditInsertMode && CurCol - 1u < s.size()) s.erase(CurCol - 1u, 1);
  StripTrailingBlanks(s);
  if (soft) s.push_back(kSoftLineEnd);
  PutLine(CurLine, s);
  if (EditInsertMode) MarksForInsert(typedAt, 1);

  ++ScreenCol;
  if (ScreenCol > TextWidth) {
    ScreenCol = TextWidth;
    ++HScroll;
    RedrawText();
  } else if (BlockOn && EditInsertMode) {
    RedrawText();
  } else {
    RedrawCursorRow();
  }

  if (engine::WordWrapOn && CurCol >= WrapWidth) {
    // CursorLeft changes all three positions, so all three are kept for the case without a blank,
    // where the line is split at the cursor. Otherwise the split comes at the start of the last
    // word: at width 10, "abcd efgh" leaves the cursor at column 10, the search stops at column 6,
    // and "efgh" moves down.
    std::uint16_t remembered = CurCol, rememberedScreen = ScreenCol, rememberedScroll = HScroll;
    s = LineText(CurLine);
    while (CurCol > 1 && CharAt(s, CurCol - 1) != ' ') CursorLeft();
    if (CurCol == 1) {
      CurCol = remembered;
      ScreenCol = rememberedScreen;
      HScroll = rememberedScroll;
      NewLine();
    } else {
      // The distance from the word's start to the cursor, 4 in that example, puts the cursor back
      // behind the same character on the new line, after any indent.
      int k = remembered - CurCol;
      NewLine();
      for (int i = 0; i < k; ++i) CursorRight(true);
    }
  }
}

// ---- Lines ----

void NewLine() {
  if (CurLine >= engine::MaxLines) {
    FullDocumentMessage();
    return;
  }
  if (!EditInsertMode) {
    DownToColumnOne();
    return;
  }
  if (engine::LineCount >= engine::MaxLines) {
    // A full document keeps its text and marks; the cursor goes on down.
    FullDocumentMessage();
    DownToColumnOne();
    return;
  }
  const std::uint16_t col = CurCol;
  const std::uint16_t upper = CurLine;
  MarkChanged();
  OpenLineAt(static_cast<std::uint16_t>(upper + 1));
  ++CurLine;
  if (CursorRow < TextHeight) ++CursorRow;
  if (engine::LineCount >= engine::MaxLines) {
    // The line that filled the document stays empty: the line above is not
    // split.
    MarksForOpenLine(CurLine);
    ColumnReset();
    RedrawText();
    return;
  }
  MarksForSplitAt(upper, col);
  std::string above = LineText(upper);
  if (col - 1u < above.size()) {
    std::string tail = above.substr(col - 1u);
    above.erase(col - 1u);
    PutLine(upper, above);
    PutLine(CurLine, tail);
  }
  BlockFragments();
  ColumnReset();
  AutoIndent();
  RedrawText();
}

void BreakLine() {
  if (CurLine >= engine::MaxLines) {
    NewLine();
    return;
  }
  NewLine();
  // The split has moved the cursor down; it returns to the end of the upper part, so text typed
  // next goes before the break.
  CursorUp();
  LineEnd();
}

void TabCommand() {
  if (CurLine <= 1) return;
  std::string above = LineText(static_cast<std::uint16_t>(CurLine - 1));
  if (CurCol > above.size()) return;
  // Counts the rest of the word above, then the blanks after it, to land under the next word.
  // Above "ab cde" at column 1 that is 2 + 1 = 3 blanks and column 4. If no further word is found,
  // the rest of the word alone counts.
  int count = 0;
  std::size_t col = CurCol;
  while (col < above.size() && above[col - 1] != ' ') {
    ++count;
    ++col;
  }
  std::size_t next = col;
  while (next <= above.size() && above[next - 1] == ' ') ++next;
  if (next < above.size()) count += static_cast<int>(next - col);
  InsertBlanksAtCursor(count);
  RedrawAfterLineChange();
}

void EditDeleteChar() {
  std::string s = LineText(CurLine);
  bool onSoft = engine::WordWrapOn && EndsSoft(s) && CurCol == s.size();
  // At the end of the text, or on its soft mark, the line break is what gets deleted. On the last
  // line there is no break to delete and nothing happens.
  if ((CurCol > s.size() || onSoft) && CurLine < engine::LineCount) {
    // Pads up to the cursor column, so with the cursor at column 4 after "abc" a following "def"
    // joins as "abc def".
    PadTo(s, CurCol);
    std::string next = LineText(static_cast<std::uint16_t>(CurLine + 1));
    // A join that would be too long is refused before anything has changed, so neither line loses
    // text.
    if (s.size() + next.size() > kMaxEditCol) return;
    if (engine::WordWrapOn && EndsSoft(s)) s.pop_back();
    // Has to come before the next line is removed, since its length is needed; the fragments are
    // built again once the joined text is stored.
    MarksForJoin(static_cast<std::uint16_t>(s.size() + 1));
    s += next;
    PutLine(CurLine, s);
    RemoveLineAt(static_cast<std::uint16_t>(CurLine + 1));
    BlockFragments();
    MarkChanged();
    RedrawText();
  } else if (CurCol <= s.size() && !onSoft) {
    s.erase(CurCol - 1u, 1);
    PutLine(CurLine, s);
    MarksForDeleteChar(CurCol);
    MarkChanged();
    RedrawAfterLineChange();
  }
  DocumentEmptiedCheck();
}

void DeleteLeft() {
  if (CurLine == 1 && CurCol == 1) return;
  if (CurCol == 1) {
    CursorUp();
    LineEnd();
    // The join needs the cursor right of the line's text (or on its soft
    // line end); a full line leaves it on a character, which must not go.
    std::string s = LineText(CurLine);
    bool onSoft = engine::WordWrapOn && EndsSoft(s) && CurCol == s.size();
    if (CurCol <= s.size() && !onSoft) {
      // The cursor goes back to where it came from, and both lines stay as they are.
      DownToColumnOne();
      return;
    }
    EditDeleteChar();
  } else {
    CursorLeft();
    EditDeleteChar();
  }
}

void DeleteLine() {
  // Needed here as well because the branch for the last line does not call MarksForLineDelete.
  if (BlockOn && BlkStartLine == CurLine && BlkEndLine == CurLine) ClearBlock();
  if (CurLine >= engine::LineCount) {
    // The last line is emptied, not removed, so the document keeps at least one line.
    PutLine(CurLine, "");
    if (engine::LineCount <= 1) engine::EditResult = 2;
  } else {
    MarksForLineDelete();
    RemoveLineAt(CurLine);
    BlockFragments();
  }
  MarkChanged();
  ColumnReset();
  DrawStatusLine();
  RedrawText();
}

void DeleteWord() {
  // DeleteLine and EditDeleteChar draw by themselves; holding that back leaves one redraw at the
  // end.
  SuppressRedraw = true;
  if (EmptySlot(CurLine)) {
    DeleteLine();
  } else {
    std::string s = LineText(CurLine);
    if (CurCol > s.size()) {
      EditDeleteChar();
    } else {
      // The position stays fixed while the text slides left under it. A run of blanks goes as a
      // whole; otherwise one character goes whatever it is, then the word characters after it, so
      // "foo bar" at column 1 becomes " bar".
      std::size_t at = CurCol - 1u;
      if (s[at] == ' ') {
        while (at < s.size() && s[at] == ' ') s.erase(at, 1);
      } else {
        s.erase(at, 1);
        while (at < s.size() && IsWordChar(s[at])) s.erase(at, 1);
      }
      PutLine(CurLine, s);
      MarkChanged();
      DocumentEmptiedCheck();
    }
  }
  SuppressRedraw = false;
  RedrawText();
  DrawStatusLine();
}

void DeleteAllText(bool ask) {
  if (ask) {
    std::uint8_t key = EditMessage("Do you really want to delete all text [Y/N]?", "YN");
    if (key != 'Y') {
      DrawStatusLine();
      return;
    }
  }
  ClearBlock();
  engine::FreeMemoLines(false);
  CursorRow = CurLine = engine::LineCount = 1;
  ColumnReset();
  FileName = kNoName;
  DisplayName = kNoName;
  DrawStatusLine();
  RedrawText();
  engine::EditResult = 2;
  // The emptied document has no name and counts as unmodified.
  Modified = ChangedByLastKey = false;
}

// ---- Modes ----

void ToggleEditInsert() {
  EditInsertMode = !EditInsertMode;
  SetEditCursorShape();
  DrawStatusLine();
}

void ToggleWordWrap() {
  engine::WordWrapOn = !engine::WordWrapOn;
  DrawStatusLine();
}

void AskWrapWidth() {
  int width = 0;
  for (;;) {
    std::string answer = std::to_string(WrapWidth);
    EditPrompt("Word Wrap Width (0=Window Width):", answer);
    if (answer.size() > 3) answer.resize(3);
    width = base::ParseInt(answer) & 0xFF;
    // 0 takes the width of the text area, for example 78. The range test comes after this, so an
    // area too narrow or too wide brings the question up again.
    if (width == 0) width = TextWidth;
    if (width >= 2 && width <= 128) break;
  }
  WrapWidth = static_cast<std::uint8_t>(width);
  if (engine::WordWrapOn) ReformatParagraph(WrapWidth);
}

// ---- Reformat ----

namespace {

// A line at least width long without a blank: it cannot be broken.
bool Unbreakable(std::uint16_t line, std::size_t width) {
  std::string s = LineText(line);
  return s.size() >= width && s.find(' ') == std::string::npos;
}

// Down one line, to its end.
void DownToEnd() {
  CursorDown();
  LineEnd();
}

enum class Step { Next, Stop };

// Joins the lines that follow onto the cursor line while it is not longer
// than width. Each join appends the next line's text after one blank; the
// marks move with the text as a join and character deletes move them.
void JoinFollowing(std::size_t width) {
  std::string s = LineText(CurLine);
  for (;;) {
    if (EndsSoft(s)) {
      s.pop_back();
      MarksForDeleteCharAt(CurLine, static_cast<std::uint16_t>(s.size() + 1));
    }
    StripTrailingBlanks(s);
    if (s != LineText(CurLine)) PutLine(CurLine, s);
    if (s.size() > width) return;
    if (CurLine >= engine::LineCount || IsParagraphEnd(static_cast<std::uint16_t>(CurLine + 1))) return;
    std::string next = LineText(static_cast<std::uint16_t>(CurLine + 1));
    std::size_t lead = next.find_first_not_of(' ');
    std::string rest = lead == std::string::npos ? std::string() : next.substr(lead);
    if (rest.empty() || s.size() + 1 + rest.size() > kMaxEditCol) return;
    const auto at = static_cast<std::uint16_t>(s.size() + 2);
    MarksForJoinAt(CurLine, at);
    for (std::size_t i = 0; i < lead; ++i) MarksForDeleteCharAt(CurLine, at);
    s += ' ';
    s += rest;
    PutLine(CurLine, s);
    RemoveLineAt(static_cast<std::uint16_t>(CurLine + 1));
    BlockFragments();
    MarkChanged();
  }
}

// Breaks the cursor line after the last word that ends at or before width;
// the moved part goes to a new line under the indent of the line, and the
// marks go with it as a split, the indent and the deleted blank move them.
Step BreakCursorLine(std::size_t width) {
  std::string s = LineText(CurLine);
  if (s.size() <= width) return Step::Next;
  std::size_t firstBlank = s.find(' ');
  if (firstBlank == std::string::npos || firstBlank + 1 > width) return Step::Stop;
  std::size_t k = s.size();
  do {
    while (k > 0 && s[k - 1] != ' ') --k;
    while (k > 0 && s[k - 1] == ' ') --k;
  } while (k > width);
  std::size_t m = k + 1;
  while (m <= s.size() && s[m - 1] == ' ') ++m;
  k = m - 1;
  if (k <= 1) {
    EditMessage(kLineTooLong + PressAnyKeyText, "");
    return Step::Stop;
  }
  if (engine::LineCount >= engine::MaxLines) {
    FullDocumentMessage();
    return Step::Stop;
  }
  std::string upper = s.substr(0, k - 1);
  std::string moved = s.substr(k);
  StripTrailingBlanks(upper);
  std::size_t i = 1;
  while (i <= upper.size() && upper[i - 1] == ' ') ++i;
  std::string indent = (i < upper.size() && i > 1) ? std::string(i - 1, ' ') : std::string();
  const std::uint16_t line = CurLine, below = static_cast<std::uint16_t>(CurLine + 1);
  OpenLineAt(below);
  MarksForSplitAt(line, static_cast<std::uint16_t>(k));
  MarksForIndentAt(below, 1, static_cast<std::uint16_t>(indent.size()));
  MarksForDeleteCharAt(below, static_cast<std::uint16_t>(indent.size() + 1));
  PutLine(line, upper);
  PutLine(below, indent + moved);
  BlockFragments();
  MarkChanged();
  return Step::Next;
}

}  // namespace

void ReformatParagraph(std::uint8_t widthSetting) {
  if (ReadOnlyEdit() || !engine::WordWrapOn) return;
  std::size_t width = widthSetting > 0 ? widthSetting : 1;
  if (IsParagraphEnd(CurLine)) {
    DownToColumnOne();
    return;
  }
  if (Options.AutoSave && FileMode) {
    if (!SaveDocument() && !SaveCancelled) EditMessage("Error writing current file." + PressAnyKeyText, "");
    AutosaveCount = 0;
  }
  SuppressRedraw = true;
  bool run = true;
  while (Unbreakable(CurLine, width)) {
    if (CurLine >= engine::LineCount) {
      run = false;
      break;
    }
    DownToEnd();
  }
  if (run) {
    base::Restore<bool> insert(EditInsertMode, true);
    engine::WordWrapOn = false;
    ColumnReset();
    // Every round ends a line of the paragraph for good or stops, and a break
    // leaves a shorter line behind, so the rounds come to an end; the bound
    // is a second guard.
    long rounds = 0;
    const long maxRounds = 4L * engine::MaxLines + 1024;
    while (!IsParagraphEnd(CurLine) && ++rounds <= maxRounds) {
      JoinFollowing(width);
      if (BreakCursorLine(width) == Step::Stop) break;
      if (base::KeyWaiting()) break;
      if (CurLine < engine::LineCount && !EmptySlot(static_cast<std::uint16_t>(CurLine + 1))) {
        DownToEnd();
        while (CurLine < engine::LineCount && Unbreakable(CurLine, width)) DownToEnd();
      } else {
        break;
      }
    }
  }
  SuppressRedraw = false;
  engine::WordWrapOn = true;
  if (ScreenCol > TextWidth) ScreenCol = TextWidth;
  RedrawText();
  DrawStatusLine();
}

}  // namespace editor

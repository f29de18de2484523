/*
 * Works on a block given by shared marks: a start line and column, and an end whose column is the
 * first one after the block, or 255 when the block takes in the end line and its line break.
 * DeleteBlock and CopyBlock fetch the lines into a vector, change it through DeleteIn and
 * InsertIn, and call StoreLines only when these have succeeded. DeleteIn, AfterDelete and
 * BlockPieces read the marks directly, so the marks must still describe the old block until the
 * new text is stored. After new marks are set, BlockFragments is called before the redraw.
 */
#include "editor/edit_blocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "engine/memo_lines.h"
#include "platform/memory.h"

namespace editor {

namespace {

void LineTooLongMessage() { EditMessage(kLineTooLong + PressAnyKeyText, ""); }
void BlockTooLongMessage() { EditMessage("Block too long." + PressAnyKeyText, ""); }

// A place in the text: line and column from 1.
struct Pos {
  int line, col;
};
// Strict on purpose: a cursor exactly on the block's start or just after its end does not count as
// inside the block.
bool Before(Pos a, Pos b) { return a.line < b.line || (a.line == b.line && a.col < b.col); }

// The document's lines, worked on before anything is stored.
using Lines = std::vector<std::string>;

Lines TakeLines() {
  Lines d;
  d.reserve(engine::LineCount);
  // The counter is wider than LineCount, because a 16-bit one would wrap round and never pass
  // 65535.
  for (std::uint32_t n = 1; n <= engine::LineCount; ++n) d.push_back(LineText(static_cast<std::uint16_t>(n)));
  // An empty document becomes one empty line, so the functions below can rely on at least one
  // element.
  if (d.empty()) d.emplace_back();
  return d;
}

// Stores the changed lines back; the slots past the new end are emptied.
void StoreLines(const Lines& d) {
  const std::uint32_t old = engine::LineCount;
  for (std::size_t i = 0; i < d.size(); ++i) {
    auto n = static_cast<std::uint16_t>(i + 1);
    // Lines that are stored already are left alone, and an empty slot may go on standing for an
    // empty line; only real changes go through PutLine.
    if (i + 1 <= old && !EmptySlot(n) && LineText(n) == d[i]) continue;
    if (i + 1 <= old && EmptySlot(n) && d[i].empty()) continue;
    PutLine(n, d[i]);
  }
  for (std::uint32_t n = static_cast<std::uint32_t>(d.size()) + 1; n <= old; ++n)
    engine::FreeMemoLine(static_cast<std::uint16_t>(n));
  engine::LineCount = static_cast<std::uint16_t>(d.size());
}

bool Fits(const Lines& d) { return d.size() <= engine::MaxLines; }

// Deletes the block from d. keepLine: a line the block empties stays (the
// text moved goes onto it). Returns false for a joined line past 254
// characters; removedLine tells whether the joined line was deleted too.
bool DeleteIn(Lines& d, bool keepLine, bool& removedLine) {
  removedLine = false;
  const int sl = BlkStartLine, el = BlkEndLine, sc = BlkStartCol, ec = BlkEndCol;
  if (sl < 1 || el < sl || static_cast<std::size_t>(el) > d.size()) return false;
  std::string& first = d[static_cast<std::size_t>(sl - 1)];
  // A block inside one line. Its length is that of BlkFirstFrag, so the fragment must match the
  // marks.
  if (sl == el && ec != 255) {
    std::size_t len = BlkFirstFrag.size();
    if (len == first.size() && !keepLine) {
      d.erase(d.begin() + (sl - 1));
      removedLine = true;
    } else if (static_cast<std::size_t>(sc - 1) < first.size()) {
      first.erase(static_cast<std::size_t>(sc - 1), len);
      StripTrailingBlanks(first);
    }
  } else {
    // The start column may lie past the end of the line, hence the limit on the length taken.
    std::string head = first.substr(0, std::min(static_cast<std::size_t>(sc - 1), first.size()));
    const std::string& lastLine = d[static_cast<std::size_t>(el - 1)];
    const std::size_t end = static_cast<std::size_t>(ec - 1);
    // The end column is the first one kept: with ec 4 the rest begins at index 3.
    std::string rest = (ec == 255 || end >= lastLine.size()) ? std::string() : lastLine.substr(end);
    bool wholeEnd = ec == 255 || static_cast<std::size_t>(ec) > lastLine.size();
    std::string joined = head + rest;
    StripTrailingBlanks(joined);
    if (joined.size() > kMaxEditCol) return false;
    d.erase(d.begin() + sl, d.begin() + el);
    d[static_cast<std::size_t>(sl - 1)] = joined;
    // The block covered its lines from column 1 to the end, so the joined line is empty and goes
    // too, unless the caller needs it as a target.
    if (sc == 1 && wholeEnd && !keepLine) {
      d.erase(d.begin() + (sl - 1));
      removedLine = true;
    }
  }
  if (d.empty()) d.emplace_back();
  return true;
}

// Where a place after the block lies once DeleteIn has taken the block out.
Pos AfterDelete(Pos p, bool removedLine) {
  // Used while the stored document still has its old lines, which is why LineText can give the
  // length of the first line.
  const int sl = BlkStartLine, el = BlkEndLine, sc = BlkStartCol, ec = BlkEndCol;
  if (sl == el && ec != 255) {
    // Text behind the block moves left: column 10 after a fragment of 4 characters becomes 6.
    if (p.line == sl) return {sl, p.col - static_cast<int>(BlkFirstFrag.size())};
    return {p.line - (removedLine ? 1 : 0), p.col};
  }
  // The place is on the block's last line, whose rest is joined to the first line. With sc 5, ec 3
  // and column 7 it ends up at 5 + 7 - 3 = 9.
  if (ec != 255 && p.line == el) return {sl, std::min(sc, static_cast<int>(LineText(static_cast<std::uint16_t>(sl)).size()) + 1) + p.col - ec};
  return {p.line - (el - sl) - (removedLine ? 1 : 0), p.col};
}

// Inserts the pieces at p; false when a line formed passes 254 characters.
bool InsertIn(Lines& d, Pos p, const Lines& pieces) {
  while (static_cast<int>(d.size()) < p.line) d.emplace_back();
  std::string s = d[static_cast<std::size_t>(p.line - 1)];
  const std::size_t at = static_cast<std::size_t>(p.col - 1);
  std::string head = s.substr(0, std::min(at, s.size()));
  // A cursor beyond the end of the line gets blanks up to its column.
  head.append(at - head.size(), ' ');
  std::string tail = at < s.size() ? s.substr(at) : std::string();
  Lines made = pieces;
  // With a single piece front and back are the same string, which then holds head, piece and tail.
  // The list of pieces must not be empty.
  made.front() = head + made.front();
  made.back() += tail;
  for (std::string& m : made) {
    StripTrailingBlanks(m);
    if (m.size() > kMaxEditCol) return false;
  }
  d.erase(d.begin() + (p.line - 1));
  d.insert(d.begin() + (p.line - 1), made.begin(), made.end());
  return true;
}

// The marks over pieces inserted at p.
void MarkInserted(Pos p, const Lines& pieces) {
  const int n = static_cast<int>(pieces.size());
  BlkStartLine = static_cast<std::uint16_t>(p.line);
  BlkStartCol = static_cast<std::uint8_t>(std::min(p.col, 255));
  if (BlkEndCol == 255) {
    // A block of whole lines has an extra empty piece at the end: two lines give three pieces, so
    // the end line is p.line + 1. The end column stays 255.
    BlkEndLine = static_cast<std::uint16_t>(p.line + n - 2);
  } else if (n == 1) {
    BlkEndLine = static_cast<std::uint16_t>(p.line);
    // A piece of 3 characters put in at column 5 ends before column 8.
    BlkEndCol =
        static_cast<std::uint8_t>(std::min<std::size_t>(static_cast<std::size_t>(p.col) + pieces[0].size(), 255));


  } else {
    BlkEndLine = static_cast<std::uint16_t>(p.line + n - 1);
    BlkEndCol = static_cast<std::uint8_t>(std::min<std::size_t>(pieces.back().size() + 1, 255));
  }
}

std::uint32_t BlockCharacters() {
  std::uint32_t sum = 0;
  // Counts whole lines even where the block takes only part of one, so the sum is never below the
  // block's own text.
  for (std::uint32_t n = BlkStartLine; n <= BlkEndLine; ++n) sum += static_cast<std::uint32_t>(LineText(static_cast<std::uint16_t>(n)).size());
  return sum;
}

void MarkChanged() {
  Modified = true;
  ChangedByLastKey = true;
}

}  // namespace

std::vector<std::string> BlockPieces() {
  Lines p;
  p.push_back(BlkFirstFrag);
  for (std::uint32_t n = BlkStartLine + 1u; n < BlkEndLine; ++n) p.push_back(LineText(static_cast<std::uint16_t>(n)));
  if (BlkEndCol == 255) {
    if (BlkEndLine > BlkStartLine) p.push_back(LineText(BlkEndLine));
    p.emplace_back();
  } else if (BlkEndLine > BlkStartLine) {
    p.push_back(BlkLastFrag);
  }
  return p;
}

void CursorTo(std::uint16_t line, std::uint16_t col) {
  int top = static_cast<int>(CurLine) - CursorRow + 1;
  if (line < 1) line = 1;
  if (line > engine::LineCount) line = engine::LineCount;
  CurLine = line;
  if (line < top) CursorRow = 1;
  else if (line >= top + TextHeight) CursorRow = TextHeight;
  else CursorRow = static_cast<std::uint16_t>(line - top + 1);
  if (CursorRow > CurLine) CursorRow = CurLine;
  if (CursorRow < 1) CursorRow = 1;
  ColumnReset();
  while (CurCol < col && CurCol < 255) CursorRight(false);
  RedrawText();
}

void MarkBlockBegin() {
  BlkStartLine = CurLine;
  BlkStartCol = static_cast<std::uint8_t>(std::min<std::uint16_t>(CurCol, 255));
  // Without an end mark at or below this line the start is only remembered, and the block stays
  // off until an end is set.
  if (BlkEndLine == 0 || BlkEndLine < CurLine) {
    BlockOn = false;
    return;
  }
  BlockFragments();
  DrawStatusLine();
  RedrawText();
}

void MarkBlockEnd() {
  BlkEndLine = CurLine;
  BlkEndCol = static_cast<std::uint8_t>(std::min<std::uint16_t>(CurCol, 255));
  BlkEndsInLine = true;
  if (CurCol == 1 && CurLine > 1) {
    BlkEndLine = static_cast<std::uint16_t>(CurLine - 1);
    BlkEndCol = 255;
    BlkEndsInLine = false;
  }
  BlockFragments();
  DrawStatusLine();
  RedrawText();
}

void HideBlock() {
  ClearBlock();
  DrawStatusLine();
  RedrawText();
}

void DeleteBlock() {
  if (!BlockOn || BlkEndLine > engine::LineCount) return;
  Lines d = TakeLines();
  bool removed = false;
  if (!DeleteIn(d, false, removed)) {
    LineTooLongMessage();
    DrawStatusLine();
    return;
  }
  MarkChanged();
  StoreLines(d);
  // The block's first line may itself be gone when the block reached the end of the document.
  std::uint16_t line = std::min<std::uint16_t>(BlkStartLine, engine::LineCount);
  std::uint16_t col = BlkStartCol;
  ClearBlock();
  CursorTo(line, col);
  DrawStatusLine();
}

void CopyBlock(bool move) {
  if (!BlockOn || BlkEndLine > engine::LineCount) return;
  const Pos start{BlkStartLine, BlkStartCol};
  // The first place after the block; for whole lines this is the start of the next line.
  const Pos end = BlkEndCol == 255 ? Pos{BlkEndLine + 1, 1} : Pos{BlkEndLine, BlkEndCol};
  Pos p{CurLine, CurCol};
  const bool oneLine = BlkStartLine == BlkEndLine && BlkEndCol != 255;
  if (Before(start, p) && Before(p, end)) {
    // Into its own text: a one-line block is left alone, a longer one
    // goes after its last line.
    if (oneLine) return;
    p = {BlkEndLine + 1, 1};
  }
  // Taken before anything is deleted, since a move removes this text from d.
  const Lines pieces = BlockPieces();
  if (!oneLine && platform::MaxAvail() < BlockCharacters() + std::size_t{3000}) {
    BlockTooLongMessage();
    return;
  }
  Lines d = TakeLines();
  if (move) {
    bool removed = false;
    // The line under the cursor stays even when the block empties it.
    bool keep = p.line == BlkEndLine && BlkEndCol != 255;
    // The emptied line is kept only when the cursor is on the block's last line and not before the
    // block's start; otherwise the place to insert at would vanish.
    if (!DeleteIn(d, keep && !Before(p, start), removed)) {
      LineTooLongMessage();
      return;
    }
    // Only a place at or after the block's end shifts when the block is taken out.
    if (!Before(p, end)) p = AfterDelete(p, removed);
    if (p.col < 1) p.col = 1;
  }
  if (!InsertIn(d, p, pieces)) {
    LineTooLongMessage();
    return;
  }
  // Checked after the insertion, so that for a move the lines taken out are already off the count.
  if (!Fits(d)) {
    BlockTooLongMessage();
    return;
  }
  MarkChanged();
  const std::uint16_t oldRow = CursorRow;
  StoreLines(d);
  MarkInserted(p, pieces);
  BlockFragments();
  CurLine = static_cast<std::uint16_t>(p.line);
  CursorRow = std::min<std::uint16_t>(oldRow, CurLine);
  if (CursorRow > TextHeight) CursorRow = TextHeight;
  ColumnReset();
  while (CurCol < p.col && CurCol < 255) CursorRight(false);
  DrawStatusLine();
  RedrawText();
}

void CursorToBlockBegin() {
  if (!BlockOn) return;
  CursorTo(BlkStartLine, BlkStartCol);
}

void CursorToBlockEnd() {
  if (!BlockOn) return;
  CursorTo(BlkEndLine, BlkEndCol);
}

}  // namespace editor

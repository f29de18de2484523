/*
 * Holds the editor's shared variables and keeps three things in agreement: the line table, the
 * block marks and the size of the text area. An edit of the text calls a line routine such as
 * OpenLineAt or RemoveLineAt and the matching MarksFor routine; neither calls the other, so the
 * caller must pair them. Each MarksFor routine moves the marks and then lets BlockFragments decide
 * again whether they form a block. Splits, joins and line deletions move the marks before the text
 * is in its final place, so their callers run BlockFragments once more afterwards.
 */
#include "editor/edit_state.h"

#include <algorithm>

#include "base/video_writes.h"
#include "engine/memo_lines.h"

namespace editor {

EditWindowRec FileWindow, MemoWindow, CurrentWindow;
EditColors FileColors, MemoColors, CurrentColors;

// The start values from here on are repeated in ResetEditState; a changed default must be changed
// in both places.
std::uint8_t WrapWidth = 80;
bool EditInsertMode = true;
bool CursorShowsInsert = true;
bool EscAsksToAbandon = true;
std::string DefaultExtension = "TXT";
std::string DefaultDirectory;
std::string HelpFileName = "EDITOR.HLP";
std::string EditPrinterPort = "1";
std::uint16_t PrintLeftMargin = 10, PrintTopMargin = 6, PrintLinesPerPage = 54;
std::uint16_t AutosaveInterval = 500;
std::uint8_t MinWindowWidth = 12;
std::string RulerText;
UserKeyProcType UserKeyProc = nullptr;
std::array<FunctionKeyProcType, kLastFunctionScan - kFirstFunctionScan + 1> FunctionKeyProcs{};
bool EditHookQuit = false;

EditOptions Options;
bool FileMode = true;
bool SavedDbaseCoords = false;

std::uint16_t CurLine = 1, CurCol = 1, CursorRow = 1, ScreenCol = 1, HScroll = 1;
std::uint8_t TextWidth = 78, TextHeight = 22;
bool Modified = false;
bool ChangedByLastKey = false;
bool SuppressRedraw = false;
bool QuitEdit = false;
std::uint16_t AutosaveCount = 0;
// Must stand before FileName and DisplayName, which copy it: variables of one source file are
// initialized in the order of their definitions. The two trailing blanks make up the 12 characters
// of DisplayName.
const std::string kNoName = "NONAME.TXT  ";
const std::string kLineTooLong = " Line too long... Only 254 Characters possible.";
std::string FileName = kNoName;
std::string DisplayName = kNoName;
std::uint8_t ResizeMode = 0;
bool ScreenCopied = false;
bool DocumentCut = false;

bool ReadOnlyEdit() { return Options.NoEdit || DocumentCut; }

std::uint16_t BlkStartLine = 0, BlkEndLine = 0;
std::uint8_t BlkStartCol = 0, BlkEndCol = 0;
bool BlockOn = false;
std::string BlkFirstFrag, BlkLastFrag;
bool BlkEndsInLine = true;

std::uint8_t PairAttr(int p) {
  if (p < 1 || p > 10) p = 1;
  const ColorPair& c = CurrentColors.Pair[static_cast<std::size_t>(p - 1)];

  return base::MakeAttr(c.Fg, c.Bg);
}

// Lines count from 1, so a mark line of 0 means that the mark is not set; AnyMark relies on this.
void ClearBlock() {
  BlkStartLine = BlkEndLine = 0;
  BlkStartCol = BlkEndCol = 0;
  BlockOn = false;
  BlkFirstFrag.clear();
  BlkLastFrag.clear();
  BlkEndsInLine = true;
}

// BlockOn goes off first and comes on again only after every test. A test that fails keeps the
// marks, so a later call can still find a valid block.
void BlockFragments() {
  BlockOn = false;
  if (BlkStartLine == BlkEndLine && BlkStartCol == BlkEndCol) {
    ClearBlock();
    return;
  }
  if (BlkStartLine == 0 || BlkEndLine == 0 || BlkEndLine < BlkStartLine) return;
  // Marks past the document's end make no block (an edit in progress may
  // leave them there until the lines have moved).
  if (BlkEndLine > engine::LineCount) return;
  if (BlkStartLine == BlkEndLine && BlkStartCol >= BlkEndCol) return;
  // Column 0 would make the subtraction below wrap round to a huge number.
  if (BlkStartCol < 1) return;
  BlockOn = true;
  std::string first = LineText(BlkStartLine);
  // A mark may stand right of the text; without the limit substr would throw.
  std::size_t from = std::min<std::size_t>(BlkStartCol - 1u, first.size());
  // Marks 3 and 6 on "abcdefg" give from = 2 and a length of 3, "cde". With an end of 255 the
  // length is too great and substr stops at the line's end.
  if (BlkStartLine == BlkEndLine) BlkFirstFrag = first.substr(from, BlkEndCol - BlkStartCol);
  else BlkFirstFrag = first.substr(from);
  if (BlkEndCol == 255) {
    BlkLastFrag.clear();
  } else {
    std::string last = LineText(BlkEndLine);
    // Counted from column 1 even when the block lies in one line: marks 3 and 6 on "abcdefg" give
    // "abcde" here.
    BlkLastFrag = last.substr(0, std::min<std::size_t>(BlkEndCol - 1u, last.size()));
  }
}

namespace {

// Takes an int so that a sum such as 250 + 10 is cut to 255 rather than wrapping to 4.
std::uint8_t ClampCol(int col) { return static_cast<std::uint8_t>(std::clamp(col, 1, 255)); }

// A change of marks that BlockFragments follows up; nothing while no mark is set.
bool AnyMark() { return BlkStartLine != 0 || BlkEndLine != 0; }

}  // namespace

// Text typed at either edge joins the block. With marks 3 and 6, one character at column 3 leaves
// the begin at 3 and moves the end to 7; one at column 6 also moves the end to 7. An end of 255
// stays, as it stands for the line's end and not for a column.
void MarksForInsertAt(std::uint16_t line, std::uint16_t col, std::uint16_t count) {
  if (!AnyMark() || count == 0) return;
  if (BlkStartLine == line && col < BlkStartCol) BlkStartCol = ClampCol(BlkStartCol + count);
  if (BlkEndLine == line && BlkEndCol != 255 && col <= BlkEndCol) BlkEndCol = ClampCol(BlkEndCol + count);
  BlockFragments();
}

void MarksForInsert(std::uint16_t col, std::uint16_t count) { MarksForInsertAt(CurLine, col, count); }

// The edges are treated the other way round from MarksForInsertAt, so the indent stays outside the
// block: with marks 3 and 6, two blanks at column 3 give 5 and 8, and two at column 6 change
// nothing.
void MarksForIndentAt(std::uint16_t line, std::uint16_t col, std::uint16_t count) {
  if (!AnyMark() || count == 0) return;
  if (BlkStartLine == line && col <= BlkStartCol) BlkStartCol = ClampCol(BlkStartCol + count);
  if (BlkEndLine == line && BlkEndCol != 255 && col < BlkEndCol) BlkEndCol = ClampCol(BlkEndCol + count);
  BlockFragments();
}

void MarksForDeleteCharAt(std::uint16_t line, std::uint16_t col) {
  if (!AnyMark()) return;
  bool oneLine = BlkStartLine == BlkEndLine && BlkStartLine == line;
  if (BlkStartLine == line && col < BlkStartCol) --BlkStartCol;
  if (BlkEndLine == line && BlkEndCol != 255 && col < BlkEndCol) --BlkEndCol;
  // Marks 3 and 4 hold one character; deleting it brings the end to 3, and the empty block is
  // dropped.
  if (oneLine && BlkStartCol >= BlkEndCol) {
    ClearBlock();
    return;
  }
  BlockFragments();
}

void MarksForDeleteChar(std::uint16_t col) { MarksForDeleteCharAt(CurLine, col); }

void MarksForSplitAt(std::uint16_t line, std::uint16_t col) {
  if (!AnyMark()) return;
  // A begin mark on or after the split column goes down with the text it
  // stands on; an end mark after it too (one at the split column ends the
  // upper line), and an end with the line break follows the break.
  auto move = [line, col](std::uint16_t& markLine, std::uint8_t& mark, bool isEnd) {
    if (markLine > line) {
      ++markLine;
    } else if (markLine == line) {
      if (isEnd && mark == 255) ++markLine;
      else if (isEnd ? mark > col : mark >= col) {
        ++markLine;
        // Split at column 5, a begin mark at column 7 lands in column 3 of the new line.
        mark = ClampCol(mark - (col - 1));
      }
    }
  };
  move(BlkStartLine, BlkStartCol, false);
  move(BlkEndLine, BlkEndCol, true);
  BlockFragments();
}

void MarksForSplit(std::uint16_t col) { MarksForSplitAt(CurLine, col); }

void MarksForOpenLine(std::uint16_t n) {
  if (!AnyMark()) return;
  if (BlkStartLine >= n) ++BlkStartLine;
  if (BlkEndLine >= n) ++BlkEndLine;
  BlockFragments();
}

// Call it while the next line is still in its slot, since its length is read here. The marks on
// the upper line are handled before those of the next line, which would otherwise be cut back to
// col after their move.
void MarksForJoinAt(std::uint16_t line, std::uint16_t col) {
  if (!AnyMark()) return;
  const std::uint16_t next = static_cast<std::uint16_t>(line + 1);
  const std::size_t nextLength = LineText(next).size();
  // Marks right of the join column stood past the line's text: the joined
  // text begins there now.
  if (BlkStartLine == line && BlkStartCol > col) BlkStartCol = ClampCol(col);
  if (BlkEndLine == line && BlkEndCol != 255 && BlkEndCol > col) BlkEndCol = ClampCol(col);
  if (BlkEndLine == line && BlkEndCol == 255) BlkEndCol = ClampCol(col);
  if (BlkStartLine == next) {
    BlkStartLine = line;
    // Joined at column 8, a mark in column 3 of the next line goes to column 10.
    BlkStartCol = ClampCol(BlkStartCol + col - 1);
  }
  if (BlkEndLine == next) {
    BlkEndLine = line;
    // The line break is gone, so the end becomes a real column just after the joined text: 4
    // characters joined at column 8 fill 8 to 11, and the end is 12.
    if (BlkEndCol == 255) BlkEndCol = ClampCol(static_cast<int>(nextLength) + col);
    else BlkEndCol = ClampCol(BlkEndCol + col - 1);
  }
  if (BlkStartLine > next) --BlkStartLine;
  if (BlkEndLine > next) --BlkEndLine;
  BlockFragments();
}

void MarksForJoin(std::uint16_t col) { MarksForJoinAt(CurLine, col); }

// Must run before RemoveLineAt, while CurLine + 1 still names the line that will move up.
void MarksForLineDelete() {
  if (BlockOn && BlkStartLine == CurLine && BlkEndLine == CurLine) {
    ClearBlock();
    return;
  }
  if (!AnyMark()) return;
  // The line that takes the deleted one's place is the next line.
  std::string next = LineText(static_cast<std::uint16_t>(CurLine + 1));
  if (BlkStartLine > CurLine) --BlkStartLine;
  else if (BlkStartLine == CurLine) BlkStartCol = 1;
  if (BlkEndLine > CurLine) {
    --BlkEndLine;
  } else if (BlkEndLine == CurLine) {
    BlkEndCol = ClampCol(static_cast<int>(next.size()));
  }
  if (BlkStartLine != 0 && BlkEndLine != 0 &&
      (BlkEndLine < BlkStartLine || (BlkEndLine == BlkStartLine && BlkEndCol < BlkStartCol))) {
    ClearBlock();
    return;
  }
  BlockFragments();
}

bool LineInBlock(std::uint16_t line) { return BlockOn && line >= BlkStartLine && line <= BlkEndLine; }

void StripTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// Returns a copy, so the text stays usable after the slot is freed or moved.
std::string LineText(std::uint16_t n) { return std::string(engine::MemoLine(n)); }

bool EmptySlot(std::uint16_t n) {
  return n < 1 || n > engine::MemoLines.size() || !engine::MemoLines[n - 1];
}

// The slot is freed first, so s must not be a view of that slot's own text.
void PutLine(std::uint16_t n, std::string_view s) {
  engine::FreeMemoLine(n);
  engine::StoreMemoLine(s, n);
}

bool OpenLineAt(std::uint16_t n) {
  auto& lines = engine::MemoLines;
  if (engine::LineCount >= engine::MaxLines || engine::LineCount >= lines.size()) return false;
  if (n < 1) n = 1;
  // Goes from the last line upwards so that no line is overwritten before it has moved: with 3
  // lines and n = 2, slot 3 moves to 4, then 2 to 3. With n = LineCount + 1 nothing moves and the
  // line is appended.
  for (std::uint32_t i = engine::LineCount; i >= n; --i) lines[i] = std::move(lines[i - 1]);
  engine::LineCount = static_cast<std::uint16_t>(engine::LineCount + 1);
  PutLine(n, "");
  return true;
}

void RemoveLineAt(std::uint16_t n) {
  auto& lines = engine::MemoLines;
  if (n < 1 || n > engine::LineCount || n > lines.size()) return;
  engine::FreeMemoLine(n);
  for (std::uint32_t i = n; i < engine::LineCount && i < lines.size(); ++i) lines[i - 1] = std::move(lines[i]);
  // A lone line is emptied, but the count stays 1.
  if (engine::LineCount > 1) {
    if (engine::LineCount <= lines.size()) lines[engine::LineCount - 1].reset();
    engine::LineCount = static_cast<std::uint16_t>(engine::LineCount - 1);
  }
}

bool DocumentEmpty() { return engine::LineCount <= 1 && LineText(1).empty(); }

// Worked in int so that a tiny window gives negative values and not wrapped ones. A framed window
// 1,1 to 80,25 with a status line gives columns 2 to 79 and rows 3 to 24, thus 78 by 22; a ruler
// takes the bottom row, and NoStatus adds one at the top.
bool ComputeTextArea() {
  EditWindowRec& w = CurrentWindow;
  bool frame = w.Style != 0;
  int x1 = frame ? w.X1 + 1 : w.X1;
  int x2 = frame ? w.X2 - 1 : w.X2;
  int y2 = frame ? w.Y2 - 1 : w.Y2;
  int y1 = w.Y1 + (frame ? 2 : 1) - (Options.NoStatus ? 1 : 0);
  if (Options.Ruler) --y2;
  bool room = x2 >= x1 && y2 >= y1 && x1 >= 1 && y1 >= 1;
  // Nothing has been stored yet, so the former area and size stay in force.
  if (!room) return false;
  w.InnerX1 = static_cast<std::uint8_t>(x1);
  w.InnerX2 = static_cast<std::uint8_t>(x2);
  w.InnerY1 = static_cast<std::uint8_t>(y1);
  w.InnerY2 = static_cast<std::uint8_t>(y2);
  TextWidth = static_cast<std::uint8_t>(x2 - x1 + 1);
  TextHeight = static_cast<std::uint8_t>(y2 - y1 + 1);
  return true;
}

void ResetEditState() {
  WrapWidth = 80;
  EditInsertMode = true;
  CursorShowsInsert = true;
  EscAsksToAbandon = true;
  DefaultExtension = "TXT";
  DefaultDirectory.clear();
  HelpFileName = "EDITOR.HLP";
  EditPrinterPort = "1";
  PrintLeftMargin = 10;
  PrintTopMargin = 6;
  PrintLinesPerPage = 54;
  AutosaveInterval = 500;
  MinWindowWidth = 12;
  RulerText.clear();
  // Nine fill characters and a digit per group: column 10 shows 1, column 100 shows 0, column 250
  // shows 5, and four fill characters end the 254. The text is empty until this has run.
  for (int group = 1; RulerText.size() < 254; ++group) {
    for (int i = 0; i < 9 && RulerText.size() < 254; ++i) RulerText.push_back('\xF9');
    if (RulerText.size() < 254) RulerText.push_back(static_cast<char>('0' + group % 10));
  }
  UserKeyProc = nullptr;
  FunctionKeyProcs.fill(nullptr);
  EditHookQuit = false;
  Options = EditOptions{};
  FileMode = true;
  CurLine = CurCol = CursorRow = ScreenCol = HScroll = 1;
  Modified = ChangedByLastKey = SuppressRedraw = QuitEdit = false;
  AutosaveCount = 0;
  FileName = kNoName;
  DisplayName = kNoName;
  ResizeMode = 0;
  ScreenCopied = false;
  DocumentCut = false;
  ClearBlock();
}

}  // namespace editor

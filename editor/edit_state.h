// The editor's shared state: the settings a program may change between edits,
// the window and colour records, the options of the current edit, the cursor
// and view of the document, the block marks, and the document itself (the
// lines of the MemoLineTable, engine/memo_lines.h) with the few routines that
// read and change its lines.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/memo_lines.h"

namespace editor {

// ---- Window and colour records ----

// Corners (frame included) and the text area computed from them. Style 0 is
// no frame; otherwise the box routine's style (bit 7 shadow, bit 6 explode).
struct EditWindowRec {
  std::uint8_t X1 = 1, Y1 = 1, X2 = 80, Y2 = 25;
  std::uint8_t InnerX1 = 2, InnerY1 = 3, InnerX2 = 79, InnerY2 = 24;
  std::uint8_t Style = 1;
  std::string Title;  // at most 80 characters
};
extern EditWindowRec FileWindow, MemoWindow, CurrentWindow;

struct ColorPair {
  std::uint8_t Fg = 7, Bg = 0;
};
// Ten pairs, Pair[0] being pair 1: 1 text, 2 block, 3 frame and title, 4
// status line and ruler, 5 message frame, 6 message text and prompt field, 7
// pick-list items, 8 pick-list highlight, 9 help box, 10 help text.
struct EditColors {
  std::array<ColorPair, 10> Pair;
};
extern EditColors FileColors, MemoColors, CurrentColors;
// The attribute of pair p (1..10) of CurrentColors.
std::uint8_t PairAttr(int p);

// ---- Settings (kept between edits) ----

extern std::uint8_t WrapWidth;          // 80: word wrap and reformat column
extern bool EditInsertMode;             // true: typing inserts
extern bool CursorShowsInsert;          // true: the cursor shape shows the mode
extern bool EscAsksToAbandon;           // true
extern std::string DefaultExtension;    // "TXT"
extern std::string DefaultDirectory;    // the current directory at start-up
extern std::string HelpFileName;        // "EDITOR.HLP"
extern std::string EditPrinterPort;     // "1"
extern std::uint16_t PrintLeftMargin, PrintTopMargin, PrintLinesPerPage;  // 10, 6, 54
extern std::uint16_t AutosaveInterval;  // 500 modifying keys between saves
extern std::uint8_t MinWindowWidth;     // 12 (4 under NOEDIT)
extern std::string RulerText;           // 254 characters
using UserKeyProcType = void (*)(std::uint16_t& key);
extern UserKeyProcType UserKeyProc;     // commands of code 255
using FunctionKeyProcType = void (*)();
constexpr int kFirstFunctionScan = 59, kLastFunctionScan = 113;
extern std::array<FunctionKeyProcType, kLastFunctionScan - kFirstFunctionScan + 1> FunctionKeyProcs;
extern bool EditHookQuit;               // a hook ends the edit as Esc does

// ---- Options of the current edit ----

struct EditOptions {
  bool FullScreen = false, NoBackup = false, AutoSave = false, NoEdit = false, NoStatus = false,
       NoResize = false, NoRestore = false, NoCreate = false, Ruler = false, Show = false,
       Plain = false, NoHelp = false;
};
extern EditOptions Options;
extern bool FileMode;  // false while a memo is edited (engine::MemoMode at entry)
extern bool SavedDbaseCoords;  // the caller's dBASE coordinate setting

// ---- Cursor, view and document state (reset at each entry) ----

extern std::uint16_t CurLine;    // 1-based
extern std::uint16_t CurCol;     // 1..255 (255: after a full line)
extern std::uint16_t CursorRow;  // row of the cursor in the text area
extern std::uint16_t ScreenCol;  // column of the cursor in the text area
extern std::uint16_t HScroll;    // line column shown at the area's left edge
extern std::uint8_t TextWidth, TextHeight;
extern bool Modified;            // differs from what was loaded or saved
extern bool ChangedByLastKey;    // the last key changed the document
extern bool SuppressRedraw;      // drawing is held back (delete word, reformat)
extern bool QuitEdit;            // the edit ends after this key
extern std::uint16_t AutosaveCount;
extern std::string FileName;     // "NONAME.TXT  " when none, "." for a memo
extern std::string DisplayName;  // name and extension, upper case, 12 wide
extern std::uint8_t ResizeMode;  // 0 none, 1 grow, 2 shrink, 3 move
extern bool ScreenCopied;        // the screen was copied at entry
// The document is not the whole file it came from (more lines than the
// editor holds, a line longer than a line holds, a read that failed): it is
// shown read-only and never written back.
extern bool DocumentCut;
// Editing is refused: NOEDIT (or PLAIN), or a document that was not read whole.
bool ReadOnlyEdit();

// The block: from column BlkStartCol of BlkStartLine up to, not including,
// column BlkEndCol of BlkEndLine (255: the whole last line with its break);
// BlockOn while the marks form a valid block that is shown. The block
// commands set them; the edits of the text keep them on their text through
// the three routines below.
extern std::uint16_t BlkStartLine, BlkEndLine;
extern std::uint8_t BlkStartCol, BlkEndCol;
extern bool BlockOn;
// The block's part of its first line and of its last line (empty when the
// block ends with a whole line); BlockFragments computes them.
extern std::string BlkFirstFrag, BlkLastFrag;
// False when the end mark was set at column 1 of a line after the first: the
// block then ends with the line before it and its line break (BlkEndCol 255).
extern bool BlkEndsInLine;
void ClearBlock();
// BlockOn from the marks (equal marks on one line unmark the block) and the
// fragments of a valid block.
void BlockFragments();
// The cursor line is split at column col (Enter in insert mode).
void MarksForSplit(std::uint16_t col);
void MarksForSplitAt(std::uint16_t line, std::uint16_t col);
// count characters were inserted at column col of the cursor line.
void MarksForInsert(std::uint16_t col, std::uint16_t count);
void MarksForInsertAt(std::uint16_t line, std::uint16_t col, std::uint16_t count);
// count blanks of an indent were inserted at column col of line: a begin
// mark at or after col and an end mark after it move right.
void MarksForIndentAt(std::uint16_t line, std::uint16_t col, std::uint16_t count);
// The character at column col of the cursor line was deleted.
void MarksForDeleteChar(std::uint16_t col);
void MarksForDeleteCharAt(std::uint16_t line, std::uint16_t col);
// The next line is joined to the cursor line at column col; marks on the
// cursor line right of col (past its text) go to col, where the joined text
// begins.
void MarksForJoin(std::uint16_t col);
void MarksForJoinAt(std::uint16_t line, std::uint16_t col);
// An empty line was opened at line n: marks on it and after it move down.
void MarksForOpenLine(std::uint16_t n);
// The cursor line is deleted (the lines after it move up).
void MarksForLineDelete();
// Line lies within the block's lines.
bool LineInBlock(std::uint16_t line);

// ---- Lines of the document ----

using engine::kSoftLineEnd;
constexpr std::uint16_t kMaxEditCol
 = 254;  // the last column typing may use
extern const std::string kNoName;           // "NONAME.TXT  "
// The message of a line that would pass kMaxEditCol.
extern const std::string kLineTooLong;

// s without its trailing blanks.
void StripTrailingBlanks(std::string& s);

// The text of line n ("" for an empty slot).
std::string LineText(std::uint16_t n);
// Slot n holds no line.
bool EmptySlot(std::uint16_t n);
// Frees slot n and stores s there (nothing when memory is short).
void PutLine(std::uint16_t n, std::string_view s);
// Lines n.. LineCount move down one slot; slot n becomes an empty line and
// LineCount + 1. False (nothing done) when the document is full.
bool OpenLineAt(std::uint16_t n);
// Frees line n and moves the lines after it up; LineCount - 1 (at least 1).
void RemoveLineAt(std::uint16_t n);
// The document holds one empty line.
bool DocumentEmpty();

// The text area of CurrentWindow under the current options; TextWidth and
// TextHeight follow. False when the area has no room for text (no row or no
// column).
bool ComputeTextArea();

// Resets the settings, records and state to their start-up values (EditInit).
void ResetEditState();

}  // namespace editor

// The MemoLineTable: the text of one memo (or of a document the editor loads)
// as a table of up to MaxLines lines on the heap, shared by the memo module
// and the text editor, with the byte-level splitter that turns memo bytes into
// lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Number of line slots (default 1024).
extern std::uint16_t MaxLines;
void SetMaxLines(std::uint16_t n);

// Slot n (1-based) is MemoLines[n - 1]; an empty slot (null) is an empty line.
// Holds MaxLines slots while LinesAllocated.
extern std::vector<std::unique_ptr<std::string>> MemoLines;
extern std::uint16_t LineCount;     // lines of the current text
extern bool LinesAllocated;         // the table exists
extern bool MemoMode;               // the table belongs to a memo being edited
extern bool LinesOutOfMemory;       // the last line to be stored found too little memory
extern bool WordWrapOn;             // the editor's setting: soft line ends when writing
extern char MemoLineEnd;            // CR; 8Dh while a soft-ended line is written
// Set by the editor: 0 save the text as a new memo, 1 leave the memo as it
// was, 2 the text was deleted.
extern std::uint16_t EditResult;
// The SHOW option of the current EditMemo.
extern bool ShowOnly;
// A memo line longer than 255 characters is read as several lines, broken
// after its last blank within the first 255 (or after 255 characters), instead
// of keeping only its first 255. The editor sets it: what it saves again keeps
// every character. Default false.
extern bool WrapLongMemoLines;
// The last memo read held more lines than MaxLines; the rest were passed over.
// Cleared by FreeMemoLines.
extern bool LinesPassedOver;

constexpr std::size_t kMaxLineLength = 255;
constexpr char kMemoEndMark = '\x1A';
// Every note the engine writes ends with two end marks, as dBASE III writes
// them (readers stop at the first; some other readers look for both).
constexpr char kMemoEnd[] = "\x1A\x1A";
constexpr std::size_t kMemoEndBytes = 2;
constexpr char kSoftLineEnd = '\x8D';
constexpr char kSoftBreakMarker = '\xAE';

// Allocates and empties the table (needs 4 * MaxLines + 10000 bytes free).
bool AllocMemoLines();
// Frees every line, LineCount := 1; with freeTable also the table itself.
void FreeMemoLines(bool freeTable);
// Stores s (cut to 255 characters) in slot n; sets LinesOutOfMemory instead
// when memory is short. Slots outside 1..MaxLines are left alone.
void StoreMemoLine(std::string_view s, std::uint16_t n);
void FreeMemoLine(std::uint16_t n);
// The text of line n ("" for an empty slot or a number out of range).
std::string_view MemoLine(std::uint16_t n);

// The splitter: fed with a memo's bytes block after block, it stores each
// completed line in the next slot (lines past MaxLines are passed over). A line
// ends at CR, 8Dh or 1Ah; the byte after a CR or 8Dh is passed over as its LF
// (a 1Ah there still ends the memo); a line keeps its first 255 characters,
// or goes on in the next slot under WrapLongMemoLines.
struct MemoSplitter {
  std::string line;          // characters of the line being read
  bool skipNext = false;     // the next byte is a line end's LF
  bool ended = false;        // the 1Ah was seen
  bool outOfMemory = false;  // a line could not be stored
  std::uint32_t stored = 0;  // lines stored
  std::uint32_t next = 1;    // the next line's number
};
// Feeds count bytes; returns true once the memo has ended (1Ah or lack of
// memory): the rest of the bytes is not part of the memo.
bool SplitMemoBytes(MemoSplitter& s, const char* data, std::size_t count);
// The file ended without a 1Ah: stores the line being read.
void FinishMemoSplit(MemoSplitter& s);

// The bytes WriteMemo stores for lines 1..LineCount (the two 1Ah included), by
// the line-end rules of WordWrapOn.
std::string MemoTextBytes();

}  // namespace engine

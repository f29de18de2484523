/*
 * Turns memo bytes into numbered lines and back, through one global table. A reader allocates the
 * table, feeds blocks to SplitMemoBytes until it returns true, and calls FinishMemoSplit if the
 * data runs out first; CompleteLine stores each finished line. MemoTextBytes goes the other way.
 * The splitter reports its count in stored and leaves LineCount alone, so LineCount has to be set
 * before the text is written.
 */
#include "engine/memo_lines.h"

#include "platform/memory.h"

namespace engine {

std::uint16_t MaxLines = 1024;
std::vector<std::unique_ptr<std::string>> MemoLines;
std::uint16_t LineCount = 0;
bool LinesAllocated = false;
bool MemoMode = false;
bool LinesOutOfMemory = false;
bool WordWrapOn = false;
char MemoLineEnd = '\r';
std::uint16_t EditResult = 1;
bool ShowOnly = false;
bool WrapLongMemoLines = false;
bool LinesPassedOver = false;

void SetMaxLines(std::uint16_t n) { MaxLines = n; }

// With the default 1024 lines, more than 14096 bytes must be available. On refusal the old table
// and flags stay as they were.
bool AllocMemoLines() {
  if (platform::MaxAvail() <= 4u * MaxLines + 10000u) return false;
  MemoLines.clear();
  MemoLines.resize(MaxLines);
  LinesAllocated = true;
  MemoMode = true;
  return true;
}

void StoreMemoLine(std::string_view s, std::uint16_t n) {
  if (platform::MaxAvail() <= 1000) {
    LinesOutOfMemory = true;
    return;
  }
  if (n < 1 || n > MemoLines.size()) return;
  if (s.size() > kMaxLineLength) s = s.substr(0, kMaxLineLength);
  MemoLines[n - 1] = std::make_unique<std::string>(s);
}

void FreeMemoLine(std::uint16_t n) {
  if (n >= 1 && n <= MemoLines.size()) MemoLines[n - 1].reset();
  // Recomputed here because StoreMemoLine only sets the flag; one left set would make CompleteLine
  // end the next split at its first line.
  LinesOutOfMemory = platform::MaxAvail() < 1000;
}

void FreeMemoLines(bool freeTable) {
  for (std::uint32_t n = 1; n <= MaxLines; ++n) FreeMemoLine(static_cast<std::uint16_t>(n));
  LineCount = 1;
  LinesPassedOver = false;
  if (freeTable) {
    MemoLines.clear();
    MemoLines.shrink_to_fit();
    LinesAllocated = false;
    MemoMode = false;
  }
}

std::string_view MemoLine(std::uint16_t n) {
  if (n < 1 || n > MemoLines.size() || !MemoLines[n - 1]) return {};
  return *MemoLines[n - 1];
}

namespace {

// Completes the line being read: into the next slot while slots remain.
void CompleteLine(MemoSplitter& s) {
  if (s.next <= MaxLines && s.next <= MemoLines.size()) {
    StoreMemoLine(s.line, static_cast<std::uint16_t>(s.next));
    if (LinesOutOfMemory) s.outOfMemory = true;
    else ++s.stored;
  } else {
    LinesPassedOver = true;
  }
  ++s.next;
  s.line.clear();
}

}  // namespace

bool SplitMemoBytes(MemoSplitter& s, const char* data, std::size_t count) {
  for (std::size_t i = 0; i < count && !s.ended && !s.outOfMemory; ++i) {
    char c = data[i];
    // Kept in the splitter because a CR may be the last byte of one block and its LF the first of
    // the next.
    if (s.skipNext) {
      s.skipNext = false;
      if (c != kMemoEndMark) continue;
    }
    if (c == '\r' || c == kSoftLineEnd) {
      CompleteLine(s);
      s.skipNext = true;
    } else if (c == kMemoEndMark) {
      CompleteLine(s);
      s.ended = true;
    } else if (s.line.size() < kMaxLineLength) {
      s.line.push_back(c);
    } else if (WrapLongMemoLines) {
      // The full line goes on in the next slot, from after its last blank.
      std::size_t blank = s.line.find_last_of(' ');
      std::string rest;
      // A last blank at index 250 leaves 251 characters here and carries 4 over. With the blank at
      // index 0 or 254 the full 255 are stored.
      if (blank != std::string::npos && blank > 0 && blank + 1 < s.line.size()) {
        rest = s.line.substr(blank + 1);
        s.line.resize(blank + 1);
      }
      CompleteLine(s);
      if (s.outOfMemory) break;
      s.line = rest;
      s.line.push_back(c);
    }
  }
  return s.ended || s.outOfMemory;
}

void FinishMemoSplit(MemoSplitter& s) {
  if (!s.ended && !s.outOfMemory) CompleteLine(s);
  s.ended = true;
}

std::string MemoTextBytes() {
  std::string out;
  for (std::uint32_t n = 1; n <= LineCount; ++n) {
    std::string_view line = MemoLine(static_cast<std::uint16_t>(n));
    // Only the first marker counts and is taken out: under WordWrapOn, "one " followed by AEh is
    // written as "one " with 8Dh and LF.
    std::size_t marker = WordWrapOn ? line.find(kSoftBreakMarker) : std::string_view::npos;
    char end = '\r';
    if (marker != std::string_view::npos) {
      out.append(line.substr(0, marker));
      out.append(line.substr(marker + 1));
      end = kSoftLineEnd;
    } else {
      out.append(line);
    }
    MemoLineEnd = end;
    out.push_back(end);
    out.push_back('\n');
    MemoLineEnd = '\r';
  }
  out.append(kMemoEnd, kMemoEndBytes);
  return out;
}

}  // namespace engine

/*
 * Splits a file into lines without loading it whole. Fill brings in a block whenever the buffer is
 * used up, and ReadTextLine takes bytes from it until a CR or LF. A CR ends its line at once and
 * sets skipLf, so the following call drops a LF that belongs to it, even when that LF starts the
 * next block.
 */
#include "platform/text_lines.h"

#include "platform/files.h"

namespace platform {

namespace {

constexpr std::size_t kChunk = 16384;

// More bytes into the buffer; false at the end of the file (code 0) or on an
// error (code set).
bool Fill(TextLineReader& r, int& code) {
  code = 0;
  if (r.atEnd) return false;
  // Callers come here with every byte taken, so this empties the buffer and it never outgrows one
  // block.
  if (r.pos > 0) {
    r.buffer.erase(0, r.pos);
    r.pos = 0;
  }
  std::size_t had = r.buffer.size();
  r.buffer.resize(had + kChunk);
  std::size_t got = 0;
  code = FileRead(r.handle, r.buffer.data() + had, kChunk, got);
  r.buffer.resize(had + got);
  if (code != 0) return false;
  if (got == 0) {
    r.atEnd = true;
    return false;
  }
  return true;
}

}  // namespace

int OpenTextLines(const std::string& name, TextLineReader& r) {
  r = TextLineReader{};
  return FileOpen(name, OpenMode::Read, r.handle);
}

int ReadTextLine(TextLineReader& r, std::string& line, std::size_t maxLength) {
  line.clear();
  int code = 0;
  if (r.skipLf) {
    // Only an error returns here; at the end of the file the check below decides, so "a\r" gives
    // one line, not two.
    if (r.pos >= r.buffer.size() && !Fill(r, code) && code != 0) return code;
    if (r.pos < r.buffer.size() && r.buffer[r.pos] == '\n') ++r.pos;
    r.skipLf = false;
  }
  if (r.pos >= r.buffer.size() && !Fill(r, code)) return code != 0 ? code : kDosReadPastEnd;
  for (;;) {
    while (r.pos < r.buffer.size()) {
      char c = r.buffer[r.pos++];
      if (c == '\n') {
        ++r.lineNo;
        return 0;
      }
      if (c == '\r') {
        r.skipLf = true;
        ++r.lineNo;
        return 0;
      }
      if (line.size() < maxLength) line.push_back(c);
    }
    if (!Fill(r, code)) {
      if (code != 0) return code;
      ++r.lineNo;  // the last line without an end
      return 0;
    }
  }
}

int RewindTextLines(TextLineReader& r) {
  int handle = r.handle;
  // Clears the buffered bytes, skipLf and atEnd, which would be wrong at the new position.
  r = TextLineReader{};
  r.handle = handle;
  return FileSeek(handle, 0);
}

int CloseTextLines(TextLineReader& r) {
  if (r.handle < 0) return 0;
  int code = FileClose(r.handle);
  r.handle = -1;
  return code;
}

int WriteTextLine(int handle, std::string_view line) {
  std::string out;
  out.reserve(line.size() + 2);
  out.append(line);
  out.append("\r\n");
  return FileWrite(handle, out.data(), out.size());
}

}  // namespace platform

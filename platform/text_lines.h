// Text files line by line: the reader takes lines ended by CR LF, LF or a
// lone CR (a file's last line needs no end), the writer ends every line with
// CR LF. Results are DOS codes as in files.h.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct TextLineReader {
  int handle = -1;
  std::string buffer;    // bytes read and not yet taken
  std::size_t pos = 0;   // the next byte of buffer
  bool atEnd = false;    // the file has no more bytes
  bool skipLf = false;   // a CR ended the last line: a LF right after it is its end too
  long lineNo = 0;       // lines taken so far
};

// Opens name for reading line by line.
int OpenTextLines(const std::string& name, TextLineReader& r);
// The next line without its end, cut to maxLength characters (the rest of a
// longer line is passed over). 0 with a line; 100 when there is none left;
// another code for a read error.
int ReadTextLine(TextLineReader& r, std::string& line, std::size_t maxLength = 255);
// Back to the file's first line.
int RewindTextLines(TextLineReader& r);
int CloseTextLines(TextLineReader& r);

// Writes line and CR LF.
int WriteTextLine(int handle, std::string_view line);

}  // namespace platform

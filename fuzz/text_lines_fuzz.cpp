// Text files of any bytes through the line reader: every line is the text
// between two line ends (CR LF, LF or a lone CR) cut to the asked length, the
// lines come out in order and end where the file ends, and a rewind reads
// them again alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/text_lines.h"

namespace {

// The lines of text as the reader must give them, worked out apart.
std::vector<std::string> Lines(const std::string& text, std::size_t maxLength) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(i, std::min(end - i, maxLength)));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    else if (i < text.size()) { ++i; continue; }
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::vector<std::string> Read(platform::TextLineReader& r, std::size_t maxLength) {
  std::vector<std::string> lines;
  std::string line;
  int rc;
  while ((rc = platform::ReadTextLine(r, line, maxLength)) == 0) {
    lines.push_back(line);
    if (lines.size() > 1000000) std::abort();
  }
  if (rc != 100) std::abort();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t maxLength = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  static const std::string name = "/tmp/text_lines_fuzz_" + std::to_string(::getpid()) + ".txt";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);

  platform::TextLineReader r;
  if (platform::OpenTextLines(name, r) != 0) std::abort();
  const std::vector<std::string> want = Lines(text, maxLength);
  if (Read(r, maxLength) != want || r.lineNo != static_cast<long>(want.size())) std::abort();
  if (platform::RewindTextLines(r) != 0 || Read(r, maxLength) != want) std::abort();
  platform::CloseTextLines(r);
  std::remove(name.c_str());
  return 0;
}

#include "screen/box_text.h"

#include "base/str_utils.h"
#include "screen/message_box.h"

namespace screen {

namespace {

// Breaks every occurrence of keyword (found as the box finds it, in the
// code-page-437 upper case) by a blank after its first `at` characters.
void BreakKeyword(std::string& text, std::string_view keyword, std::size_t at) {
  for (;;) {
    std::string upper = text;
    base::UpperStr437(upper);
    const std::size_t pos = upper.find(keyword);
    if (pos == std::string::npos) return;
    text.insert(pos + at, 1, ' ');
  }
}

}  // namespace

std::string PlainBoxText(std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    if (c == ';') c = ',';
    else if (c == '\0') c = ' ';
  }
  BreakKeyword(plain, "CENTERTEXT", 6);
  BreakKeyword(plain, "TIMEOUT=", 7);
  return plain;
}

std::string PlainBoxLines(std::string_view text) {
  const std::string plain = PlainBoxText(text);
  const std::size_t width = kMsgBoxLineWidth;
  std::string lines;
  std::size_t from = 0;
  while (from < plain.size()) {
    if (!lines.empty()) lines += ';';
    if (plain.size() - from <= width) {
      lines += plain.substr(from);
      break;
    }
    const std::size_t blank = plain.rfind(' ', from + width);
    if (blank == std::string::npos || blank <= from) {
      lines += plain.substr(from, width);
      from += width;
    } else {
      lines += plain.substr(from, blank - from);
      from = blank + 1;
    }
  }
  return lines;
}

}  // namespace screen

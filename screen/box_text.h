// Text from outside the program (a print spooler's error output, a system
// message) shown in a message box: made plain, so that nothing in it is read
// as the box's markup, and broken into lines that the box shows whole.
#pragma once
#include <string>
#include <string_view>

namespace screen {

// text as plain box text: every ';' (the box's line break) becomes ',', the
// keywords "CENTERTEXT" and "TIMEOUT=" in any case are broken by a blank
// ("CENTER TEXT", "TIMEOUT ="), and the character 0 (which makes a line one
// with colour codes) becomes a blank. Nothing else changes.
std::string PlainBoxText(std::string_view text);

// PlainBoxText broken at blanks into lines of at most kMsgBoxLineWidth
// characters (a longer word is split), joined by ';' as a box's lines, so
// that no line is cut.
std::string PlainBoxLines(std::string_view text);

}  // namespace screen

// The editor's help: a text file (EDITOR.HLP unless HelpFileName says
// otherwise) looked for in the current directory and then in the directories
// of PATH (':'-separated), read into a topic menu titled "EDITOR HELP MENU";
// the chosen topic is shown in a framed box until a key is pressed and the
// menu comes back until Esc.
//
// The file's format: a line starting with '*' begins a topic and holds its
// title; the lines after it, up to a line starting with '#', are its text.
// Lines outside topics are ignored, lines are read up to 80 characters, and
// at most screen rows - 2 topics (48 at most) are used.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

struct HelpTopic {
  std::string Title;        // at most 80 characters
  std::uint16_t LineNo = 0; // the number of its '*' line, from 1
};

// The help file's topics and sizes, as ShowEditorHelp reads them.
struct HelpIndex {
  std::vector<HelpTopic> Topics;
  int LongestTopic = 0;  // text lines of the longest topic
  int TextWidth = 18;    // the longest line of any topic, within 18..76
  int MenuWidth = 4;     // the longest '*' line + 4, at most 76
};

// Reads the topics of the file; 0 or the DOS code of the failing open or read.
int ReadHelpIndex(const std::string& name, int rows, HelpIndex& index);
// The name found: the name itself when it exists, else the first directory
// of PATH that holds it, else the installation's copy (a plain file name
// only); empty when none does.
std::string FindHelpFile(const std::string& name);

void ShowEditorHelp();
// The "Help File:" prompt.
void AskHelpFileName();

}  // namespace editor

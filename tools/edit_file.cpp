// Opens the text editor in file mode on each path given, one after the
// other, as a program that edits text files calls it: for trying the editor
// and for its terminal test. Usage: edit_file [-o OPTIONS] [PATH...]; OPTIONS
// are the editor's keywords ("NOBACKUP WRAP=60", "PLAIN"), added to each
// path. Without a path the editor starts a new document (NONAME.TXT).
#include <iostream>
#include <string>
#include <vector>

#include "base/exit_chain.h"
#include "editor/edit_entry.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "tools/editor_start.h"

int main(int argc, char** argv) {
  std::string options;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      options = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::cout << "usage: edit_file [-o OPTIONS] [PATH...]\n";
      return 0;
    } else {
      paths.push_back(a);
    }
  }
  if (paths.empty()) paths.emplace_back();
  platform::StartPresenter();
  tools::StartEditorModules();

  platform::TextBackground(0);
  platform::ClrScr();
  for (const std::string& path : paths) editor::EditFile(path + (options.empty() ? "" : " " + options));
  base::EndProgram(0);
}

// Edits the note of one record of an asset or history table in the notes
// window of the history browser and writes the record back: for the terminal
// test of the editor. Usage: memo_edit_demo TABLE RECORD [OPTIONS]; OPTIONS
// are the editor's ("PLAIN" shows the note read-only, as the browser does).
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/cursor.h"
#include "base/exit_chain.h"
#include "editor/edit_entry.h"
#include "engine/memo_edit.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "tools/editor_start.h"
#include "programs/common/records.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: memo_edit_demo <table> <record> [options]\n";
    return 2;
  }
  platform::StartPresenter();
  tools::StartEditorModules();

  platform::TextBackground(1);
  platform::ClrScr();
  programs::AssetRecord asset;
  engine::USE(argv[1], &asset, sizeof asset);
  engine::GO(std::atoi(argv[2]));
  editor::SetMemoEditColor(1, 0, 7);
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  engine::EditMemo(asset.Notes, argc > 3 ? argv[3] : "");
  engine::Replace();
  engine::CloseDatabases();
  base::EndProgram(0);
}

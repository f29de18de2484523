// Small state files in the company's directory: a few lines of text that
// tell how far a run got, read by the next run (date.lst is one). A state
// file is replaced whole: its new text goes into a new file beside it
// ("date-1a2b3c.$$$" for date.lst), written and on disk first, and is then
// renamed over it, so the file always holds either its old text or its new
// one. Lines are read with CR LF, LF or CR ends and written with CR LF.
//
// Only the program holding the write lock of the table its run writes
// replaces a state file of that run, so no other program replaces the same
// file meanwhile: preparing a new file erases the ones a killed run left.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace programs {

// The new file of one state file while it is not in place; erased when the
// record is discarded, goes out of scope, or the program ends.
struct StateFile {
  StateFile() = default;
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;
  ~StateFile();

  std::string name;      // the state file, as the program spells it
  std::string newName;   // its new file; empty when there is none
  int handle = -1;       // the new file while it is written
  bool written = false;  // the new file holds its text and is on disk
};

// The first maxLines lines of the state file name (each cut to maxLength
// characters): 0, 2 when there is no such file, or the operating system's
// code.
int ReadStateFile(const std::string& name, std::vector<std::string>& lines, std::size_t maxLength = 255,
                  std::size_t maxLines = 16);

// Makes ready to replace the state file name: erases the new files earlier
// runs left beside it, then creates its own. 5 when the state file is
// read-only, else the code of creating the new file (0 when it is ready).
int PrepareStateFile(StateFile& file, const std::string& name);
// Writes the lines into the prepared new file and puts it on disk; the state
// file itself is not changed yet. 0 or the code of the step that failed (the
// new file is then erased).
int WriteStateFile(StateFile& file, const std::vector<std::string>& lines);
// Renames the written new file over the state file and puts the rename on
// disk. 0 or the code (the new file is then erased, the state file as it was).
int PutStateFile(StateFile& file);
// Erases the new file, if any.
void DiscardStateFile(StateFile& file);

// Prepare, write and put in one: the state file name then holds lines.
int ReplaceStateFile(const std::string& name, const std::vector<std::string>& lines);
// Erases the state file name once its run has ended, and puts that on disk:
// 0 (also when there is no such file) or the code.
int RemoveStateFile(const std::string& name);

}  // namespace programs

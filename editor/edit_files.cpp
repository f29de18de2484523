/*
 * Moves text between disk files and the editor's line store, and asks for the names this needs. A
 * load runs from LoadFileDialog through LoadFile and LoadDocument to ReadTextFile, which also
 * serves on its own to insert a block at the cursor. A save runs through WriteDocument, which
 * settles the name with AskFileName, collects the text with LinesToWrite and hands it to
 * ReplaceFile. They share the editor's global state: CurLine, CurCol, the Blk fields, FileName,
 * DisplayName and Modified. A failed write leaves Modified as it was, so a later load still asks
 * about saving.
 */
#include "editor/edit_files.h"

#include <string>

#include "base/str_utils.h"
#include "editor/edit_blocks.h"
#include "editor/edit_entry.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "editor/file_picker.h"
#include "engine/memo_lines.h"
#include "platform/current_dir.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace editor {

// Set by WriteDocument before the write is tried, and offered as the default by the "Load Block:"
// prompt.
std::string LastBlockFile;
// Reset at the start of each WriteDocument and set when no name came back, so that a caller can
// keep quiet after a cancel and report a real failure.
bool SaveCancelled = false;

namespace {

// Empty until KeepCurrentDirectory has run; RestoreCurrentDirectory does nothing while it is
// empty.
std::string gDirectoryAtEntry;

const char kEscOnly[] = "\x1b";

// The part of name after its last directory separator.
std::string BaseName(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\:");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Keeps the final separator, so a base name or a pattern can be appended directly; empty for a
// name without directory.
std::string DirectoryOf(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Looks at the base name only, so a dot in a directory does not count. A trailing dot does:
// "NOTES." keeps the default extension from being added.
bool HasExtension(const std::string& name) { return BaseName(name).find('.') != std::string::npos; }

std::string WithDefaultExtension(const std::string& name) {
  if (name.empty() || HasExtension(name) || DefaultExtension.empty()) return name;
  return name + "." + DefaultExtension;
}

bool Wildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

void ReadError() { EditMessage("Disk read error reading file", kEscOnly); }

// The lines of the document a save writes (kind 0: the block's text).
std::vector<std::string> LinesToWrite(std::uint8_t kind) {
  // n is wider than a line number, so the loop can still end when LineCount is the largest 16-bit
  // value.
  std::vector<std::string> out;
  if (kind != 0) {
    for (std::uint32_t n = 1; n <= engine::LineCount; ++n) out.push_back(LineText(static_cast<std::uint16_t>(n)));
  } else {
    out = BlockPieces();
    // The empty piece after a whole last line is that line's break, which
    // every written line ends with.
    if (BlkEndCol == 255) out.pop_back();
  }
  for (std::string& s : out) {
    // The soft line end goes first; left in place, it would shield the blanks before it from
    // StripTrailingBlanks.
    if (!s.empty() && s.back() == kSoftLineEnd) s.pop_back();
    StripTrailingBlanks(s);
  }
  return out;
}

// Writes the lines to a new file beside name and renames it into place,
// keeping the old file as its .BAK first when backup is set. False, with the
// old file untouched, when anything fails.
bool ReplaceFile(const std::string& name, const std::vector<std::string>& lines, bool backup) {
  std::string temp;
  int h = -1;
  // The new file is made beside the old one because a rename cannot cross file systems.
  if (platform::CreateTempBeside(name, ".$$$", temp, h) != 0) return false;
  int code = 0;
  for (const std::string& s : lines) {
    code = platform::WriteTextLine(h, s);
    if (code != 0) break;
  }
  // The data must be on disk before the rename; otherwise a crash could leave the name pointing at
  // an incomplete file.
  if (code == 0) code = platform::FileCommit(h);
  // The rename puts a new file in place of the old, so the old one's permissions are copied over
  // while the handle is still open.
  if (code == 0 && platform::FileExists(name)) {
    int old = -1;
    if (platform::FileOpen(name, platform::OpenMode::Read, old) == 0) {
      platform::FileCopyPermissions(old, h);
      platform::FileClose(old);
    }
  }
  // The close is checked too, since a write error may show up only there.
  int closed = platform::FileClose(h);
  if (code != 0 || closed != 0) {
    platform::FileErase(temp);
    return false;
  }
  std::string target = platform::ResolvePath(name);
  bool backedUp = false;
  std::string bak;
  if (backup && platform::FileExists(target)) {
    bak = BackupName(target);
    // A document that is itself a .BAK file would be its own backup, and the erase below would
    // destroy it before the new text is in place.
    if (bak != target) {
      platform::FileErase(bak);
      backedUp = platform::FileRename(target, bak) == 0;
    }
  }
  // Up to here the old text still exists, under its own name or as the backup. If the rename
  // fails, the backup gets its old name back.
  if (platform::FileRename(temp, target) != 0) {
    if (backedUp) platform::FileRename(bak, target);
    platform::FileErase(temp);
    return false;
  }
  // Commits the directory as well, because the rename is an entry there and not part of the file's
  // data.
  platform::FileCommitDirectory(target);
  return true;
}

}  // namespace

// Only the last extension is replaced: "a.b.txt" gives "a.b.BAK", and "NOTES" gives "NOTES.BAK".
std::string BackupName(const std::string& name) {
  std::string dir = DirectoryOf(name), base = BaseName(name);
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return dir + base + ".BAK";
}

// Splits the cursor line at CurCol, joins the first line read to the left part, opens a new line
// for each further one, and puts the right part back at the end. With "ABCDEF" and the cursor in
// column 4, a file of "x" gives "ABCxDEF"; a file of "x" and "y" gives "ABCx", "y" and "DEF".
void ReadTextFile(const std::string& name) {
  platform::TextLineReader r;
  if (platform::OpenTextLines(name, r) != 0) {
    ReadError();
    return;
  }
  std::string line;
  // The first line is read before anything is changed, so an empty or unreadable file leaves text,
  // block and Modified alone.
  int code = platform::ReadTextLine(r, line);
  if (code != 0) {
    platform::CloseTextLines(r);
    if (code != platform::kDosReadPastEnd) ReadError();
    return;
  }
  ShowOnStatusRow("Reading  " + name, 2);
  ClearBlock();
  engine::LinesOutOfMemory = false;
  std::string s = LineText(CurLine);
  std::string head = s.substr(0, std::min<std::size_t>(CurCol - 1u, s.size()));
  // A cursor beyond the end of the line is reached with blanks: column 6 on "AB" makes a head of
  // five characters.
  head.append(CurCol - 1u - head.size(), ' ');
  std::string tail = CurCol - 1u < s.size() ? s.substr(CurCol - 1u) : std::string();
  const std::uint16_t startLine = CurLine;
  const std::uint8_t startCol = static_cast<std::uint8_t>(std::min<std::uint16_t>(CurCol, 255));
  std::string firstLine = head + line;
  StripTrailingBlanks(firstLine);
  PutLine(CurLine, firstLine);
  bool complete = false, failed = false;
  while (!engine::LinesOutOfMemory && engine::LineCount < engine::MaxLines) {
    code = platform::ReadTextLine(r, line);
    if (code == platform::kDosReadPastEnd) {
      complete = true;
      break;
    }
    if (code != 0) {
      failed = true;
      break;
    }
    if (!OpenLineAt(static_cast<std::uint16_t>(CurLine + 1))) break;
    ++CurLine;
    StripTrailingBlanks(line);
    PutLine(CurLine, line);
  }
  // When the loop stopped at the line limit, one more read tells a file that ends exactly there
  // from one that was cut short.
  if (!complete && !failed && !engine::LinesOutOfMemory)
    complete = platform::ReadTextLine(r, line) == platform::kDosReadPastEnd;
  if (failed) {
    ReadError();
  } else if (!complete) {
    if (engine::LinesOutOfMemory) EditMessage("Insufficient memory to read file. " + PressAnyKeyText, "");
    else EditMessage("Maximum of " + std::to_string(engine::MaxLines) + " lines allowed;Entire file not loaded.;Press any key...CENTERTEXT", "");
  }
  platform::CloseTextLines(r);
  // Taken before the tail is put back, so the block ends with the text read: for "ABCx" read at
  // column 4 it runs from column 4 to 5, and "DEF" stays outside.
  std::string last = LineText(CurLine);
  BlkStartLine = startLine;
  BlkStartCol = startCol;
  BlkEndLine = CurLine;
  BlkEndCol = static_cast<std::uint8_t>(std::min<std::size_t>(last.size() + 1, 255));
  BlkEndsInLine = true;
  BlockFragments();
  // The text that stood after the cursor goes back after what was read.
  if (CurLine == startLine || (!tail.empty() && !OpenLineAt(static_cast<std::uint16_t>(CurLine + 1)))) {
    PutLine(CurLine, last + tail);
  } else if (!tail.empty()) {
    PutLine(static_cast<std::uint16_t>(CurLine + 1), tail);
  }
  DrawStatusLine();
  Modified = true;
  ChangedByLastKey = true;
  CurLine = startLine;
  if (CursorRow > CurLine) CursorRow = CurLine;
  while (engine::LineCount > 1 && EmptySlot(engine::LineCount)) --engine::LineCount;
}

bool LoadDocument() {
  engine::LinesAllocated = true;
  engine::FreeMemoLines(false);
  CurLine = 1;
  engine::LineCount = 1;
  ReadTextFile(FileName);
  // ReadTextFile marks what it read as a block and as a change. For a freshly loaded document
  // neither holds, so both are undone after the call.
  Modified = ChangedByLastKey = false;
  ClearBlock();
  ColumnReset();
  CursorRow = 1;
  return true;
}

void LoadFile(const std::string& name) {
  FileName = name;
  LoadDocument();
  NameOf(FileName, DisplayName);
  EditCursorOff();
  SetEditCursorShape();
}

bool SaveDocument() { return WriteDocument(2); }

// Tests a new name by creating the file and erasing it again. An existing file is accepted first,
// so it is never touched by the test.
bool ValidDosName(const std::string& name) {
  if (platform::FileExists(name)) return true;
  int h = -1;
  if (platform::FileCreateNew(name, h) != 0) return false;
  platform::FileClose(h);
  platform::FileErase(name);
  return true;
}

// Asks until a name is accepted or the answer is empty. Every refusal, including N or Esc at the
// overwrite question, starts again from defaultName. With NoCreate set the result stays empty,
// which WriteDocument treats as a cancel.
void AskFileName(std::string& result, const std::string& defaultName, std::uint8_t kind) {
  result.clear();
  if (Options.NoCreate) {
    EditMessage("File creation not permitted." + PressAnyKeyText, "");
    return;
  }
  for (;;) {
    std::string answer = base::RTrim(defaultName);
    EditPrompt(kind == 0 ? "Save Block To:" : "Save to File:", answer);
    answer = base::RTrim(base::LTrim(answer));
    if (answer.empty()) return;
    answer = WithDefaultExtension(answer);
    std::string display;
    // Runs before the checks because it may put DefaultDirectory in front, and the checks must see
    // the name that will be written.
    NameOf(answer, display);
    if (!ValidDosName(answer)) {
      EditMessage(answer + ";not a valid DOS filename, or conflicts with a directory.", "");
      continue;
    }
    if (display == kNoName) {
      EditMessage(display + ";is a reserved name.", "");
      continue;
    }
    if (platform::FileExists(answer)) {
      if (EditMessage("File " + base::UpperStr437Copy(answer) + " exists. Overwrite [Y/N] ?", "YN\x1b") != 'Y') continue;
    }
    result = answer;
    return;
  }
}

bool WriteDocument(std::uint8_t kind) {
  SaveCancelled = false;
  if (!FileMode) return true;
  // A plain save of unchanged text counts as done and touches no file; save as writes regardless
  // of Modified.
  if (kind == 2 && !Modified) return true;
  if (kind == 0 && !BlockOn) return true;
  std::string name;
  if (kind == 0) AskFileName(name, "", 0);
  else if (kind == 2 && FileName != kNoName && DisplayName != kNoName) name = base::RTrim(FileName);
  else if (kind == 2) AskFileName(name, "", 2);
  else AskFileName(name, FileName == kNoName ? std::string() : FileName, 1);
  if (name.empty()) {
    // Nothing written: the document stays as it is, still to be saved.
    SaveCancelled = true;
    DrawStatusLine();
    return false;
  }
  if (kind == 0) LastBlockFile = name;
  std::vector<std::string> lines = LinesToWrite(kind);
  std::int64_t size = 0;
  // The 2 is for the CR LF of each line: lines of 3 and 0 characters make 7 bytes, so at least 8
  // must be free. The old file's own space is not counted, as it still exists while the new one is
  // written.
  for (const std::string& s : lines) size += static_cast<std::int64_t>(s.size()) + 2;
  std::string dir = DirectoryOf(platform::ResolvePath(name));
  std::int64_t free = platform::FreeSpace(dir.empty() ? "." : dir);
  // A negative result does not stop the save; the write itself then shows whether there is room.
  if (free >= 0 && free <= size) {
    EditMessage("Insufficient disk space." + PressAnyKeyText, "");
    DrawStatusLine();
    return false;
  }
  ShowOnStatusRow("Writing " + base::UpperStr437Copy(name), 2);
  bool backup = kind != 0 && !Options.NoBackup;
  bool ok = ReplaceFile(name, lines, backup);
  // Writing a block leaves the document's name and Modified flag alone, as the document itself has
  // not been saved.
  if (ok && kind != 0) {
    Modified = ChangedByLastKey = false;
    FileName = name;
    NameOf(FileName, DisplayName);
  }
  DrawStatusLine();
  return ok;
}

// Turns the answer into one candidate, by way of the file picker for wildcards or a missing block
// file, and then loads or inserts it. An empty candidate means the user gave up.
void LoadFileDialog(bool readBlock) {
  std::string answer = base::RTrim(readBlock ? LastBlockFile : (FileName == kNoName ? std::string() : FileName));
  EditPrompt(readBlock ? "Load Block:" : "Load File:", answer);
  answer = base::RTrim(base::LTrim(answer));
  if (answer.empty()) {
    RedrawText();
    return;
  }
  answer = WithDefaultExtension(answer);
  std::string listDir = DirectoryOf(answer);
  if (listDir.empty()) listDir = DefaultDirectory;
  std::string candidate = answer;
  if (Wildcards(answer)) {
    candidate = PickFileForEditor(answer);
  } else if (readBlock && !platform::FileExists(answer)) {
    std::uint8_t key = EditMessage(answer + " not found.;Do you want a list of all files in the current directory? [Y/N]",
                                   "YN\x1b");
    candidate = key == 'Y' ? PickFileForEditor(listDir + "*.*") : std::string();
  }
  if (candidate.empty()) {
    DrawStatusLine();
    RedrawText();
    return;
  }
  // With NoCreate only the document's own name passes, for a block as well as for a document.
  if (Options.NoCreate && candidate != base::RTrim(FileName)) {
    EditMessage("Cannot create file other than " + base::RTrim(FileName) + PressAnyKeyText, "");
    return;
  }
  if (!readBlock) {
    // Esc abandons the load, N drops the changes, and Y goes on only if the save succeeds.
    if (Modified) {
      std::uint8_t key = EditMessage("Save File:" + base::RTrim(DisplayName) + "? [Y/N]", "YN\x1b");
      if (key == 27) return;
      if (key == 'Y' && !WriteDocument(2)) {
        // The document is not thrown away when it could not be saved.
        if (!SaveCancelled) EditMessage("Error writing " + base::RTrim(DisplayName) + PressAnyKeyText, "");
        DrawStatusLine();
        RedrawText();
        return;
      }
    }
    if (platform::FileExists(candidate)) {
      LoadFile(candidate);
    } else if (EditMessage(candidate + " not found;Create a new file? [Y/N] CENTERTEXT", "YN") == 'Y') {
      // Creating and erasing the file only proves the name usable; nothing stays on disk until the
      // first save.
      int h = -1;
      if (platform::FileCreateNew(candidate, h) != 0) {
        EditMessage(candidate + " is an Invalid filename. " + PressAnyKeyText, "");
      } else {
        platform::FileClose(h);
        platform::FileErase(candidate);
        if (!Options.NoEdit) DeleteAllText(false);
        FileName = candidate;
        NameOf(FileName, DisplayName);
        Modified = false;
      }
    }
  } else if (platform::FileExists(candidate)) {
    ReadTextFile(candidate);
  }
  DrawStatusLine();
  RedrawText();
}

void AskDefaultDirectory() {
  std::string old = DefaultDirectory;
  std::string shown = old;
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string answer = shown;
  EditPrompt("Default Directory:", answer);
  answer = base::RTrim(base::LTrim(answer));
  // Compared with both forms, since the prompt shows the directory without its final slash; either
  // one means no change.
  if (answer.empty() || answer == old || answer == shown) return;
  std::string dir = answer;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (platform::ChangeDirectory(dir) != 0) {
    EditMessage("Invalid Directory:;" + answer + " CENTERTEXT", "");
    DefaultDirectory = old;
    return;
  }
  // Read back from the system, so a relative answer such as ".." is not what gets stored.
  DefaultDirectory = platform::CurrentDirectory();
  DrawStatusLine();
}

// The answer is cut to three characters before it is checked, so ".TXT" becomes ".TX" and is
// refused for its dot. An empty answer is accepted and stops WithDefaultExtension from adding
// anything.
void AskDefaultExtension() {
  std::string old = DefaultExtension;
  std::string answer = old;
  EditPrompt("Default Extension:", answer);
  if (answer.size() > 3) answer.resize(3);
  if (answer == old) return;
  if (answer.find_first_of(".,;:><|*") != std::string::npos) {
    EditMessage("Invalid extension..." + PressAnyKeyText, "");
    DefaultExtension = old;
    return;
  }
  DefaultExtension = answer;
}

void KeepCurrentDirectory() { gDirectoryAtEntry = platform::CurrentDirectory(); }

void RestoreCurrentDirectory() {
  if (!gDirectoryAtEntry.empty() && gDirectoryAtEntry != platform::CurrentDirectory())
    platform::ChangeDirectory(gDirectoryAtEntry);
}

}  // namespace editor

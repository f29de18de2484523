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


bool Wildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

void ReadError() { EditMessage("Disk read error reading file", kEscOnly); }

// The lines of the document a save writes (kind 0: the block's text).
std::vector<std::string> LinesToWrite(std::uint8_t kind) {
  std::vector<std::string> out;
  if (kind != 0) {
    for (std::uint32_t n = 1; n <= engine::LineCount; ++n) out.push_back(LineText(static_cast<std::uint16_t>(n)));
  } else {
    out = BlockPieces();
    // The empty piece after a whole last line is that line's break, which
    // every written line ends with.
    if (BlkEndCol == 255) out.pop_back();
  }
  // Every byte is written as it was read or typed (a final 8Dh too): the
  // editor puts no soft line end of its own into a file's lines.
  for (std::string& s : out) StripTrailingBlanks(s);
  return out;
}

std::string TextBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& s : lines) {
    bytes += s;
    bytes += "\r\n";
  }
  return bytes;
}

// bytes written over the whole of the existing file path, which keeps its
// identity (its links, owner and mode).
bool WriteOver(const std::string& path, const std::string& bytes) {
  int h = -1;
  if (platform::FileOpen(path, platform::OpenMode::Write, h) != 0) return false;
  int code = platform::FileWrite(h, bytes.data(), bytes.size());
  if (code == 0) code = platform::FileTruncate(h, static_cast<std::int64_t>(bytes.size()));
  if (code == 0) code = platform::FileCommit(h);
  int closed = platform::FileClose(h);
  return code == 0 && closed == 0;
}

// A new file named name holding bytes, made beside it and renamed into
// place once it is on disk.
bool WriteNewCopy(const std::string& name, const std::string& bytes) {
  std::string temp;
  int h = -1;
  if (platform::CreateTempBeside(name, ".$$$", temp, h) != 0) return false;
  int code = platform::FileWrite(h, bytes.data(), bytes.size());
  if (code == 0) code = platform::FileCommit(h);
  int closed = platform::FileClose(h);
  if (code != 0 || closed != 0 || platform::FileRenameExact(temp, name) != 0) {
    platform::FileErase(temp);
    return false;
  }
  return true;
}

// The save of a file that a new file cannot stand in for (other hard links,
// an owner this program cannot give a new file): its old text is copied
// first (to the .BAK, or to a work copy without backup), then the file is
// written over; a failed write puts the old text back.
bool SaveInPlace(const std::string& path, const std::string& bytes, bool backup) {
  std::string old;
  if (platform::ReadWholeFile(path, old) != 0) return false;
  std::string bak = BackupName(path);
  bool keepBak = backup && bak != path;
  std::string copy = bak;
  if (!keepBak) {
    int h = -1;
    if (platform::CreateTempBeside(path, ".$$$", copy, h) != 0) return false;
    int code = platform::FileWrite(h, old.data(), old.size());
    if (code == 0) code = platform::FileCommit(h);
    if (platform::FileClose(h) != 0 || code != 0) {
      platform::FileErase(copy);
      return false;
    }
  } else if (!WriteNewCopy(bak, old)) {
    return false;
  }
  if (!WriteOver(path, bytes)) {
    // The work copy stays when even the old text cannot be put back.
    if (WriteOver(path, old) && !keepBak) platform::FileErase(copy);
    return false;
  }
  if (!keepBak) platform::FileErase(copy);
  return true;
}

// Writes the lines to name. Where the file is named through symbolic links
// its final target is written. A new file beside the target takes the
// text; once it is complete and on disk, with the old file's mode and
// owner, the old file is kept as .BAK (when backup is set) and the new one
// renamed into its place, so that a failed save leaves the old file as it
// was. A file with other hard links, or one whose owner a new file cannot
// get, is written over in place instead (SaveInPlace). A file that may not
// be written is refused: false, nothing changed.
bool ReplaceFile(const std::string& name, const std::vector<std::string>& lines, bool backup) {
  platform::SaveTarget target;
  if (platform::FileSaveTarget(name, target) != 0) return false;
  if (target.exists && !target.writable) return false;
  const std::string bytes = TextBytes(lines);
  if (target.exists && target.links > 1) return SaveInPlace(target.path, bytes, backup);
  std::string temp;
  int h = -1;
  if (platform::CreateTempBeside(target.path, ".$$$", temp, h) != 0) return false;
  int code = platform::FileWrite(h, bytes.data(), bytes.size());
  if (code == 0) code = platform::FileCommit(h);
  bool sameOwner = true;
  if (code == 0 && target.exists) {
    int old = -1;
    if (platform::FileOpen(target.path, platform::OpenMode::Read, old) == 0) {
      sameOwner = platform::FileCopyOwner(old, h) == 0;
      platform::FileCopyPermissions(old, h);
      platform::FileClose(old);
    }
  }
  int closed = platform::FileClose(h);
  if (code != 0 || closed != 0) {
    platform::FileErase(temp);
    return false;
  }
  if (!sameOwner) {
    platform::FileErase(temp);
    return SaveInPlace(target.path, bytes, backup);
  }
  const std::string& path = target.path;
  bool backedUp = false;
  std::string bak;
  // Exact names only: a file whose name differs in case alone (Notes.txt
  // beside notes.txt, and its Notes.BAK) is another file.
  if (backup && target.exists) {
    bak = BackupName(path);
    if (bak != path) backedUp = platform::FileRenameExact(path, bak) == 0;
  }
  if (platform::FileRenameExact(temp, path) != 0) {
    if (backedUp) platform::FileRenameExact(bak, path);
    platform::FileErase(temp);
    return false;
  }
  platform::FileCommitDirectory(path);
  return true;
}

}  // namespace

std::string WithDefaultExtension(const std::string& name) {
  if (name.empty() || HasExtension(name) || DefaultExtension.empty()) return name;
  return name + "." + DefaultExtension;
}

std::string FullPathOf(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return name;
  std::string dir = platform::CurrentDirectory();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

// Only the last extension is replaced: "a.b.txt" gives "a.b.BAK", and "NOTES" gives "NOTES.BAK".
std::string BackupName(const std::string& name) {
  std::string dir = DirectoryOf(name), base = BaseName(name);
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return dir + base + ".BAK";
}

namespace {

// A file's lines as read for the document or a block.
struct FileLines {
  std::vector<std::string> lines;  // without trailing blanks, at most 255 characters each
  bool more = false;               // the file has lines past the ones taken
  bool longLine = false;           // a line was longer than 255 characters
  bool failed = false;             // a read error ended the reading
};

// Reads up to limit lines of the open reader.
void ReadLines(platform::TextLineReader& r, std::size_t limit, FileLines& out) {
  std::string line;
  for (;;) {
    // Lines are taken longer than a line holds, so that a cut is known.
    int code = platform::ReadTextLine(r, line, 1u << 16);
    if (code == platform::kDosReadPastEnd) return;
    if (code != 0) {
      out.failed = true;
      return;
    }
    if (out.lines.size() >= limit) {
      out.more = true;
      return;
    }
    StripTrailingBlanks(line);
    if (line.size() > engine::kMaxLineLength) {
      out.longLine = true;
      line.resize(engine::kMaxLineLength);
    }
    out.lines.push_back(line);
  }
}

constexpr char kOpenedReadOnly[] = ";The file is opened read-only.";

// Reads name in at the cursor as a new block; a document load (asDocument)
// takes what it can and notes a file not read whole. False when nothing
// was read in.
bool ReadFileIn(const std::string& name, bool asDocument) {
  platform::TextLineReader r;
  if (platform::OpenTextLines(name, r) != 0) {
    ReadError();
    if (asDocument) DocumentCut = true;
    return false;
  }
  FileLines got;
  const std::size_t room = engine::MaxLines > engine::LineCount ? engine::MaxLines - engine::LineCount + 1u : 1u;
  ReadLines(r, room, got);
  platform::CloseTextLines(r);
  if (got.lines.empty()) {
    if (got.failed) ReadError();
    if (asDocument) DocumentCut = got.failed;
    return false;
  }
  std::string s = LineText(CurLine);
  std::string head = s.substr(0, std::min<std::size_t>(CurCol - 1u, s.size()));
  head.append(CurCol - 1u - head.size(), ' ');
  std::string tail = CurCol - 1u < s.size() ? s.substr(CurCol - 1u) : std::string();
  if (!asDocument) {
    // A block never cuts a line: the file's own lines, and the lines it
    // forms with the text before and after the cursor, must fit.
    std::string first = head + got.lines.front();
    if (got.lines.size() == 1) first += tail;
    StripTrailingBlanks(first);
    // Without room for a line of its own the tail goes onto the last line.
    std::string last = got.lines.back() + tail;
    StripTrailingBlanks(last);
    const bool tailOnLast = got.lines.size() > 1 && !tail.empty() && got.lines.size() >= room;
    const bool firstTooLong = first.size() > kMaxEditCol && first.size() > got.lines.front().size();
    if (got.longLine || firstTooLong || (tailOnLast && last.size() > kMaxEditCol)) {
      EditMessage(kLineTooLong + PressAnyKeyText, "");
      return false;
    }
  }
  {
    StatusRowNotice reading("Reading  " + name, 2);
    ClearBlock();
    engine::LinesOutOfMemory = false;
    const std::uint16_t startLine = CurLine;
    const std::uint8_t startCol = static_cast<std::uint8_t>(std::min<std::uint16_t>(CurCol, 255));
    std::string firstLine = head + got.lines.front();
    StripTrailingBlanks(firstLine);
    PutLine(CurLine, firstLine);
    std::size_t taken = 1;
    while (taken < got.lines.size() && !engine::LinesOutOfMemory) {
      if (!OpenLineAt(static_cast<std::uint16_t>(CurLine + 1))) break;
      ++CurLine;
      PutLine(CurLine, got.lines[taken]);
      ++taken;
    }
    const bool outOfMemory = engine::LinesOutOfMemory;
    const bool whole = taken == got.lines.size() && !got.more && !got.longLine && !got.failed && !outOfMemory;
    const std::string readOnly = asDocument ? kOpenedReadOnly : "";
    if (got.failed) {
      ReadError();
    } else if (outOfMemory) {
      EditMessage("Insufficient memory to read file. " + readOnly + PressAnyKeyText, "");
    } else if (taken < got.lines.size() || got.more) {
      EditMessage("Maximum of " + std::to_string(engine::MaxLines) + " lines allowed;Entire file not loaded." +
                      readOnly + ";Press any key...CENTERTEXT",
                  "");
    } else if (got.longLine) {
      EditMessage("Lines longer than " + std::to_string(engine::kMaxLineLength) +
                      " characters are cut;Entire file not loaded." + readOnly + PressAnyKeyText,
                  "");
    }
    if (asDocument) DocumentCut = !whole;
    std::string last = LineText(CurLine);
    BlkStartLine = startLine;
    BlkStartCol = startCol;
    BlkEndLine = CurLine;
    BlkEndCol = static_cast<std::uint8_t>(std::min<std::size_t>(last.size() + 1, 255));
    BlkEndsInLine = true;
    // The text that stood after the cursor goes back after what was read.
    if (!outOfMemory) {
      if (CurLine == startLine) {
        PutLine(CurLine, last + tail);
      } else if (!tail.empty()) {
        if (OpenLineAt(static_cast<std::uint16_t>(CurLine + 1))) PutLine(static_cast<std::uint16_t>(CurLine + 1), tail);
        else PutLine(CurLine, last + tail);
      }
    }
    BlockFragments();
    CurLine = startLine;
    if (CursorRow > CurLine) CursorRow = CurLine;
  }
  DrawStatusLine();
  Modified = true;
  ChangedByLastKey = true;
  while (engine::LineCount > 1 && EmptySlot(engine::LineCount)) --engine::LineCount;
  return true;
}

}  // namespace

void ReadTextFile(const std::string& name) { ReadFileIn(name, false); }

bool LoadDocument() {
  engine::LinesAllocated = true;
  engine::FreeMemoLines(false);
  CurLine = 1;
  engine::LineCount = 1;
  DocumentCut = false;
  ReadFileIn(FileName, true);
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
  if (kind == 2 && !Modified) return true;
  if (kind == 0 && !BlockOn) return true;
  // A document that is not its whole file is never written back.
  if (kind != 0 && DocumentCut) return true;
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
  for (const std::string& s : lines) size += static_cast<std::int64_t>(s.size()) + 2;
  std::string dir = DirectoryOf(platform::ResolvePath(name));
  std::int64_t free = platform::FreeSpace(dir.empty() ? "." : dir);
  if (free >= 0 && free <= size) {
    EditMessage("Insufficient disk space." + PressAnyKeyText, "");
    DrawStatusLine();
    return false;
  }
  bool backup = kind != 0 && !Options.NoBackup;
  bool ok = false;
  {
    StatusRowNotice writing("Writing " + base::UpperStr437Copy(name), 2);
    ok = ReplaceFile(name, lines, backup);
  }
  if (ok && kind != 0) {
    Modified = ChangedByLastKey = false;
    FileName = name;
    NameOf(FileName, DisplayName);
  }
  DrawStatusLine();
  return ok;
}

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
  if (Options.NoCreate && candidate != base::RTrim(FileName)) {
    EditMessage("Cannot create file other than " + base::RTrim(FileName) + PressAnyKeyText, "");
    return;
  }
  if (!readBlock) {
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
      int h = -1;
      if (platform::FileCreateNew(candidate, h) != 0) {
        EditMessage(candidate + " is an Invalid filename. " + PressAnyKeyText, "");
      } else {
        platform::FileClose(h);
        platform::FileErase(candidate);
        if (!Options.NoEdit) {
          DeleteAllText(false);
          DocumentCut = false;
        }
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

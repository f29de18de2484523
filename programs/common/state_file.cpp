/*
 * Replaces small text files by way of a temporary file beside each one: prepare creates it, write
 * fills, commits and closes it, put renames it over the target. The steps run in that order on one
 * record, whose handle, newName and written fields tell how far it got. Records with a temporary
 * file outstanding are listed, and an exit procedure discards those left at program end. Reading
 * and removing need no record.
 */
#include "programs/common/state_file.h"

#include <algorithm>

#include "base/exit_chain.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace programs {

namespace {

const char* const kNewFileExt = ".$$$";

// The state files with a new file not yet in place, erased at the end;
// kept for the whole process, past the destructors of static records.
std::vector<StateFile*>& Pending() {
  static auto* pending = new std::vector<StateFile*>;
  return *pending;
}
bool gChained = false;
void (*gSavedExit)() = nullptr;

void StateFileExit() {
  // Restored first, so the exit chain goes on with the procedure saved by Track. The loop below
  // ends because each discard also takes its record off the list.
  base::ExitProc = gSavedExit;
  gChained = false;
  while (!Pending().empty()) DiscardStateFile(*Pending().back());
}

void Track(StateFile& file) {
  std::vector<StateFile*>& pending = Pending();
  // The list holds plain addresses: a record prepared twice is entered once, and the destructor's
  // discard removes it before its address goes stale.
  if (std::find(pending.begin(), pending.end(), &file) == pending.end()) pending.push_back(&file);
  if (!gChained) {
    gChained = true;
    gSavedExit = base::ExitProc;
    base::ExitProc = StateFileExit;
  }
}

void Untrack(StateFile& file) {
  std::vector<StateFile*>& pending = Pending();
  pending.erase(std::remove(pending.begin(), pending.end(), &file), pending.end());
}

}  // namespace

StateFile::~StateFile() { DiscardStateFile(*this); }

int ReadStateFile(const std::string& name, std::vector<std::string>& lines, std::size_t maxLength,
                  std::size_t maxLines) {
  lines.clear();
  platform::TextLineReader reader;
  int rc = platform::OpenTextLines(name, reader);
  if (rc != 0) return rc;
  std::string line;
  while (lines.size() < maxLines && (rc = platform::ReadTextLine(reader, line, maxLength)) == 0) lines.push_back(line);
  platform::CloseTextLines(reader);
  // Running out of lines is success: a three-line file ends at the fourth read and gives 0.
  // Another error returns its code, with the lines read so far kept.
  return rc == platform::kDosReadPastEnd ? 0 : rc;
}

int PrepareStateFile(StateFile& file, const std::string& name) {
  // A reused record first gives up its earlier handle and temporary file.
  DiscardStateFile(file);
  file.name = name;
  if (platform::FileExists(name) && platform::IsReadOnly(name)) return platform::kDosAccessDenied;
  platform::EraseTempsBeside(name, kNewFileExt);
  int rc = platform::CreateTempBeside(name, kNewFileExt, file.newName, file.handle);
  if (rc != 0) {
    file.newName.clear();
    file.handle = -1;
    return rc;
  }
  Track(file);
  return 0;
}

int WriteStateFile(StateFile& file, const std::vector<std::string>& lines) {
  if (file.handle < 0) return platform::kDosInvalidHandle;
  int rc = 0;
  for (const std::string& line : lines)
    if (rc == 0) rc = platform::WriteTextLine(file.handle, line);
  if (rc == 0) rc = platform::FileCommit(file.handle);
  // Closed even after a failed write; the earlier error wins over the close's. With the handle at
  // -1, the discard below cannot close it again.
  const int closeRc = platform::FileClose(file.handle);
  file.handle = -1;
  if (rc == 0) rc = closeRc;
  if (rc != 0) {
    DiscardStateFile(file);
    return rc;
  }
  file.written = true;
  return 0;
}

int PutStateFile(StateFile& file) {
  if (!file.written || file.newName.empty()) return platform::kDosInvalidHandle;
  const std::string target = platform::ResolvePath(file.name);
  int rc = platform::FileRename(file.newName, target);
  if (rc != 0) {
    DiscardStateFile(file);
    return rc;
  }
  // After the rename this name is gone; clearing it leaves the destructor nothing to erase.
  file.newName.clear();
  file.written = false;
  Untrack(file);
  return platform::FileCommitDirectory(target);
}

void DiscardStateFile(StateFile& file) {
  if (file.handle >= 0) platform::FileClose(file.handle);
  file.handle = -1;
  if (!file.newName.empty()) platform::FileErase(file.newName);
  file.newName.clear();
  file.written = false;
  Untrack(file);
}

int ReplaceStateFile(const std::string& name, const std::vector<std::string>& lines) {
  StateFile file;
  int rc = PrepareStateFile(file, name);
  if (rc == 0) rc = WriteStateFile(file, lines);
  if (rc == 0) rc = PutStateFile(file);
  return rc;
}

int RemoveStateFile(const std::string& name) {
  if (!platform::FileExists(name)) return 0;
  const std::string path = platform::ResolvePath(name);
  const int rc = platform::FileErase(path);
  if (rc != 0) return rc;
  return platform::FileCommitDirectory(path);
}

}  // namespace programs

/*
 * Reads, replaces and abandons date.lst through one pending file held in gNewName and gNewHandle.
 * PrepareDateList creates that file, CommitDateList puts it in place, and DiscardDateList clears
 * it after a failure or at exit. A commit without a successful prepare gets the invalid-handle
 * code.
 */
#include "programs/common/date_list.h"

#include "base/errors.h"
#include "base/exit_chain.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "platform/textwin.h"

namespace programs {

const char* const kDateListName = "date.lst";

namespace {

std::string gNewName;  // the new file while it is not in place
int gNewHandle = -1;
bool gChained = false;
void (*gSavedExit)() = nullptr;

// Puts the saved handler back before cleaning up, so the exit chain goes on past this one.
void DateListExit() {
  base::ExitProc = gSavedExit;
  DiscardDateList();
}

}  // namespace

int ReadDateList(std::string& date) {
  date.clear();
  platform::TextLineReader reader;
  int rc = platform::OpenTextLines(kDateListName, reader);
  if (rc != 0) return rc;
  rc = platform::ReadTextLine(reader, date, 10);
  platform::CloseTextLines(reader);
  if (rc == platform::kDosReadPastEnd) rc = 0;  // an empty file holds no date
  return rc;
}

int PrepareDateList() {
  DiscardDateList();
  if (platform::FileExists(kDateListName) && platform::IsReadOnly(kDateListName)) return platform::kDosAccessDenied;
  int rc = platform::CreateTempBeside(kDateListName, ".$$$", gNewName, gNewHandle);
  if (rc != 0) {
    gNewName.clear();
    gNewHandle = -1;
    return rc;
  }
  // Hooked once only: a second prepare would save DateListExit as its own predecessor and the
  // chain would loop.
  if (!gChained) {
    gChained = true;
    gSavedExit = base::ExitProc;
    base::ExitProc = DateListExit;
  }
  return 0;
}

int CommitDateList(std::string_view date) {
  if (gNewHandle < 0) return platform::kDosInvalidHandle;
  int rc = platform::WriteTextLine(gNewHandle, date);
  if (rc == 0) rc = platform::FileCommit(gNewHandle);
  // Closed even when writing or flushing failed. The first error is the one kept, and the rename
  // waits until all three steps succeeded.
  int closeRc = platform::FileClose(gNewHandle);
  gNewHandle = -1;
  if (rc == 0) rc = closeRc;
  if (rc == 0) rc = platform::FileRename(gNewName, platform::ResolvePath(kDateListName));
  if (rc != 0) {
    DiscardDateList();
    return rc;
  }
  gNewName.clear();
  return 0;
}

void DiscardDateList() {
  if (gNewHandle >= 0) platform::FileClose(gNewHandle);
  gNewHandle = -1;
  if (!gNewName.empty()) platform::FileErase(gNewName);
  gNewName.clear();
}

void DateListFailure(std::string_view what, int code) {
  DiscardDateList();
  platform::WriteLn();
  platform::WriteLn(std::string(what) + " (" + std::to_string(code) + ": " + std::string(base::ErrorText(code)) + ")");
  base::EndProgram(code);
}

}  // namespace programs

#include "programs/common/date_list.h"

#include "base/errors.h"
#include "base/exit_chain.h"
#include "platform/files.h"
#include "platform/textwin.h"

namespace programs {

const char* const kDateListName = "date.lst";

namespace {

std::string gNewName;  // the new file while it is not in place
int gNewHandle = -1;
bool gChained = false;
void (*gSavedExit)() = nullptr;

void DateListExit() {
  base::ExitProc = gSavedExit;
  DiscardDateList();
}

}  // namespace

std::string FirstLineOf(std::string_view text) {
  std::size_t end = text.find_first_of("\r\n");
  std::string_view line = text.substr(0, end);
  return std::string(line.substr(0, 10));
}

int ReadDateList(std::string& date) {
  date.clear();
  int handle = -1;
  int rc = platform::FileOpen(kDateListName, platform::OpenMode::Read, handle);
  if (rc != 0) return rc;
  char buf[256];
  std::size_t got = 0;
  rc = platform::FileRead(handle, buf, sizeof buf, got);
  platform::FileClose(handle);
  if (rc != 0) return rc;
  date = FirstLineOf(std::string_view(buf, got));
  return 0;
}

int PrepareDateList() {
  DiscardDateList();
  if (platform::FileExists(kDateListName) && platform::IsReadOnly(kDateListName)) return 5;
  int rc = platform::CreateTempBeside(kDateListName, ".$$$", gNewName, gNewHandle);
  if (rc != 0) {
    gNewName.clear();
    gNewHandle = -1;
    return rc;
  }
  if (!gChained) {
    gChained = true;
    gSavedExit = base::ExitProc;
    base::ExitProc = DateListExit;
  }
  return 0;
}

int CommitDateList(std::string_view date) {
  if (gNewHandle < 0) return 6;
  std::string line = std::string(date) + "\r\n";
  int rc = platform::FileWrite(gNewHandle, line.data(), line.size());
  if (rc == 0) rc = platform::FileCommit(gNewHandle);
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
  platform::WriteLn(std::string(what) + " (" + std::to_string(code) + ": " + std::string(base::ErrorText(static_cast<std::uint16_t>(code))) + ")");
  base::EndProgram(code);
}

}  // namespace programs

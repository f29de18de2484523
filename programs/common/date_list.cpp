/*
 * Reads the period date and replaces it in steps that share one module-wide state file: prepare,
 * then commit, or discard to give up.
 */
#include "programs/common/date_list.h"

#include <vector>

#include "base/errors.h"
#include "base/exit_chain.h"
#include "platform/textwin.h"
#include "programs/common/state_file.h"

namespace programs {

const char* const kDateListName = "date.lst";

namespace {

StateFile gDateList;  // the new date.lst while it is not in place

}  // namespace

int ReadDateList(std::string& date) {
  std::vector<std::string> lines;
  date.clear();
  const int rc = ReadStateFile(kDateListName, lines, 10, 1);
  // An empty file is no error: the code stays 0 and date stays empty, so a caller must check both.
  if (rc == 0 && !lines.empty()) date = lines.front();  // an empty file holds no date
  return rc;
}

int PrepareDateList() { return PrepareStateFile(gDateList, kDateListName); }

int CommitDateList(std::string_view date) {
  int rc = WriteStateFile(gDateList, {std::string(date)});
  if (rc == 0) rc = PutStateFile(gDateList);
  return rc;
}

void DiscardDateList() { DiscardStateFile(gDateList); }

void DateListFailure(std::string_view what, int code) {
  // Drops any prepared replacement first, since EndProgram does not return; failures in
  // period_runs.cpp come through here too.
  DiscardDateList();
  platform::WriteLn();
  platform::WriteLn(std::string(what) + " (" + std::to_string(code) + ": " + std::string(base::ErrorText(code)) + ")");
  base::EndProgram(code);
}

}  // namespace programs

// Linked into a program for the kill tests: file faults chosen by the
// environment, set before main runs.
//   DEPR_KILL_AT_CHANGE=k   the program kills itself (SIGKILL) just before its
//                           k-th file change (a write, truncation or rename)
//   DEPR_FAIL_AT_WRITE=k    its k-th write and every later one fail as on a
//                           full disk (101)
//   DEPR_CHANGE_COUNT=file  the number of file changes so far is kept in file
//   DEPR_MOVE_BATCH=n       the retirement moves at most n assets a batch
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "programs/retire/retirement.h"

namespace {

long killAt = 0;
long changes = 0;
std::FILE* countFile = nullptr;

long Setting(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::atol(v) : 0;
}

void OnFileChange() {
  // The simulated full disk is set at the first change, once the file layer
  // has been set up.
  if (changes == 0)
    if (long k = Setting("DEPR_FAIL_AT_WRITE"); k > 0)
      platform::SimulateFileFault("*.*", platform::FileAccess::Write, static_cast<int>(k), platform::kDosWriteFault);
  ++changes;
  if (countFile != nullptr) {
    std::rewind(countFile);
    std::fprintf(countFile, "%12ld\n", changes);
    std::fflush(countFile);
  }
  if (changes == killAt) std::raise(SIGKILL);
}

bool Install() {
  killAt = Setting("DEPR_KILL_AT_CHANGE");
  if (const char* name = std::getenv("DEPR_CHANGE_COUNT")) countFile = std::fopen(name, "w");
  platform::BeforeFileChange = OnFileChange;
  if (long n = Setting("DEPR_MOVE_BATCH"); n > 0) programs::MoveBatchSize = static_cast<std::size_t>(n);
  return true;
}

const bool installed = Install();

}  // namespace

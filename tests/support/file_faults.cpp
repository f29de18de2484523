// Linked into the test builds of the period-end programs ("<program>-faults",
// programs/CMakeLists.txt), never into the programs themselves: the fault
// that the environment variable DEPR_FILE_FAULT names, at the program's n-th
// file change (a write, a truncation or a rename, counted from the start):
//   "kill N"  the program is killed (SIGKILL) just before that change;
//   "term N"  it gets SIGTERM just before it, and ends as a signal ends it;
//   "full N"  the disk is full from that change on: that write and every
//             later one fail with 101 (renames still work).
// When the fault comes, "DEPR_FILE_FAULT at N" goes to standard error first,
// so that a test can tell a run the fault reached from one that ended before
// it. Without the variable the program runs as it always does, except that
// its delays do not sleep (instant delays, platform/clock.h).
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "platform/clock.h"
#include "platform/files.h"

namespace {

enum class Fault { Kill, Term, Full };

Fault gFault = Fault::Kill;
long gAt = 0;
long gChanges = 0;

void BeforeChange() {
  if (++gChanges != gAt) return;
  const std::string note = "DEPR_FILE_FAULT at " + std::to_string(gAt) + "\n";
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, note.data(), note.size());
  switch (gFault) {
    case Fault::Kill: std::raise(SIGKILL); break;
    case Fault::Term: std::raise(SIGTERM); break;
    case Fault::Full: platform::SimulateFileFault("*", platform::FileAccess::Write, 1, platform::kDosWriteFault); break;
  }
}

bool Install() {
  platform::SetInstantDelays(true);
  const char* plan = std::getenv("DEPR_FILE_FAULT");
  if (plan == nullptr || *plan == '\0') return false;
  const std::string p(plan);
  const std::size_t blank = p.find(' ');
  const std::string kind = p.substr(0, blank);
  if (kind == "kill") gFault = Fault::Kill;
  else if (kind == "term") gFault = Fault::Term;
  else if (kind == "full") gFault = Fault::Full;
  else return false;
  gAt = blank == std::string::npos ? 0 : std::strtol(p.c_str() + blank + 1, nullptr, 10);
  if (gAt < 1) return false;
  platform::BeforeFileChange = BeforeChange;
  return true;
}

[[maybe_unused]] const bool gInstalled = Install();

}  // namespace

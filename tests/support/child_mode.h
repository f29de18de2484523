// Child modes: work a test runs in a new process of its own test program
// (under a changed environment, to be killed halfway, in a terminal). A mode
// is a routine registered by name; the test program's main runs it instead of
// the tests when the environment variable DEPR_CHILD_MODE names it, and ends
// with the routine's result as its exit status. A mode is no test: it is not
// listed, run or counted among the tests.
//
//   DEPR_CHILD_MODE(MonochromeAdapter) { return MonoDisplay() ? 0 : 1; }
//   EXPECT_EQ(testsupport::RunChildMode("MonochromeAdapter", {{"DEPR_MONO", "1"}}), 0);
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using ChildModeBody = int (*)();

// Registers a mode (DEPR_CHILD_MODE does); true.
bool RegisterChildMode(const char* name, ChildModeBody body);

// The path of this test program.
std::string SelfExe();

// A shell command line that starts this program as mode name, with the
// variables given set in its environment (values quoted for the shell).
std::string ChildModeCommand(const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs mode name in a new process of this program, with the variables given
// set, and waits for it: its exit status, or -1 when it did not exit (a
// signal ended it) or could not start.
int RunChildMode(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env = {});

// The main of every test program: the mode DEPR_CHILD_MODE names, or the
// tests. Either runs with instant delays (DEPR_INSTANT_DELAYS=1) unless the
// environment sets DEPR_INSTANT_DELAYS already.
int TestMain(int argc, char** argv);

}  // namespace testsupport

#define DEPR_CHILD_MODE(name)                                                                   \
  int name##ChildMode();                                                                        \
  [[maybe_unused]] const bool name##ChildModeRegistered =                                       \
      ::testsupport::RegisterChildMode(#name, name##ChildMode);                                 \
  int name##ChildMode()

/*
 * Runs the test program again as its own child, with one registered routine in place of the tests.
 * Registrations fill a shared table before main starts; the parent passes only a mode's name,
 * through the environment, and TestMain in the new process looks it up in its own table.
 */
#include "tests/support/child_mode.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace testsupport {
namespace {

constexpr const char* kModeVariable = "DEPR_CHILD_MODE";

// A local static is built on first use, so registrations from other files' static initialisers
// find the table ready, whatever their order.
std::map<std::string, ChildModeBody>& Modes() {
  static std::map<std::string, ChildModeBody> modes;
  return modes;
}

// Each single quote closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

bool RegisterChildMode(const char* name, ChildModeBody body) {
  Modes()[name] = body;
  return true;
}

std::string SelfExe() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::string ChildModeCommand(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env) {
  std::string cmd = std::string(kModeVariable) + "=" + Quoted(name);
  for (const auto& [var, value] : env) cmd += " " + var + "=" + Quoted(value);
  // The path is resolved here because /proc/self/exe read by the shell would name the shell.
  return cmd + " " + Quoted(SelfExe());
}

int RunChildMode(const std::string& name, const std::vector<std::pair<std::string, std::string>>& env) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setenv(kModeVariable, name.c_str(), 1);
    for (const auto& [var, value] : env) ::setenv(var.c_str(), value.c_str(), 1);
    std::string self = SelfExe();
    ::execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  // A signal handled during the wait gives EINTR, so the wait is repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TestMain(int argc, char** argv) {
  // Tests run with instant delays (platform/clock.h), their children too,
  // unless the environment says otherwise.
  ::setenv("DEPR_INSTANT_DELAYS", "1", 0);
  if (const char* mode = std::getenv(kModeVariable); mode != nullptr && *mode != '\0') {
    auto it = Modes().find(mode);
    // An unknown name ends with 125 instead of falling through to the whole test run.
    if (it == Modes().end()) {
      std::fprintf(stderr, "no child mode %s in this test program\n", mode);
      return 125;
    }
    ::unsetenv(kModeVariable);  // for the mode's own children
    return it->second();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace testsupport

int main(int argc, char** argv) { return testsupport::TestMain(argc, argv); }

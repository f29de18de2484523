/*
 * Reads and changes the process's working directory, finding names whatever their case through
 * ResolvePath and giving failures as DOS codes.
 */
#include "platform/current_dir.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  std::string s(buf);
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

int ChangeDirectory(const std::string& path) {
  std::string p = ResolvePath(path);
  if (::chdir(p.c_str()) == 0) return 0;
  int code = DosErrorFromErrno(errno);
  // A missing directory gives 3, not 2.
  return code == kDosFileNotFound ? kDosPathNotFound : code;
}

}  // namespace platform

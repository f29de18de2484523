/*
 * Finds the installation's files from where the running program stands, so no fixed path is
 * needed. InstallationFile asks DataDirectory, which starts from ProgramDirectory's answer and
 * walks the relative path to the data. An empty string means failure and passes up through all
 * three.
 */
#include "platform/install_files.h"

#include <unistd.h>

#include <climits>

#include "platform/files.h"

#ifndef DEPR_DATA_FROM_PROGRAM
#define DEPR_DATA_FROM_PROGRAM "../share/depreciation"
#endif

namespace platform {

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  // readlink sets no end mark and cuts a long path without telling, so a filled buffer counts as a
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string DataDirectory() {
  std::string dir = ProgramDirectory();
  if (dir.empty()) return {};
  // The data directory's place relative to the program's, its leading ".."
  // steps taken on the program's directory.
  std::string_view rel = DEPR_DATA_FROM_PROGRAM;
  // With the default, /opt/app/bin becomes /opt/app and then /opt/app/share/depreciation; at the
  // root a ".." stays there.
  while (rel.substr(0, 3) == "../" || rel == "..") {
    const std::size_t slash = dir.rfind('/');
    dir = slash == 0 || slash == std::string::npos ? std::string("/") : dir.substr(0, slash);
    rel.remove_prefix(rel.size() >= 3 ? 3 : rel.size());
  }
  if (rel.empty()) return dir;
  return dir == "/" ? "/" + std::string(rel) : dir + "/" + std::string(rel);
}

std::string InstallationFile(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const std::string dir = DataDirectory();
  if (dir.empty()) return {};
  const std::string path = ResolvePath(dir + "/" + std::string(name));
  return FileExists(path) ? path : std::string();
}

}  // namespace platform

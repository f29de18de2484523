// A temporary directory of a test's own: made new and empty (mkdtemp, under
// TMPDIR or /tmp) when the object is made, removed with everything it holds
// when the object goes. A test fixture holds one as a member; a test that
// needs one of its own for a while declares one.
#pragma once
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

struct TempDir {
  // prefix starts the directory's name ("engine-" gives /tmp/engine-a1B2c3).
  explicit TempDir(const std::string& prefix = "depr-") {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
    path = templ;
  }
  ~TempDir() {
    std::error_code ec;  // a directory already gone is no fault
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // A name inside the directory.
  std::string Path(const std::string& name) const { return path + "/" + name; }

  std::string path;  // without a trailing '/'
};

}  // namespace testsupport

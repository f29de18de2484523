// Small helpers of the editor tests: repeated keys in the key-script form
// and a file's bytes.
#pragma once
#include <string>

#include "tests/support/file_bytes.h"

namespace edit_test {

inline std::string Repeated(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}
inline std::string Rights(int n) { return Repeated(R"(\e[C)", n); }
inline std::string Downs(int n) { return Repeated(R"(\e[B)", n); }

using testsupport::ReadBytes;

}  // namespace edit_test

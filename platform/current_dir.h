// The process's current directory: read with a trailing '/', and changed.
#pragma once
#include <string>

namespace platform {

// The current directory with a trailing '/'; empty when it cannot be read.
std::string CurrentDirectory();
// 0, or the DOS code (3 path not found, 5 access denied).
int ChangeDirectory(const std::string& path);

}  // namespace platform

// Files that belong to the installation rather than to a company (the
// report's selection screen, the editor's help file): they stand in the
// installation's data directory, found from the running program's own file,
// so that a program in the build tree and an installed one both find theirs.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The directory of the running program's file, empty when it cannot be told.
std::string ProgramDirectory();

// The installation's data directory (no trailing '/'), empty when the
// program's directory cannot be told.
std::string DataDirectory();

// The path of the installation file name (a plain file name: no '/'), found
// whatever the case of its letters, or an empty string when the data
// directory does not hold it.
std::string InstallationFile(std::string_view name);

}  // namespace platform

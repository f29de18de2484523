/*
 * Turns the result code of a directory search into a yes or no.
 */
#include "base/file_exists.h"

#include <string>

#include "platform/files.h"

namespace base {

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  platform::SearchRec rec;
  return platform::FindFirst(std::string(name), false, rec) == 0;
}

}  // namespace base

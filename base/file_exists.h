// Whether a file is there, as a directory search finds it: read-only, hidden,
// system and archive files count; directories do not. The name may hold the
// wildcards '*' and '?'; letters match whatever their case.
#pragma once
#include <string_view>

namespace base {

bool FileExists(std::string_view name);

}  // namespace base

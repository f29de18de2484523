// The "largest free heap block" setting.
#include "platform/memory.h"

#include <cstdlib>

namespace platform {
namespace {

// The environment is read once, at the first call; after that both functions below share this one
// value.
std::size_t& Setting() {
  static std::size_t bytes = [] {
    std::size_t v = kDefaultMaxAvail;
    const char* env = std::getenv("DEPR_MAXAVAIL");
    if (env != nullptr && *env != '\0') {
      char* end = nullptr;
      unsigned long long n = std::strtoull(env, &end, 10);
      // Taken only when the whole text is a number: 64k keeps the default, while 0 is accepted.
      if (end != nullptr && *end == '\0') v = static_cast<std::size_t>(n);
    }
    return v;
  }();
  return bytes;
}

}  // namespace

std::size_t MaxAvail() { return Setting(); }
void SetMaxAvail(std::size_t bytes) { Setting() = bytes; }

}  // namespace platform

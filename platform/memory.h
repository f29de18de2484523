// The "largest free heap block": a setting with a large default, so that the
// paths that run short of memory can be tested.
#pragma once
#include <cstddef>

namespace platform {
std::size_t MaxAvail();
void SetMaxAvail(std::size_t bytes);
}  // namespace platform

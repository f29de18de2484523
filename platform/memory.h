// The "largest free heap block": a setting with a large default, so that the
// paths that run short of memory can be tested.
#pragma once
#include <cstddef>

namespace platform {
// The default: 64 MiB, far more than any table buffer asks for. The
// environment variable DEPR_MAXAVAIL=<bytes> sets another start value.
constexpr std::size_t kDefaultMaxAvail = std::size_t{64} * 1024 * 1024;
std::size_t MaxAvail();
void SetMaxAvail(std::size_t bytes);
}  // namespace platform

#pragma once

// Little-endian words in file images: the order every table, index, memo and
// screen library file keeps its numbers in, whatever the machine's own order.

#include <cstdint>

namespace base {

inline std::uint16_t GetLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t GetLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A signed 32-bit number (two's complement) such as a record or node number.
inline std::int32_t GetLeInt32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetLe32(p)); }

inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void PutLeInt32(std::uint8_t* p, std::int32_t v) { PutLe32(p, static_cast<std::uint32_t>(v)); }

}  // namespace base

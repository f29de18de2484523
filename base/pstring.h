// PString<N>: the native string of record images: a length byte and N
// characters, N at most 255, no terminator, no padding.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

template <std::size_t N>
struct PString {
  static_assert(N >= 1 && N <= 255, "a PString holds 1 to 255 characters");
  std::uint8_t len = 0;
  char data[N] = {};

  PString() = default;
  PString(std::string_view s) { Assign(s); }  // NOLINT: implicit like a string

  void Assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    std::memcpy(data, s.data(), n);
    if (n < N) std::memset(data + n, 0, N - n);
    len = static_cast<std::uint8_t>(n);
  }
  PString& operator=(std::string_view s) { Assign(s); return *this; }
  std::size_t size() const { return std::min<std::size_t>(len, N); }
  bool empty() const { return len == 0; }
  static constexpr std::size_t capacity() { return N; }
  std::string_view view() const { return std::string_view(data, size()); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  char operator[](std::size_t i) const { return i < size() ? data[i] : '\0'; }
  friend bool operator==(const PString& a, std::string_view b) { return a.view() == b; }
};

static_assert(sizeof(PString<10>) == 11, "PString is packed");

}  // namespace base

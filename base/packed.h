// Packed record images: the native record types are declared between
// DEPR_PACKED_BEGIN and DEPR_PACKED_END and their sizes are checked with
// DEPR_CHECK_SIZE, so that a field of the wrong type fails the build instead
// of failing every USE with "Invalid size".
#pragma once
#include <type_traits>

#define DEPR_PACKED_BEGIN _Pragma("pack(push, 1)")
#define DEPR_PACKED_END _Pragma("pack(pop)")
#define DEPR_CHECK_SIZE(type, bytes)                                           \
  static_assert(sizeof(type) == (bytes), #type " must be " #bytes " bytes");   \
  static_assert(std::is_trivially_copyable_v<type>, #type " must be a plain record")

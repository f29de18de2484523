/*
 * Checks the low-byte-first readers and writers in base against fixed byte arrays. The write test
 * compares the stored bytes before reading them back, so a mistake made the same way in both
 * directions still shows.
 */
#include "base/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// File images store the low byte first: 0x1234 is 34 12, 0x12345678 is 78 56 34 12.
TEST(ByteOrder, ReadsLowByteFirst) {
  const std::array<std::uint8_t, 4> b{0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(base::GetLe16(b.data()), 0x5678);
  EXPECT_EQ(base::GetLe32(b.data()), 0x12345678u);
  EXPECT_EQ(base::GetLeInt32(b.data()), 0x12345678);
}

TEST(ByteOrder, HighBitsAndSignedNumbers) {
  // Four set bytes read as 4294967295 unsigned but as -1 signed: the bits are the same and only
  // the result type differs.
  const std::array<std::uint8_t, 4> b{0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(base::GetLe16(b.data()), 0xFFFF);
  EXPECT_EQ(base::GetLe32(b.data()), 0xFFFFFFFFu);
  EXPECT_EQ(base::GetLeInt32(b.data()), -1);
}

TEST(ByteOrder, WritesWhatItReads) {
  struct Case {
    std::int32_t value;
    std::array<std::uint8_t, 4> bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {1, 0, 0, 0}},
      {1000000, {0x40, 0x42, 0x0F, 0x00}},
      {-2, {0xFE, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 4> out{};
    base::PutLeInt32(out.data(), c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(base::GetLeInt32(out.data()), c.value);
  }
  std::array<std::uint8_t, 2> w{};
  // 4130 is 0x1022, so 0x22 has to land in the first byte.
  base::PutLe16(w.data(), 4130);
  EXPECT_EQ(w[0], 0x22);
  EXPECT_EQ(w[1], 0x10);
}

}  // namespace

/*
 * Finds a named screen in a library held in memory and shows it, and releases libraries held in
 * the disk slots. PopObjLib brings the name into directory form, searches the sorted directory and
 * passes the image to ShowSqz only after its range has been checked against the block. A failed
 * check goes to SetWindowError and nothing is shown. The disk slots take no part in that lookup.
 */
#include "screen/screen_library.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/str_utils.h"
#include "platform/files.h"
#include "screen/sqz_image.h"
#include "screen/windows.h"

namespace screen {

DiskScreenLib* DiskScreenLibs[kDiskLibSlots] = {};

namespace {

constexpr std::size_t kNameLen = 8;

// n counts from 1: entry 1 starts at byte 46, entry 2 at 61. The range is not checked here.
const std::uint8_t* Entry(const std::uint8_t* lib, std::size_t n) {
  return lib + kLibHeaderSize + (n - 1) * kLibEntrySize;
}

}  // namespace

char UpCaseIntl(char ch) { return base::UpCaseChar(ch); }

std::uint32_t BcdToLong(const std::uint8_t* bcd) {
  // The bytes 00 15 46 (hex) give (0 * 100 + 15) * 100 + 46 = 1546.
  auto d = [](std::uint8_t b) { return static_cast<std::uint32_t>((b >> 4) * 10 + (b & 0x0F)); };
  return (d(bcd[0]) * 100 + d(bcd[1])) * 100 + d(bcd[2]);
}

void PopObjLib(const std::uint8_t* lib, std::size_t size, std::string_view name) {
  std::string key(name.substr(0, kNameLen));
  for (char& c : key) c = UpCaseIntl(c);
  key.resize(kNameLen, ' ');

  // The whole directory must be present even if few slots are used; with the limit on count this
  // keeps the entry reads inside the block.
  if (lib == nullptr || size < kLibImagesStart) {
    SetWindowError(base::kErrDataInvalid, "ERROR: Screen library damaged [PopObjLib]");
    return;
  }
  const std::size_t count = std::size_t{base::GetLe16(lib + 22)};
  if (count > kLibSlots) {
    SetWindowError(base::kErrDataInvalid, "ERROR: Screen library damaged [PopObjLib]");
    return;
  }
  // Binary search for the first entry whose name is greater than the key;
  // the one before it is the candidate. The slot after the last entry ends
  // the search whichever way it compares, so it is never read.
  std::size_t lo = 1, hi = count + 1, mid = 0, prev = 0;
  bool first = true;
  for (;;) {
    prev = mid;
    mid = (lo + hi + 1) / 2;
    if (!first && mid == prev) break;
    first = false;
    if (mid > count || std::memcmp(key.data(), Entry(lib, mid), kNameLen) < 0)
      hi = mid;
    else
      lo = mid;
  }
  // With three entries and the second one wanted, mid runs 3, 2, 3, 3 and found is 2. An empty
  // directory gives 0.
  const std::size_t found = mid - 1;
  if (found < 1 || std::memcmp(key.data(), Entry(lib, found), kNameLen) != 0) {
    SetWindowError(base::kErrFileNotFound, "ERROR: Screen " + key + " not found in linked screen library [PopObjLib]");
    return;
  }
  const std::uint8_t* e = Entry(lib, found);
  const std::size_t offset = BcdToLong(e + 8);
  const std::size_t length = base::GetLe32(e + 11);
  // Testing offset first keeps size - offset from wrapping around.
  if (offset > size || length > size - offset) {
    SetWindowError(base::kErrDataInvalid, "ERROR: Screen " + key + " damaged in linked screen library [PopObjLib]");
    return;
  }
  ShowSqz(lib + offset, length);
}

void FreeScreenLib(int slot) {
  if (slot < 1 || slot > kDiskLibSlots) return;
  // A reference, so that the null set at the end reaches the table.
  DiskScreenLib*& lib = DiskScreenLibs[slot - 1];
  if (lib == nullptr || !lib->Loaded) return;
  if (lib->FileOpen) platform::FileClose(lib->File);
  delete lib;
  lib = nullptr;
}

}  // namespace screen

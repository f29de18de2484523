// Screen libraries: up to 100 screen images under 8-character names in one
// block, with a sorted directory in front, shown by name with PopObjLib.
//
// The block: a 46-byte header (length byte 2 and "SL", version 2, a 17-character
// date string with its length byte, Count (16-bit), TotalSize (3 bytes packed
// BCD), DirOffset 46, DirSize 1500, 16 zero bytes), then 100 directory slots of
// 15 bytes: the name upper-cased and padded with blanks to 8 (no length byte),
// the image's offset from the block's start (3 bytes packed BCD, most
// significant pair first) and its size (32-bit). Slots 1 to Count are in use,
// in ascending byte order of their names, the others zero. The images follow
// the directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

constexpr std::size_t kLibHeaderSize = 46;
constexpr std::size_t kLibEntrySize = 15;
constexpr std::size_t kLibSlots = 100;
constexpr std::size_t kLibDirSize = kLibEntrySize * kLibSlots;
constexpr std::size_t kLibImagesStart = kLibHeaderSize + kLibDirSize;  // 1546
constexpr int kDiskLibSlots = 10;

// Shows the screen named name from the library of size bytes at lib. The name
// is cut to 8 characters, upper-cased (UpCaseIntl) and padded with blanks.
// Errors: 2 "ERROR: Screen " + key + " not found in linked screen library
// [PopObjLib]"; 13 when the directory or the entry does not fit the library
// (a count above 100, an image outside the block); the image's own errors are
// ShowSqz's.
void PopObjLib(const std::uint8_t* lib, std::size_t size, std::string_view name);

// Three packed-BCD bytes, most significant pair first (a nibble above 9 is
// taken as it is).
std::uint32_t BcdToLong(const std::uint8_t* bcd);

// The code-page-437 upper-case rule, for library keys and menu hot keys.
char UpCaseIntl(char ch);

// A library read from disk into one of the ten slots: its header and
// directory copies and its open file. No routine of the system fills a slot;
// the window module's exit procedure frees them all.
struct DiskScreenLib {
  std::string Header;                 // the 46-byte header
  std::string Entries[kLibSlots];     // the first Count are set, 15 bytes each
  int File = -1;
  bool Loaded = false;                // header and entries read
  bool FileOpen = false;
};
extern DiskScreenLib* DiskScreenLibs[kDiskLibSlots];

// Releases slot 1 to 10: the copies, the file (a close error ignored), the
// record. An empty slot or one not loaded is left alone.
void FreeScreenLib(int slot);

}  // namespace screen

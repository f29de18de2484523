// Squeezed screen images: a short header and the screen cells in a run-length
// coding, drawn straight into the video buffer, from memory or from a file.
//
// Two formats, both starting with 'S' and the type byte:
//   type 3, a 12-byte header: 'S', 3, Top, Left, Bottom, Right, BorderColor,
//     MenuBarAttr, ModeCtl (29h blink, 09h bright backgrounds), two unread
//     bytes, Flags (bit 0: a menu); the cell stream at offset 12, and after
//     its last token, when the image has a menu, the menu rectangle (Top,
//     Left, Bottom, Right). A rectangle of exactly 1920 cells is a 24-row
//     full screen, any other a window.
//   type 4, a 34-byte header: 'S', 4, DataOfs, DataLen, GetOfs, GetSize
//     (16-bit, little-endian), eleven unread bytes, Mode (0 window; full
//     screens 1 = 80 x 24, 2 = 80 x 25, 3 = 80 x 43, 4 = 80 x 50, 6 = 80 x 66),
//     Top, Left, Bottom, Right, BorderColor, NoBlink, the menu rectangle
//     (Top, Left, Bottom, Right), MenuFlag, MenuBarAttr; the cell stream at
//     DataOfs, DataLen bytes long; GetSize / 146 field records at GetOfs.
// The cell stream is a sequence of tokens, each starting with a word of
// character and attribute: attribute FFh is a run (the character is a count,
// the next word the cell repeated), 00h a literal (the character is a count
// of cells that follow as they stand), any other attribute the cell itself.
// A window's tokens fill its rows one by one and never cross a row's end; a
// full screen's tokens fill its cells in one sequence.
//
// Every read is checked against the image's size: an image that is cut short,
// whose counts run past its data, its rows or its cells, or whose rectangle
// is not on an 80-column screen, is refused with error 13 and nothing of it
// is drawn. Cells that fall off the screen (a window moved too far, a full
// screen taller than the screen) are not written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

constexpr std::size_t kSqzHeader3Size = 12;
constexpr std::size_t kSqzHeader4Size = 34;
constexpr std::size_t kSqzGetRecordSize = 146;
// The largest image a file may hold: sizes are 16-bit.
constexpr std::size_t kMaxSqzSize = 65535;

// One field record of a type-4 form; the toolkit gives it no meaning.
struct SqzGetRecord {
  std::uint8_t Bytes[kSqzGetRecordSize];
};

// Settings (defaults in brackets).
extern bool AutoPush;             // (false) push the covered area on the window stack first
extern bool ShadowOn;             // (false) shadow beside and below a window image
extern bool SqzNoDisplay;         // (false) draw nothing, only deliver the field records
extern bool MenusOn;              // (true) an image's menu runs
extern bool ImageBelowSpareLine;  // (true) a 24-row screen goes on rows 2 to 25, row 1 spare
extern bool PaintSpareLine;       // (true) the spare line is painted in the border colour
extern bool SqzSnowCheck;         // (true) kept for the programs; there is no retrace to wait for
extern bool VgaBlinkAllowed;      // (false) the image's blink setting reaches a VGA
// Receives each field record of a type-4 image, in order.
extern void (*GetRecordHook)(SqzGetRecord& rec);

// Shows the image of size bytes at image. Errors: 13 "Invalid PLENKO SQZ
// Format " (not an image, or damaged), the mode value "Unknown Screen Type in
// SQZ file." (type 4, mode not 0-4 or 6), 13 "The SQZ file has the wrong size
// GET area. Cannot read the GET records.". ScreenAtRow and ScreenAtCol are 255
// afterwards.
void ShowSqz(const std::uint8_t* image, std::size_t size);

// Reads the image file name (extension SQZ when it has none) read-only, shows
// it and frees it. A plain file name not found in the current directory is
// looked for in the installation's data directory. The open's code with name + " not found." (2), " Path not
// found." (3), " Too many files open." (4), " File access denied." (5), "
// Invalid drive specified." (6); 217 "Insufficient Memory  to load SQZ file
// from " + name; 0 "ERROR reading SQZ file data from " + name for a short read;
// 0 "Invalid PLENKO SQZ Format  found in " + name for a type byte other than 3
// or 4; 13 with that text for a file larger than 65535 bytes.
void ShowSqzFile(std::string_view name);

// size bytes of the open file at offset into data; false (data empty) after
// error 217 (no room), the seek's code or 0 (short read) with "ERROR reading
// SQZ file data from " + name.
bool LoadSqzData(int handle, std::string_view name, std::uint32_t offset, std::uint16_t size, std::string& data);

}  // namespace screen

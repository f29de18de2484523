/*
 * Draws packed screen images held in memory or read from a file, and hands on the menu and GET
 * records they carry. ShowSqzFile loads the bytes and passes them to ShowSqz, which has the header
 * read into an ImageInfo, the cell stream decoded and the cells written to the screen. A menu runs
 * after the drawing, and GET records go to GetRecordHook last. ScreenAtRow and ScreenAtCol hold a
 * pending move, with 255 meaning none; ShowSqz resets both on leaving. Failures are reported
 * through SetWindowError.
 */
#include "screen/sqz_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/national.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "platform/files.h"
#include "platform/install_files.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "screen/screen_menu.h"
#include "screen/windows.h"

namespace screen {

bool AutoPush = false;
bool ShadowOn = false;
bool SqzNoDisplay = false;
bool MenusOn = true;
// True puts an 80 by 24 image on rows 2 to 25 and leaves row 1 spare; false puts it on rows 1 to
// 24 and leaves row 25.
bool ImageBelowSpareLine = true;
bool PaintSpareLine = true;
bool SqzSnowCheck = true;
bool VgaBlinkAllowed = false;
// While this is null, GET records are neither loaded from a file nor delivered.
void (*GetRecordHook)(SqzGetRecord& rec) = nullptr;

namespace {

using platform::Cell;

constexpr char kBadFormat[] = "Invalid PLENKO SQZ Format ";
constexpr std::uint8_t kShadowAttr = 0x08;
constexpr int kFullRows24 = 24;

// The geometry and settings of one image, as its header gives them.
struct ImageInfo {
  int type = 0;
  int mode = 0;  // 0 window, else the full-screen mode
  // Screen positions count from 1 and include both ends, so a width is right - left + 1.
  int top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t borderColor = 0;
  std::uint8_t blinkValue = 0x29;
  bool menu = false;
  std::uint8_t menuBarAttr = 0;
  int menuTop = 0, menuLeft = 0, menuBottom = 0, menuRight = 0;
  std::size_t dataOfs = 0, dataLen = 0;
  std::size_t getOfs = 0, getSize = 0;
};

// The 0 for an unlisted mode is what ShowSqz tests to refuse the image.
std::size_t FullScreenCells(int mode) {
  switch (mode) {
    case 1: return 80 * 24;
    case 2: return 80 * 25;
    case 3: return 80 * 43;
    case 4: return 80 * 50;
    case 6: return 80 * 66;
    default: return 0;
  }
}

// Bottom has no upper limit here; PutRectRow drops the rows beyond the video height.
bool RectOnScreen(const ImageInfo& in) {
  return in.left >= 1 && in.left <= in.right && in.right <= platform::kScreenCols && in.top >= 1 &&
         in.top <= in.bottom;
}

// Decodes the stream of len bytes into total cells, mapped. A window
// (rowWidth > 0) restarts its count at every row and no token may cross a
// row's end; a full screen (rowWidth 0) fills all cells in one sequence.
// used receives the bytes the tokens took. False when the stream ends before
// the cells are filled or a count runs past its row or the cells.
bool DecodeCells(const std::uint8_t* s, std::size_t len, std::size_t rowWidth, std::size_t total,
                 std::vector<Cell>& out, std::size_t& used) {
  out.clear();
  out.reserve(total);
  std::size_t pos = 0;
  while (out.size() < total) {
    // Cells left for the next token: with rows of 10 and 23 cells done, 10 - 3 = 7.
    const std::size_t room = rowWidth ? rowWidth - out.size() % rowWidth : total - out.size();
    if (len - pos < 2) return false;
    const std::uint8_t ch = s[pos], attr = s[pos + 1];
    pos += 2;
    // Attribute FFh marks a run, with the count in the character's place: 05 FF 20 07 gives five
    // blanks in attribute 07h. A count of 0 adds no cell but still uses four bytes, so the loop
    // ends at the latest with the stream.
    if (attr == 0xFF) {
      if (len - pos < 2) return false;
      if (ch > room) return false;
      const Cell c = platform::MakeCell(s[pos], MapAttribute(s[pos + 1]));
      pos += 2;
      out.insert(out.end(), ch, c);
    } else if (attr == 0x00) {
      // Attribute 00h announces ch plain pairs: 03 00 is followed by six bytes. Cells whose own
      // attribute is 00h or FFh can be stored only inside a run or such a group.
      if ((len - pos) / 2 < ch) return false;
      if (ch > room) return false;
      for (int i = 0; i < ch; ++i, pos += 2) out.push_back(platform::MakeCell(s[pos], MapAttribute(s[pos + 1])));
    } else {
      out.push_back(platform::MakeCell(ch, MapAttribute(attr)));
    }
  }
  // Draw looks for the menu rectangle of a type-3 image right behind these bytes.
  used = pos;
  return true;
}

// Reads the header of either type; false when the image is too short for it
// or its numbers do not fit the image.
bool ReadHeader(const std::uint8_t* im, std::size_t size, ImageInfo& in) {
  in.type = im[1];
  if (in.type == 3) {
    if (size < kSqzHeader3Size) return false;
    in.top = im[2];
    in.left = im[3];
    in.bottom = im[4];
    in.right = im[5];
    in.borderColor = im[6];
    in.menuBarAttr = im[7];
    in.blinkValue = im[8];
    in.menu = (im[11] & 1) != 0;
    if (!RectOnScreen(in)) return false;
    const std::size_t cells =
        static_cast<std::size_t>(in.bottom - in.top + 1) * static_cast<std::size_t>(in.right - in.left + 1);
    // Type 3 stores no mode: 1920 cells count as full-screen mode 1, any other number as a window.
    in.mode = cells == 80 * kFullRows24 ? 1 : 0;
    in.dataOfs = kSqzHeader3Size;
    // Takes in everything up to the image's end, including the four menu bytes that may follow the
    // cells.
    in.dataLen = size - kSqzHeader3Size;
    return true;
  }
  if (size < kSqzHeader4Size) return false;
  in.dataOfs = base::GetLe16(im + 2);
  in.dataLen = base::GetLe16(im + 4);
  in.getOfs = base::GetLe16(im + 6);
  in.getSize = base::GetLe16(im + 8);
  in.mode = im[21];
  in.top = im[22];
  in.left = im[23];
  in.bottom = im[24];
  in.right = im[25];
  in.borderColor = im[26];
  in.blinkValue = im[27] != 0 ? 0x09 : 0x29;
  in.menuTop = im[28];
  in.menuLeft = im[29];
  in.menuBottom = im[30];
  in.menuRight = im[31];
  in.menu = im[32] != 0;
  in.menuBarAttr = im[33];
  // The offset is compared with size first, so that size - in.dataOfs cannot wrap below zero. The
  // GET area is checked only when it is delivered.
  if (in.dataOfs < kSqzHeader4Size || in.dataOfs > size || in.dataLen > size - in.dataOfs) return false;
  return RectOnScreen(in);
}

// Clips cell by cell, since a pending move can push part of a window off the screen.
void PutRectRow(int row, int left, const Cell* cells, int width) {
  if (row < 1 || row > platform::VideoRows()) return;
  for (int i = 0; i < width; ++i) {
    const int col = left + i;
    if (col >= 1 && col <= platform::kScreenCols) platform::PutCell(col, row, cells[i]);
  }
}

// The shadow lies two columns right and one row down. A window at columns 10 to 40, rows 5 to 12
// gets columns 12 to 42 on row 13 and columns 41 to 42 on rows 6 to 12.
void PaintShadow(int left, int top, int right, int bottom) {
  const int last = std::min(25, platform::VideoRows());
  if (bottom + 1 <= last) {
    const int from = left + 2, to = std::min(right, 78) + 2;
    if (to >= from) base::FillAttr(to - from + 1, bottom + 1, from, kShadowAttr);
  }
  // At the right edge the side strip shrinks to the columns that remain: one for right 79, none
  // for 80.
  const int width = right >= 80 ? 0 : right == 79 ? 1 : 2;
  if (width == 0) return;
  for (int row = top + 1; row <= std::min(bottom, last); ++row) base::FillAttr(width, row, right + 1, kShadowAttr);
}

void PaintBorder(const ImageInfo& in) {
  if (ScreenAtRow != 255 || ScreenAtCol != 255) return;
  const int family = VideoAdapter() >> 8;
  std::uint8_t attr = 0x07;
  // The colour becomes the background half of the attribute: 1 gives 10h.
  if (family == 3 || family == 5 || family == 6) attr = static_cast<std::uint8_t>(in.borderColor << 4);
  if (in.mode != 1 || !PaintSpareLine) return;
  const Cell blank = platform::MakeCell(' ', MapAttribute(attr));
  const int row = ImageBelowSpareLine ? 1 : 25;
  for (int col = 1; col <= platform::kScreenCols; ++col) platform::PutCell(col, row, blank);
}

// Family 3 looks at bit 20h, so 29h turns blinking on and 09h off. The other families listed
// compare with 09h alone; an adapter outside these cases keeps its setting.
void SetBlinkFrom(std::uint8_t value) {
  const int family = VideoAdapter() >> 8;
  if (family == 3) platform::SetBlink((value & 0x20) != 0);
  else if (family == 4 || family == 6 || (family == 5 && VgaBlinkAllowed)) platform::SetBlink(value != 0x09);
}

// Both checks come before the first call of the hook, so a bad area delivers no record at all. The
// caller must have made sure that GetRecordHook is set.
bool DeliverGetRecords(const std::uint8_t* im, std::size_t size, const ImageInfo& in) {
  if (in.getSize == 0) return true;
  if (in.getSize % kSqzGetRecordSize != 0) {
    SetWindowError(base::kErrDataInvalid, "The SQZ file has the wrong size GET area. Cannot read the GET records.");
    return false;
  }
  if (in.getOfs > size || in.getSize > size - in.getOfs) {
    SetWindowError(base::kErrDataInvalid, kBadFormat);
    return false;
  }
  for (std::size_t at = in.getOfs; at < in.getOfs + in.getSize; at += kSqzGetRecordSize) {
    // The hook gets a copy and may change it without touching the image.
    SqzGetRecord rec;
    std::memcpy(rec.Bytes, im + at, kSqzGetRecordSize);
    GetRecordHook(rec);
  }
  return true;
}

// Decodes everything before the first write, so a bad stream leaves the screen as it was. The
// ImageInfo is not const because the menu rectangle of type 3 is filled in here.
void Draw(const std::uint8_t* im, ImageInfo& in) {
  // Placement: a pending move shifts the rectangle (a full screen is still
  // drawn in place; only its pushed area moves).
  const bool move = ScreenAtRow != 255 && ScreenAtCol != 255;
  int dx = 0, dy = 0;
  if (move) {
    // With ScreenAtCol 20 and left 5 the shift is 15, applied to left and right alike, so the size
    // stays the same.
    dx = ScreenAtCol - in.left;
    dy = ScreenAtRow - in.top;
  }
  const int left = in.left + dx, top = in.top + dy, right = in.right + dx, bottom = in.bottom + dy;
  // A type-3 window goes one row higher when no spare line is kept above
  // a 24-row screen; a type-4 window always at its rows.
  const int rowShift = (in.type == 3 && in.mode == 0 && !ImageBelowSpareLine) ? -1 : 0;
  const int spareRows = (in.mode == 1 && ImageBelowSpareLine) ? 1 : 0;

  const int width = in.right - in.left + 1;
  const std::size_t total =
      in.mode == 0 ? static_cast<std::size_t>(in.bottom - in.top + 1) * static_cast<std::size_t>(width)
                   : FullScreenCells(in.mode);
  std::vector<Cell> cells;
  std::size_t used = 0;
  const std::size_t rowWidth = in.mode == 0 ? static_cast<std::size_t>(width) : 0;
  if (!DecodeCells(im + in.dataOfs, in.dataLen, rowWidth, total, cells, used)) {
    SetWindowError(base::kErrDataInvalid, kBadFormat);
    return;
  }
  if (in.type == 3 && in.menu && MenusOn) {
    if (in.dataLen - used < 4) {
      SetWindowError(base::kErrDataInvalid, kBadFormat);
      return;
    }
    const std::uint8_t* m = im + in.dataOfs + used;
    in.menuTop = m[0];
    in.menuLeft = m[1];
    in.menuBottom = m[2];
    in.menuRight = m[3];
  }

  if (AutoPush) {
    const bool shadow = ShadowOn && in.mode == 0;
    // Clamping keeps a moved corner from wrapping in the byte: 333 becomes 254, not 77.
    auto corner = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 254)); };
    // Must come before the shadow and the image are written; the rectangle is widened by two
    // columns and a row to include the shadow.
    PushWindow(corner(left), corner(top + rowShift), corner(right + (shadow ? 2 : 0)),
               corner(bottom + rowShift + (shadow ? 1 : 0)));
  }
  if (ShadowOn && in.mode == 0) PaintShadow(left, top + rowShift, right, bottom + rowShift);
  if (in.mode == 0) {
    for (int r = 0; r <= in.bottom - in.top; ++r)
      PutRectRow(top + r + rowShift, left, &cells[static_cast<std::size_t>(r * width)], width);
  } else {
    // A full screen goes out as one block from a cell index; skipping 80 cells starts it on row 2.
    platform::PutCells(static_cast<std::size_t>(spareRows) * platform::kScreenCols, cells.data(), cells.size());
    PaintBorder(in);
  }
  SetBlinkFrom(in.blinkValue);
  if (base::ShadowActive) base::UpdateShadowBuffer();

  if (in.menu && MenusOn) {
    // The menu rectangle must follow the image: a window's move counts, a full screen's does not,
    // and an image drawn one row higher takes its menu along.
    int mdx = 0, mdy = 0;
    if (in.mode == 0 && move) {
      mdx = dx;
      mdy = dy;
    }
    // The menu is read off the screen where the image went.
    if (!ImageBelowSpareLine && (in.mode == 1 || (in.type == 3 && in.mode == 0))) mdy -= 1;
    SqzMenuFlag = true;
    // Control stays here until the menu ends, so GET records are delivered only after the choice.
    RunScreenMenu(in.menuLeft + mdx, in.menuTop + mdy, in.menuRight + mdx, in.menuBottom + mdy);
  }
}

}  // namespace

void ShowSqz(const std::uint8_t* image, std::size_t size) {
  ImageInfo in;
  if (image == nullptr || size < 2 || image[0] != 'S' || (image[1] != 3 && image[1] != 4)) {
    SetWindowError(base::kErrDataInvalid, kBadFormat);
  } else if (!ReadHeader(image, size, in)) {
    SetWindowError(base::kErrDataInvalid, kBadFormat);
  } else {
    // The table is indexed by the low seven bits and bit 7 is carried over: 9Fh gives
    // AttrTable[1Fh] with 80h set. This happens even when SqzNoDisplay suppresses the drawing.
    MenuBarAttr = AttrTable ? static_cast<std::uint8_t>(AttrTable[in.menuBarAttr & 0x7F] | (in.menuBarAttr & 0x80))
                            : in.menuBarAttr;
    if (!SqzNoDisplay) {
      if (in.mode != 0 && FullScreenCells(in.mode) == 0)
        SetWindowError(in.mode, "Unknown Screen Type in SQZ file.");
      else
        Draw(image, in);
    }
    // Does not depend on the drawing, so SqzNoDisplay lets a caller collect the records alone.
    if (in.type == 4 && GetRecordHook) DeliverGetRecords(image, size, in);
  }
  // Reached on errors too, so a pending move never carries over to the next image.
  ScreenAtRow = 255;
  ScreenAtCol = 255;
}

// On failure data is left empty and the error is already set; the handle stays open for the caller
// to close.
bool LoadSqzData(int handle, std::string_view name, std::uint32_t offset, std::uint16_t size, std::string& data) {
  data.clear();
  if (platform::MaxAvail() < size) {
    SetWindowError(base::kErrNoMemory, "Insufficient Memory  to load SQZ file from " + std::string(name));
    return false;
  }
  data.resize(size);
  int rc = platform::FileSeek(handle, offset);
  std::size_t got = 0;
  if (rc == 0) rc = platform::FileRead(handle, data.data(), size, got);
  // A short read without an error code also fails, and is then reported with code 0.
  if (rc != 0 || got < size) {
    SetWindowError(rc, "ERROR reading SQZ file data from " + std::string(name));
    data.clear();
    return false;
  }
  return true;
}

void ShowSqzFile(std::string_view name) {
  const std::string file = base::DefaultExt(name, "SQZ");
  std::string shown = file;
  base::UpperStr437(shown);
  int handle = -1;
  int rc = platform::FileOpen(file, platform::OpenMode::Read, handle);
  // A screen file that is not in the current directory may be one that came
  // with the installation.
  if (rc == platform::kDosFileNotFound) {
    const std::string installed = platform::InstallationFile(file);
    if (!installed.empty()) rc = platform::FileOpen(installed, platform::OpenMode::Read, handle);
  }
  if (rc != 0) {
    const char* text = rc == platform::kDosPathNotFound    ? " Path not found."
                       : rc == platform::kDosTooManyFiles  ? " Too many files open."
                       : rc == platform::kDosAccessDenied  ? " File access denied."
                       : rc == platform::kDosInvalidHandle ? " Invalid drive specified."
                                                           : " not found.";
    SetWindowError(rc, shown + text);
    return;
  }
  std::string data;
  std::int64_t fileSize = 0;
  std::size_t got = 0;
  std::uint8_t head[kSqzHeader4Size] = {};
  if (platform::MaxAvail() < kSqzHeader4Size) {
    SetWindowError(base::kErrNoMemory, "Insufficient Memory  to load SQZ file from " + shown);
  } else if (platform::FileSize(handle, fileSize) != 0 || platform::FileRead(handle, head, sizeof head, got) != 0 ||
             got < 2 || (head[1] == 4 && got < kSqzHeader4Size)) {
    // A type-3 window may be shorter than a type-4 header: only what the
    // type needs must be there.
    SetWindowError(0, "ERROR reading SQZ file data from " + shown);
  } else if (head[0] != 'S' || (head[1] != 3 && head[1] != 4)) {
    SetWindowError(0, "Invalid PLENKO SQZ Format  found in " + shown);
  } else if (fileSize > static_cast<std::int64_t>(kMaxSqzSize)) {
    SetWindowError(base::kErrDataInvalid, "Invalid PLENKO SQZ Format  found in " + shown);
  } else {
    std::size_t size = static_cast<std::size_t>(fileSize);
    // Without a hook a type-4 file is read only up to the end of its cells: offset 100 and length
    // 900 load 1000 bytes. If the header claims more than the file holds, the minimum keeps the
    // file's size and ReadHeader then refuses the image.
    if (head[1] == 4 && !GetRecordHook) size = std::min<std::size_t>(size, std::size_t{base::GetLe16(head + 2)} + base::GetLe16(head + 4));
    if (LoadSqzData(handle, shown, 0, static_cast<std::uint16_t>(size), data))
      ShowSqz(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  }
  // Every branch after a successful open ends here, so the handle is closed on errors as well.
  platform::FileClose(handle);
}

}  // namespace screen

#include "engine/dbf_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/national.h"
#include "base/str_utils.h"
#include "engine/memo_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace engine {
namespace {

// The layout of a table file.
//
// dBASE III (version byte 03h; 83h or 8Bh when the table has a memo file):
//   0        version
//   1-3      date of the last update: year - 1900, month, day
//   4-7      record count
//   8-9      header length: 32 + 32 per field + 1 (the 0Dh end of the fields)
//   10-11    record length, the deletion byte included
//   12-31    not used here
//   32-...   one 32-byte descriptor per field: name 0-10 (zero-filled),
//            type 11, width 16, decimals 17; then 0Dh
// dBASE II (version byte 02h):
//   1-2      record count
//   3-5      date of the last update: month, day, year - 1900
//   6-7      record length
//   8-...    one 16-byte descriptor per field: name 0-10, type 11, width 12,
//            decimals 15; then 0Dh; the header is always 521 bytes
// The records follow the header, each starting with its deletion byte (blank,
// or * when deleted), and the file ends with one 1Ah.
constexpr std::size_t kHeaderBlock = 4130;  // 32 + 128 x 32 + 2
constexpr std::uint16_t kDbaseTwoHeaderLen = 521;
constexpr std::size_t kFixedLen = 32, kDbaseTwoFixedLen = 8;
constexpr std::size_t kDescriptorLen = 32, kDbaseTwoDescriptorLen = 16;
constexpr std::size_t kFieldNameLen = 10;
constexpr std::uint8_t kFieldsEnd = 0x0D;
constexpr std::uint8_t kEofMark = 0x1A;

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s.substr(0, 2);
}

bool ValidType(char t) {
  return t == 'C' || t == 'D' || t == 'F' || t == 'L' || t == 'M' || t == 'N';
}

// The widths a field of each type may have: a character field 1 to 254, a
// logical field 1, a memo field 10, a date or number field at least 1.
bool ValidWidth(const FieldDescriptor& f) {
  switch (f.Type) {
    case 'C': return f.Len >= 1 && f.Len <= 254;
    case 'L': return f.Len == 1;
    case 'M': return f.Len == 10;
    default: return f.Len >= 1;
  }
}

bool DeletionByte(std::uint8_t b) { return b == ' ' || b == '*'; }

// Closes the half-opened file and raises the error.
void RefuseOpen(WorkArea& a, int code, const std::string& msg) {
  platform::FileClose(a.File);
  a.File = -1;
  a.State = kAreaClosed;
  a.RecBuf.clear();
  a.Fields.clear();
  a.FieldCount = 0;
  if (code == base::kErrCorrupted) SetDamagedTableError(msg);
  else SetDbfError(code, msg);
}

void Damaged(WorkArea& a, const std::string& what) {
  RefuseOpen(a, base::kErrCorrupted, a.Path + " is a damaged table: " + what + ". [OpenDbf]");
}

// The end mark belongs where the record after the last one would start: with a 97-byte header and
// ten records of 21 bytes, at byte 307.
int WriteEofMark(WorkArea& a) {
  return platform::FileWriteAt(a.File, RecordPos(a, static_cast<std::int64_t>(a.Count) + 1), &kEofMark, 1);
}

std::uint8_t spinnerCounter = 0;

}  // namespace

DbfHeader DecodeDbfHeader(const std::uint8_t* in) {
  DbfHeader h;
  h.Version = in[0];
  if (h.Version == 0x02) {
    h.Count = base::GetLe16(in + 1);
    h.Month = in[3];
    h.Day = in[4];
    h.Year = in[5];
    h.RecLen = base::GetLe16(in + 6);
    h.HeaderLen = kDbaseTwoHeaderLen;
  } else {
    h.Year = in[1];
    h.Month = in[2];
    h.Day = in[3];
    // Read as a signed number, so a damaged count can come out negative; OpenDbf refuses that.
    h.Count = base::GetLeInt32(in + 4);
    h.HeaderLen = base::GetLe16(in + 8);
    h.RecLen = base::GetLe16(in + 10);
  }
  return h;
}

// Writes only the bytes it has values for, so the rest of the caller's header stays as it was;
// UpdateDbfHeader relies on that.
void EncodeDbfHeader(const DbfHeader& h, std::uint8_t* out) {
  out[0] = h.Version;
  if (h.Version == 0x02) {
    base::PutLe16(out + 1, static_cast<std::uint16_t>(h.Count));
    out[3] = h.Month;
    out[4] = h.Day;
    out[5] = h.Year;
    base::PutLe16(out + 6, h.RecLen);
  } else {
    out[1] = h.Year;
    out[2] = h.Month;
    out[3] = h.Day;
    base::PutLeInt32(out + 4, h.Count);
    base::PutLe16(out + 8, h.HeaderLen);
    base::PutLe16(out + 10, h.RecLen);
  }
}

FieldDescriptor DecodeFieldDescriptor(const std::uint8_t* in, bool dbaseTwo) {
  FieldDescriptor f;
  std::size_t n = 0;
  while (n < kFieldNameLen && in[n] != 0) ++n;
  f.Name.assign(reinterpret_cast<const char*>(in), n);
  f.Type = static_cast<char>(in[11]);
  f.Len = dbaseTwo ? in[12] : in[16];
  f.Dec = dbaseTwo ? in[15] : in[17];
  return f;
}

// out must have room for 32 bytes, and the layout is that of dBASE III alone. Clearing it first
// gives the zeros behind a short name.
void EncodeFieldDescriptor(const FieldDescriptor& f, std::uint8_t* out) {
  std::memset(out, 0, kDescriptorLen);
  std::memcpy(out, f.Name.data(), std::min(f.Name.size(), kFieldNameLen));
  out[11] = static_cast<std::uint8_t>(f.Type);
  out[16] = f.Len;
  out[17] = f.Dec;
}

// Records count from 1. With a 97-byte header and 21-byte records, record 3 starts at 97 + 2 x 21
// = 139. The sum is done in 64 bits because count times length can pass 32. n may be Count + 1,
// the place for an append or for the end mark.
std::int64_t RecordPos(const WorkArea& a, std::int64_t n) {
  return static_cast<std::int64_t>(a.HeaderLen) + (n - 1) * static_cast<std::int64_t>(a.RecLen);
}

void SpinnerStep() {
  if (!SpinnerOn) return;
  static const std::uint8_t kChars[4] = {0x10, 0x1F, 0x11, 0x1E};
  spinnerCounter = static_cast<std::uint8_t>((spinnerCounter + 1) & 3);
  // The cell is read first so that only its character changes and its colours stay.
  platform::Cell c = platform::GetCell(platform::kScreenCols, 1);
  platform::PutCell(platform::kScreenCols, 1, platform::MakeCell(kChars[spinnerCounter], platform::CellAttr(c)));
}

void FlushFile(int handle) {
  if (!FlushOn) return;
  int rc = platform::FileCommit(handle);
  if (rc != 0) SetDbfError(rc, "Unable to flush file [FlushFile]");
}

// On success the area stands on record 1, or on 0 when the table is empty, but RecBuf holds only
// blanks until GetDbfRecord is called. On failure File is -1. The checks build on each other: the
// lock, the header, the fields, the lengths, and at the end the first and last record.
void OpenDbf(WorkArea& a) {
  a.Path = platform::ResolvePath(base::DefaultExt(a.Path, "DBF"));
  a.OpenMode = FileOpenMode;
  a.File = -1;
  int rc = platform::FileOpen(a.Path, a.OpenMode, a.File);
  if (rc != 0) {
    a.File = -1;
    SetDbfError(rc, "Failure to open " + a.Path + " [OpenDbf]");
    return;
  }
  // One program at a time writes a table; readers are not held up.
  if (a.OpenMode != platform::OpenMode::Read && platform::FileLockExclusive(a.File) == base::kErrSharingViolation)
    return RefuseOpen(a, base::kErrSharingViolation,
                      "Failure to open " + a.Path + ": another program is writing to it. [OpenDbf]");
  std::vector<std::uint8_t> block(kHeaderBlock, 0);
  std::size_t got = 0;
  rc = platform::FileRead(a.File, block.data(), block.size(), got);
  std::int64_t fileSize = 0;
  if (rc == 0) rc = platform::FileSize(a.File, fileSize);
  if (rc != 0) {
    RefuseOpen(a, rc, "Error reading " + a.Path);
    return;
  }
  const std::string notDbase = a.Path + " is not a dBASE database.";
  std::uint8_t version = got > 0 ? block[0] : 0;
  // Set by the version, so that one loop below can walk both descriptor layouts.
  std::size_t descStart, descStep, limit;
  // The block is read whole and zero-filled, so its first bytes decode even
  // from a short file; a short header is refused before they are used.
  const DbfHeader h = DecodeDbfHeader(block.data());
  if (version == 0x02) {
    a.DbaseTwo = true;
    a.HasMemo = false;
    a.HeaderLen = h.HeaderLen;
    if (got < a.HeaderLen) return RefuseOpen(a, base::kErrNotDbase, notDbase);
    a.LastUpdate = TwoDigits(h.Month) + "/" + TwoDigits(h.Day) + "/" + TwoDigits(h.Year);
    a.Count = h.Count;
    a.RecLen = h.RecLen;
    descStart = kDbaseTwoFixedLen;
    descStep = kDbaseTwoDescriptorLen;
    limit = a.HeaderLen;
  } else if (version == 0x03 || version == 0x83 || version == 0x8B) {
    a.DbaseTwo = false;
    a.HasMemo = version != 0x03;
    if (got < kFixedLen) return RefuseOpen(a, base::kErrNotDbase, notDbase);
    a.LastUpdate = TwoDigits(h.Month) + "/" + TwoDigits(h.Day) + "/" + TwoDigits(h.Year);
    a.Count = h.Count;
    a.HeaderLen = h.HeaderLen;
    if (got < a.HeaderLen) return RefuseOpen(a, base::kErrNotDbase, notDbase);
    a.RecLen = h.RecLen;
    descStart = kFixedLen;
    descStep = kDescriptorLen;
    limit = std::min<std::size_t>(got, a.HeaderLen);
  } else {
    return RefuseOpen(a, base::kErrNotDbase, notDbase);
  }
  if (platform::MaxAvail() <= a.RecLen) return RefuseOpen(a, base::kErrNoMemory, "Not enough memory to open " + a.Path);
  a.RecBuf.assign(a.RecLen, ' ');
  a.State = kAreaClean;
  // Kept for UpdateDbfHeader, which changes the date and the count in these bytes and writes them
  // back.
  std::memcpy(a.Header, block.data(), kFixedLen);

  a.Fields.clear();
  std::size_t pos = descStart;
  // Byte 0 of a record is the deletion byte, so the first field starts at 1.
  std::uint32_t offset = 1;
  bool terminated = false;
  while (pos < limit) {
    if (block[pos] == kFieldsEnd) {
      terminated = true;
      break;
    }
    // A descriptor cut off by the end of the header is not decoded; terminated stays false and the
    // file is refused below.
    if (pos + descStep > limit) break;
    FieldDescriptor f = DecodeFieldDescriptor(block.data() + pos, a.DbaseTwo);
    f.Offset = static_cast<std::uint16_t>(offset);
    if (!ValidType(f.Type)) {
      return RefuseOpen(
          a, base::kErrBadFieldType,
          "Field: " + f.Name + " [" + std::string(1, f.Type) + "] in " + a.Path + " is not a valid field type.");
    }
    if (!ValidWidth(f)) {
      return Damaged(a, "field " + f.Name + " [" + std::string(1, f.Type) + "] has the width " +
                            std::to_string(f.Len));
    }
    offset += f.Len;
    a.Fields.push_back(f);
    pos += descStep;
  }
  if (!terminated) return Damaged(a, "the field list has no end mark inside the header");
  if (a.Fields.empty()) return Damaged(a, "no fields");
  // By now offset is 1 plus the widths: fields of 12 and 8 give 21, and the header must say the
  // same. A zero length has to be turned away here, before the recount divides by it.
  if (a.RecLen == 0 || offset != a.RecLen) return Damaged(a, "the record length does not match the fields");
  if (platform::MaxAvail() <= a.Fields.size() * 16)
    return RefuseOpen(a, base::kErrNoMemory, "Not enough memory to open " + a.Path);
  a.FieldCount = static_cast<std::uint8_t>(a.Fields.size());
  if (RecountOnOpen) {
    // The division drops the end mark: 308 bytes less a 97-byte header leave 211, and 211 / 21
    // gives 10. The mark cannot pass for a record, since a record has at least two bytes once the
    // checks above are met.
    std::int64_t n = (fileSize - a.HeaderLen) / a.RecLen;
    a.Count = static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
  }
  if (a.Count < 0) return Damaged(a, "negative record count");
  // A file that stops right after its last record passes, so the end mark is not required.
  if (static_cast<std::int64_t>(a.HeaderLen) + static_cast<std::int64_t>(a.Count) * a.RecLen > fileSize)
    return Damaged(a, "the record count runs past the end of the file");
  // Every record starts with its deletion byte: a header length that is off
  // would have every record read shifted.
  for (std::int32_t n : {std::int32_t{1}, a.Count}) {
    if (a.Count == 0) break;
    std::uint8_t b = 0;
    std::size_t one = 0;
    rc = platform::FileSeek(a.File, RecordPos(a, n));
    if (rc == 0) rc = platform::FileRead(a.File, &b, 1, one);
    if (rc != 0) return RefuseOpen(a, rc, "Error reading " + a.Path);
    if (one != 1 || !DeletionByte(b))
      return Damaged(a, "record " + std::to_string(n) + " does not start with a deletion mark");
  }
  if (a.Count > 0) {
    a.RecNo = 1;
    a.Eof = a.Bof = false;
  } else {
    a.RecNo = 0;
    a.Eof = a.Bof = true;
  }
}

void GetDbfRecord(WorkArea& a, std::int32_t n, bool readAhead) {
  if (n < 1 || n > a.Count) {
    // The number's text is cut to six characters, as the message always had it.
    SetDbfError(base::kErrBeyondRange,
                "Invalid record number = " + std::to_string(n).substr(0, 6) + " (" + a.Path + ")  [GetDbfRecord]");
    return;
  }
  SpinnerStep();
  base::CallSlot(base::ProgressHook);
  a.Eof = false;
  a.Bof = false;
  auto where = [&a] { return "File:  " + a.Path + "  [GetDbfRecord]"; };
  static std::vector<std::uint8_t> scratch;
  scratch.resize(a.RecLen);
  std::size_t got = 0;
  int rc = readAhead ? platform::FileReadAhead(a.File, RecordPos(a, n), scratch.data(), a.RecLen, got)
                     : platform::FileReadAt(a.File, RecordPos(a, n), scratch.data(), a.RecLen, got);
  if (rc == 0 && got < a.RecLen) rc = base::kErrUnexpectedEof;
  if (rc != 0) {
    if (rc == platform::kDosInvalidHandle || rc == platform::kDosNegativeSeek)
      a.Eof = true;  // the file could not be positioned
    SetDbfError(rc, where());
    return;
  }
  if (!DeletionByte(scratch[0])) {
    SetDamagedTableError(a.Path + " is a damaged table: record " + std::to_string(n) +
                                         " does not start with a deletion mark. [GetDbfRecord]");
    return;
  }
  std::memcpy(a.RecBuf.data(), scratch.data(), a.RecLen);
  a.RecNo = n;
}

// Writes RecBuf as record n. An n past the end appends directly after the last record, so no gap
// arises: with 10 records, n = 15 becomes 11. False means that the record write failed, and Count,
// RecNo and State are then unchanged.
bool PutDbfRecord(WorkArea& a, std::int32_t n) {
  bool append = n > a.Count;
  if (append) n = a.Count + 1;
  SpinnerStep();
  int rc;
  if (append) {
    // The end mark goes with the record, so the file is whole after every
    // append; the next append writes over it.
    static std::vector<std::uint8_t> out;
    out.assign(a.RecBuf.begin(), a.RecBuf.end());
    out.push_back(kEofMark);
    rc = platform::FileWriteAt(a.File, RecordPos(a, n), out.data(), out.size());
  } else {
    rc = platform::FileWriteAt(a.File, RecordPos(a, n), a.RecBuf.data(), a.RecLen);
  }
  if (rc != 0) {
    SetDbfError(rc, "File:  " + a.Path + " [Replace/Append/PutDbfRecord]");
    return false;
  }
  if (append) {
    a.Count = n;
    a.RecNo = n;
    a.State = kAreaAppended;
    // The count goes into the header at once: a killed program loses no record.
    UpdateDbfHeader(a);
    if (base::ErrorCode == 0 && FlushOn) CommitDbfHeader(a);
  } else {
    // An area with appended records keeps that state: marked as rewritten, it would be closed
    // without the end mark being written.
    if (a.State != kAreaAppended) a.State = kAreaRewritten;
    FlushFile(a.File);
  }
  return true;
}

bool AppendDbfRecord(WorkArea& a) { return PutDbfRecord(a, a.Count + 1); }

void UpdateDbfHeader(WorkArea& a) {
  platform::DateTime now = platform::Now();
  // One byte holds the years since 1900: 2024 becomes 124, and years before 1900 or after 2155 are
  // held at 0 or 255.
  auto year = static_cast<std::uint8_t>(std::clamp(now.year - 1900, 0, 255));
  DbfHeader h = DecodeDbfHeader(a.Header);
  h.Year = year;
  h.Month = static_cast<std::uint8_t>(now.month);
  h.Day = static_cast<std::uint8_t>(now.day);
  h.Count = a.Count;
  EncodeDbfHeader(h, a.Header);
  a.LastUpdate = TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(year);
  // The first eight bytes cover the date and the count in both versions.
  int rc = platform::FileWriteAt(a.File, 0, a.Header, 8);
  if (rc != 0) SetDbfError(rc, std::string(base::ErrorMsg));
}

void CommitDbfHeader(WorkArea& a) {
  // Cleared first because the steps below read it to learn whether UpdateDbfHeader failed; an old
  // error would make them skip the end mark and the flush.
  base::ErrorCode = 0;
  if (a.State == kAreaRewritten || a.State == kAreaAppended) UpdateDbfHeader(a);
  if (a.State == kAreaAppended && base::ErrorCode == 0) {
    int rc = WriteEofMark(a);
    if (rc != 0) SetDbfError(rc, "File:  " + a.Path + " [CommitDbfHeader]");
  }
  a.State = kAreaClean;
  if (base::ErrorCode == 0) FlushFile(a.File);
}

void CloseDbf(WorkArea& a) {
  base::ErrorCode = 0;
  // A second close, or one after a refused open, ends here.
  if (a.File < 0) return;
  int rc = 0;
  if (a.State == kAreaRewritten || a.State == kAreaAppended) {
    // Raised below with the close's message, after the file is closed.
    bool shown = base::ShowErrors;
    base::ShowErrors = false;
    UpdateDbfHeader(a);
    base::ShowErrors = shown;
    rc = base::ErrorCode;
    if (rc == 0 && a.State == kAreaAppended) rc = WriteEofMark(a);
  }
  // The file is closed even after a failed write, and the first error is the one reported.
  int closeRc = platform::FileClose(a.File);
  if (rc == 0) rc = closeRc;
  a.File = -1;
  a.State = kAreaClosed;
  a.RecBuf.clear();
  a.RecBuf.shrink_to_fit();
  a.Fields.clear();
  a.FieldCount = 0;
  if (rc != 0) SetDbfError(rc, "File:  " + a.Path + " [CloseDbf(" + a.Path + ")]");
}

namespace {

// A new, empty memo file beside the table at path; it takes the letter case of
// the table's extension.
void CreateMemoFileFor(const std::string& path) {
  const std::string memoName = platform::ResolvePath(base::ForceExtInCase(path, "DBT"));
  int h = -1;
  int rc = platform::FileCreate(memoName, h);
  if (rc != 0) {
    SetDbfError(rc, "Cannot create memo file " + memoName + " [CreateDbf]");
    return;
  }
  std::uint8_t memoBlock[kNewMemoFileSize];
  NewMemoFileImage(memoBlock);
  rc = platform::FileWrite(h, memoBlock, sizeof memoBlock);
  int closeRc = platform::FileClose(h);
  if (rc == 0) rc = closeRc;
  if (rc != 0) SetDbfError(rc, memoName + " [CreateDbf]");
}

}  // namespace

void CreateDbf(WorkArea& a, const std::string& name, std::uint8_t count, std::vector<FieldDescriptor>& fields,
               std::uint8_t codePage) {
  base::ErrorCode = 0;
  if (count == 0 || count > 128 || count > fields.size()) {
    SetDbfError(base::kErrInvalidParameter, "Invalid number of fields for " + name + " [CreateDbf]");
    return;
  }
  std::vector<std::uint8_t> block(kHeaderBlock, 0);
  std::uint16_t headerLen = static_cast<std::uint16_t>(kFixedLen + kDescriptorLen * count);
  block[headerLen] = kFieldsEnd;
  headerLen = static_cast<std::uint16_t>(headerLen + 1);
  std::uint32_t recLen = 1;
  bool memo = false;
  std::string path = base::DefaultExt(name, "DBF");
  for (std::size_t i = 0; i < count; ++i) {
    FieldDescriptor& f = fields[i];
    f.Name = base::UpperAscii(f.Name);
    if (f.Name.size() > kFieldNameLen) f.Name.resize(kFieldNameLen);
    f.Type = base::UpperAsciiChar(f.Type);
    if (!ValidType(f.Type)) {
      SetDbfError(base::kErrBadFieldType,
                  "Field: " + f.Name + " [" + std::string(1, f.Type) + "] in " + path + " is not a valid field type.");
      return;
    }
    if (f.Type == 'L') f.Len = 1;
    if (f.Type == 'M') f.Len = 10;
    if (f.Type == 'D') f.Len = 8;
    if (f.Type != 'N' && f.Type != 'F') f.Dec = 0;
    EncodeFieldDescriptor(f, block.data() + kFixedLen + kDescriptorLen * i);
    f.Offset = static_cast<std::uint16_t>(recLen);
    recLen += f.Len;
    if (f.Type == 'M') memo = true;
  }
  DbfHeader head;
  head.Version = memo ? 0x83 : 0x03;
  head.HeaderLen = headerLen;
  head.RecLen = static_cast<std::uint16_t>(recLen);
  EncodeDbfHeader(head, block.data());
  block[kCodePageByte] = codePage;

  a = WorkArea();
  a.Path = platform::ResolvePath(path);
  // A table another program is writing is not replaced under it.
  int rc = platform::FileOpen(a.Path, platform::OpenMode::ReadWrite, a.File);
  if (rc == 0) {
    rc = platform::FileLockExclusive(a.File);
    if (rc == base::kErrSharingViolation) {
      platform::FileClose(a.File);
      a.File = -1;
      SetDbfError(base::kErrSharingViolation,
                  "Error writing " + name + ": another program is writing to it. [CreateDbf]");
      return;
    }
    if (rc == 0) rc = platform::FileTruncate(a.File, 0);
  } else if (rc == base::kErrFileNotFound) {
    rc = platform::FileCreate(a.Path, a.File);
  }
  if (rc == 0) rc = platform::FileWrite(a.File, block.data(), headerLen);
  if (rc != 0) {
    if (a.File >= 0) platform::FileClose(a.File);
    a.File = -1;
    SetDbfError(rc, "Error writing " + name + ". [CreateDbf]");
    return;
  }
  a.HeaderLen = headerLen;
  a.RecLen = static_cast<std::uint16_t>(recLen);
  a.HasMemo = memo;
  a.State = kAreaAppended;
  a.Count = 0;
  std::memcpy(a.Header, block.data(), kFixedLen);
  if (platform::MaxAvail() <= recLen + count * 16u) {
    platform::FileClose(a.File);
    a.File = -1;
    SetDbfError(base::kErrNoMemory, "Not enough memory to create " + name + " [CreateDbf]");
    return;
  }
  a.RecBuf.assign(recLen, ' ');
  a.Fields.assign(fields.begin(), fields.begin() + count);
  a.FieldCount = count;
  // The memo file is made while the table's lock is held: a program that is
  // writing the table is never given an emptied memo file under it.
  base::FirstError first;
  if (memo) {
    CreateMemoFileFor(a.Path);
    first.Note();
  }
  CloseDbf(a);
  first.PutBack();
}

}  // namespace engine

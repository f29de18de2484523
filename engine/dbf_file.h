// The .DBF file: opening and parsing the header into a work area, creating an
// empty table, reading and writing one record by number, header updates, the
// end-of-file mark, closing, committing to disk and the busy spinner. These
// routines act on the area passed, not on the current one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/work_area.h"

namespace engine {

// The fixed part of a table's header. dBASE III files (version 03h, 83h or 8Bh
// with a memo file) keep it in bytes 0 to 11; dBASE II files (version 02h)
// keep the count, date and record length in bytes 1 to 7 and always have a
// header of 521 bytes.
struct DbfHeader {
  std::uint8_t Version = 0x03;
  std::uint8_t Year = 0;  // years since 1900
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::int32_t Count = 0;       // 16 bits in a dBASE II file
  std::uint16_t HeaderLen = 0;  // not stored in a dBASE II file
  std::uint16_t RecLen = 0;
};

// The header byte that names the table's code page (the language driver).
constexpr std::size_t kCodePageByte = 29;

// Reads and writes the fixed part of a header image; bytes not named in
// DbfHeader are left as they are.
DbfHeader DecodeDbfHeader(const std::uint8_t* in);
void EncodeDbfHeader(const DbfHeader& h, std::uint8_t* out);
// Reads one field descriptor (32 bytes, or 16 in a dBASE II file); Offset is
// left 0. Writes one of 32 bytes for a dBASE III file.
FieldDescriptor DecodeFieldDescriptor(const std::uint8_t* in, bool dbaseTwo);
void EncodeFieldDescriptor(const FieldDescriptor& f, std::uint8_t* out);

// The byte offset of record n in the table's file (n = Count + 1: where the
// end mark goes).
std::int64_t RecordPos(const WorkArea& area, std::int64_t n);

// Opens area.Path (default extension DBF) and fills area from its header.
void OpenDbf(WorkArea& area);
// Creates the empty table name with fields (names and types upper-cased, L, M
// and D widths and decimals fixed in the caller's elements), and its .DBT when
// a field is a memo; the file is closed again. area is a scratch record.
// codePage goes into header byte kCodePageByte (0: none named).
void CreateDbf(WorkArea& area, const std::string& name, std::uint8_t count,
               std::vector<FieldDescriptor>& fields, std::uint8_t codePage = 0);
// Reads record n into area.RecBuf. Records read one after another come from
// a block read ahead unless readAhead is false (each read then goes to the
// file, as Pack wants for the records it moves).
void GetDbfRecord(WorkArea& area, std::int32_t n, bool readAhead = true);
// Writes area.RecBuf as record n; n above Count appends at Count + 1 (with
// the new count in the header at once). True when the record was written.
bool PutDbfRecord(WorkArea& area, std::int32_t n);
bool AppendDbfRecord(WorkArea& area);
// Writes header bytes 0 to 7 (today's date, the record count).
void UpdateDbfHeader(WorkArea& area);
// Brings the file up to date after rewrites and appends (header, 1Ah mark).
void CommitDbfHeader(WorkArea& area);
void CloseDbf(WorkArea& area);
// Commits the file to disk while FlushOn is set.
void FlushFile(int handle);
// Advances the busy spinner in the top right cell while SpinnerOn is set.
void SpinnerStep();

}  // namespace engine

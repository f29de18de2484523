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

// Opens area.Path (default extension DBF) and fills area from its header.
void OpenDbf(WorkArea& area);
// Creates the empty table name with fields (names and types upper-cased, L, M
// and D widths and decimals fixed in the caller's elements), and its .DBT when
// a field is a memo; the file is closed again. area is a scratch record.
void CreateDbf(WorkArea& area, const std::string& name, std::uint8_t count,
               std::vector<FieldDescriptor>& fields);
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

// Changing a table: rewriting the current record, appending, marking deleted
// and packing out the deleted records.
#pragma once
#include <cstdint>

#include "engine/work_area.h"

namespace engine {

void Replace();
void Append();
void DeleteRec();
// Writes byte 0 of area.RecBuf as the deletion byte of record n.
void WriteDeleteFlag(WorkArea& area, std::int32_t n);
// Marks record n of area deleted (or live again) without moving to it: only
// its deletion byte is written; when n is the current record its images
// follow. Nothing happens when the byte already says so.
void SetDeletionMark(WorkArea& area, std::int32_t n, bool deleted);
void Pack();

}  // namespace engine

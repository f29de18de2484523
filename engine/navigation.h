// Moving through the current area's table: in record order, or in key order
// through the index slots when a controlling index is open; deleted and
// filtered records passed over; the relation run after every move.
#pragma once
#include <cstdint>

#include "engine/work_area.h"

namespace engine {

// True when the index module is present and the current area's controlling
// index is open: moves and updates then go through the index slots.
bool AreaIndexed();
bool RecordVisible();
void GoTop();
void GoBottom();
void SKIP(std::int32_t n);
void GO(std::int32_t n);
bool dEOF();
bool dBOF();
std::int32_t RecCount();
std::int32_t RecNo();
void Set_Filter_To(FilterProc filter);
void Set_Relation_To(base::RelationProc proc);
// Runs the current area's relation and checks that it left this area's record.
void ApplyRelation();

}  // namespace engine

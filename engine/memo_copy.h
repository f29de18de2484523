// Copying a memo into another table's memo file, and writing a string as a
// memo.
#pragma once
#include <cstdint>
#include <string>

#include "engine/work_area.h"

namespace engine {

// Copies the memo at block of the source area's memo file to the end of the
// current area's memo file; the copy's block, or 0 (no memo, or a block that
// lies past the source file's end: nothing copied).
std::int32_t CopyMemo(WorkArea& sourceArea, std::int32_t& block);
// A run of CopyMemo calls whose copies are gathered and written in large
// pieces (the files end up with the same bytes as copied one by one):
// StartMemoCopy begins it, FlushMemoCopy writes what is gathered so far and,
// with last, ends the run. A record that names a copy is written only after
// the flush that wrote it.
void StartMemoCopy();
void FlushMemoCopy(bool last);

// True when the memo at block of area's memo file can be read whole: block 0
// (no memo), or a block inside the file from which an end mark comes before
// the file's end. False for a block at or past the end, a note cut off by the
// end, an area without memo file and a failed read.
bool MemoReadsWhole(WorkArea& area, std::int32_t block);

// Writes s as a memo of one line (no line end) at the end of the current
// area's memo file; its block, or 0 when s is blank.
std::int32_t WriteMemoString(const std::string& s);

}  // namespace engine

// The move of fully depreciated assets into the history table: every live
// asset whose book value is zero or less, in key order, is appended to the
// history table (and its index) with a copy of its note in the history
// table's memo file, and then marked deleted in the asset table; the asset
// table is packed at the end.
//
// The assets move in batches. Before a batch changes anything, the work file
// of move_journal.h names its assets by record number, with the history
// table's record count before the batch; the batch's files are on disk before
// the next batch's work file replaces it, and the work file is removed once
// the pass has ended. A run cut short (a kill, a full disk, a power loss)
// leaves it behind, and the next run first finishes that batch from it: the
// history table's records after the count are the batch's copies, in its
// order, so every asset with a copy there is marked deleted and every other
// one is live again for the pass. Nothing searches the history table, so two
// identical assets, or an asset equal to a record retired in an earlier year,
// each get their own copy; every asset ends exactly once, with its note, in
// one table or the other.
//
// An asset's note must read whole (an end mark before the memo file's end)
// before the asset is moved: otherwise a box names the memo file and the
// program ends with nothing of that asset moved.
#pragma once
#include <cstddef>

namespace programs {

// The most assets one batch moves.
extern std::size_t MoveBatchSize;

// Finishes the batch a run cut short left, then moves every due asset from
// the first live one in key order, then removes the work file.
void RetireAssets();

}  // namespace programs

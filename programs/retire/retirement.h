// The move of fully depreciated assets into the history table: every live
// asset whose book value is zero or less, in key order, is appended to the
// history table (and its index) with a copy of its note in the history
// table's memo file, and only then marked deleted in the asset table; the
// asset table is packed at the end.
//
// A run that was cut short never moves an asset twice and never loses one:
// the pass starts on the first live asset, so assets left marked deleted are
// passed over; and an asset whose copy already stands in the history table
// (the run ended between the append and the mark) is only marked.
#pragma once

namespace programs {

// The current asset (area 1): moved when its book value is at most 0.
void MoveToHistory();
// The history table (area 2) already holds a live record equal to the
// current asset in every field but the note's block number.
bool AlreadyInHistory();
// The pass over the asset table from its first live record in key order.
void RetireAssets();

}  // namespace programs

// The retirement's work file: the asset records of the batch being moved to
// the history table, and the history table's record count before the batch's
// first append. It lies beside the asset table, named for it with extension
// RET ("ASSETS.RET"), is written before the batch's first change and removed
// once the pass has ended, before the pack. A run cut short leaves it behind
// for the next run, which finishes or undoes the moves it names.
//
// It is replaced whole: the new text goes into a work file beside it, which
// is flushed and renamed over it, so it always holds one whole batch. Its
// text, lines ended by CR LF:
//   retire-to-history moves
//   history <count before the batch>
//   <asset record number> <the asset's index key, in hex>   (one per move)
//   end <number of moves>
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace programs {

struct MoveEntry {
  std::int32_t Record = 0;  // record number in the asset table
  std::string Key;          // AssetKeyOf of the asset when the batch began
};

struct MoveBatch {
  std::int32_t HistoryCount = 0;  // history records before the batch
  std::vector<MoveEntry> Moves;
};

// The work file of the asset table tablePath (its full path).
std::string MoveJournalName(const std::string& tablePath);

// Reads the work file name into batch: 0; 2 when there is none; 222 when it
// does not hold a whole batch; another code when it cannot be read.
int ReadMoveJournal(const std::string& name, MoveBatch& batch);
// Writes batch as the work file name (a new file, flushed, renamed over it):
// 0 or the code of the step that failed (the old file then stays).
int WriteMoveJournal(const std::string& name, const MoveBatch& batch);
// Removes the work file: 0, or the code (none there is 0).
int RemoveMoveJournal(const std::string& name);

}  // namespace programs

#include "programs/retire/retirement.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/scope_restore.h"
#include "base/str_utils.h"
#include "engine/dbf_file.h"
#include "engine/index_build.h"
#include "engine/memo_copy.h"
#include "engine/memo_file.h"
#include "engine/navigation.h"
#include "engine/record_image.h"
#include "engine/record_update.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "programs/common/company_startup.h"
#include "programs/retire/move_journal.h"

namespace programs {

std::size_t MoveBatchSize = 4096;

namespace {

engine::WorkArea& AssetArea() { return *engine::Areas[1]; }
engine::WorkArea& HistoryArea() { return *engine::Areas[2]; }

std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The work file's batch does not fit the tables: nothing is guessed.
[[noreturn]] void JournalRefused(const std::string& journal, const char* why) {
  EscBoxAndEnd(FileNameOf(journal) + " " + why + ";Please restore from backup...Press Esc");
}

void StopOnFileError(int rc, const std::string& what) {
  if (rc == 0) return;
  base::ShowErrors = true;
  base::SetBaseError(rc, what);
}

// The batch's changes on disk before anything names a later state.
void CommitTables() {
  StopOnFileError(platform::FileCommit(HistoryArea().File), "Unable to flush file " + HistoryArea().Path);
  if (HistoryArea().Memo != nullptr)
    StopOnFileError(platform::FileCommit(HistoryArea().Memo->Handle),
                    "Unable to flush file " + HistoryArea().Memo->Name);
  StopOnFileError(platform::FileCommit(AssetArea().File), "Unable to flush file " + AssetArea().Path);
}

// Record n of the area's table into its image, without moving its index.
// The progress bar counts the pass's own steps only.
void ReadRecord(std::uint8_t area, std::int32_t n) {
  base::Restore<void (*)()> uncounted(base::ProgressHook, nullptr);
  engine::Select(area);
  engine::GetDbfRecord(*engine::Areas[area], n);
  if (base::ErrorCode == 0) engine::UnpackRecord();
  StopOnError();
}

// The batch a run cut short left behind: an asset whose copy stands in the
// history table is marked deleted, every other one of the batch is live.
void FinishCutShortBatch(const std::string& journal) {
  MoveBatch batch;
  int rc = ReadMoveJournal(journal, batch);
  if (rc == platform::kDosFileNotFound) return;
  if (rc != 0) JournalRefused(journal, "cannot be read.");
  const std::int32_t count = HistoryArea().Count;
  const std::int32_t moves = static_cast<std::int32_t>(batch.Moves.size());
  if (count < batch.HistoryCount || count - batch.HistoryCount > moves)
    JournalRefused(journal, "does not match the history table.");
  const std::int32_t copied = count - batch.HistoryCount;
  for (std::int32_t i = 0; i < copied; ++i) {
    ReadRecord(2, batch.HistoryCount + 1 + i);
    if (AssetKeyOf(History) != batch.Moves[static_cast<std::size_t>(i)].Key)
      JournalRefused(journal, "does not match the history table.");
  }
  for (const MoveEntry& e : batch.Moves) {
    if (e.Record > AssetArea().Count) JournalRefused(journal, "does not match the asset table.");
    ReadRecord(1, e.Record);
    if (AssetKeyOf(Asset) != e.Key) JournalRefused(journal, "does not match the asset table.");
  }
  for (std::int32_t i = 0; i < moves; ++i) {
    engine::SetDeletionMark(AssetArea(), batch.Moves[static_cast<std::size_t>(i)].Record, i < copied);
    StopOnError();
  }
  CommitTables();
  engine::Select(1);
}

void MoveBatchNow(const std::string& journal, MoveBatch& batch);

// The current asset is due: its note must read whole before it moves. When it
// does not, the assets before it go first, and the run ends with a box.
void CheckNote(const std::string& journal, MoveBatch& batch) {
  if (Asset.Notes == 0 || engine::MemoReadsWhole(AssetArea(), Asset.Notes)) return;
  const std::int32_t damaged = engine::RecNo();
  if (!batch.Moves.empty()) {
    MoveBatchNow(journal, batch);
    StopOnFileError(RemoveMoveJournal(journal), "Unable to erase " + journal);
    ReadRecord(1, damaged);
  }
  const std::string memo = FileNameOf(AssetArea().Memo != nullptr ? AssetArea().Memo->Name
                                                                  : engine::MemoNameFor(AssetArea().Path));
  const std::string asset = base::TrimChars('B', ' ', Asset.AssetAccount.view()) + " " + base::TrimChars('B', ' ', Asset.AssetNumber.view());
  EscBoxAndEnd("The note of asset " + asset + " in " + memo +
               ";cannot be read whole: the asset is not moved.;Please restore from backup...Press Esc");
}

// Moves the batch's assets: the work file first, then for each asset its
// note and record appended to the history table and its mark in the asset
// table, then everything on disk. The asset area ends on the batch's last
// asset, where the pass stood.
void MoveBatchNow(const std::string& journal, MoveBatch& batch) {
  static bool rebuilt = false;
  if (!rebuilt) {
    // The history index is built anew before the first append: grown by the
    // appends of earlier years it can be as deep as the table is long, and
    // every insert would walk it. The build replaces it only once the new
    // one is whole.
    engine::Select(2);
    engine::REINDEX();
    StopOnError();
    rebuilt = true;
  }
  batch.HistoryCount = HistoryArea().Count;
  StopOnFileError(WriteMoveJournal(journal, batch), "Unable to write " + journal);
  for (const MoveEntry& e : batch.Moves) {
    // Read again just before its copy is written, so that the copy's dates
    // keep the century they were read with.
    ReadRecord(1, e.Record);
    std::memcpy(static_cast<void*>(&History), &Asset, sizeof History);
    History.Deleted = false;
    engine::Select(2);
    // The history record gets the block of the copy in its own memo file,
    // never the asset table's block.
    std::int32_t block = Asset.Notes;
    History.Notes = block != 0 ? engine::CopyMemo(AssetArea(), block) : 0;
    StopOnError();
    engine::Append();
    StopOnError();
    engine::SetDeletionMark(AssetArea(), e.Record, true);
    StopOnError();
  }
  CommitTables();
  engine::Select(1);
  batch.Moves.clear();
}

}  // namespace

void RetireAssets() {
  const std::string journal = MoveJournalName(AssetArea().Path);
  FinishCutShortBatch(journal);
  engine::Select(1);
  // From the first live asset: the assets marked deleted are in the history
  // table already.
  engine::GoTop();
  StopOnError();
  MoveBatch batch;
  while (!engine::dEOF()) {
    if (static_cast<double>(Asset.BookValue) <= 0) {
      CheckNote(journal, batch);
      batch.Moves.push_back({engine::RecNo(), AssetKeyOf(Asset)});
      if (batch.Moves.size() >= MoveBatchSize) MoveBatchNow(journal, batch);
    }
    engine::SKIP(1);
    StopOnError();
  }
  if (!batch.Moves.empty()) MoveBatchNow(journal, batch);
  StopOnFileError(RemoveMoveJournal(journal), "Unable to erase " + journal);
}

}  // namespace programs

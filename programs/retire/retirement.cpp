#include "programs/retire/retirement.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/index_search.h"
#include "engine/memo_copy.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/work_area.h"
#include "programs/common/company_startup.h"

namespace programs {

namespace {

// The image with its deletion mark and note block cleared, for comparing.
AssetRecord WithoutNote(const AssetRecord& r) {
  AssetRecord copy;
  std::memcpy(static_cast<void*>(&copy), &r, sizeof copy);
  copy.Deleted = false;
  copy.Notes = 0;
  return copy;
}

}  // namespace

bool AlreadyInHistory() {
  const std::string key = AssetKeyOf(Asset);
  const AssetRecord asset = WithoutNote(Asset);
  engine::Select(2);
  engine::FIND(key);
  StopOnError();
  bool found = false;
  while (!engine::dEOF() && AssetKeyOf(History) == key) {
    const AssetRecord history = WithoutNote(History);
    if (std::memcmp(&history, &asset, sizeof asset) == 0) {
      found = true;
      break;
    }
    engine::SKIP(1);
    StopOnError();
  }
  engine::Select(1);
  return found;
}

void MoveToHistory() {
  if (static_cast<double>(Asset.BookValue) > 0) return;
  if (!AlreadyInHistory()) {
    std::memcpy(static_cast<void*>(&History), &Asset, sizeof History);
    History.Deleted = false;
    engine::Select(2);
    if (Asset.Notes != 0) {
      // The history record gets the block of the copy in its own memo file
      // (0 when there was nothing to copy), never the asset table's block.
      std::int32_t block = Asset.Notes;
      engine::WorkArea* source = engine::Areas[1];
      History.Notes = source != nullptr ? engine::CopyMemo(*source, block) : 0;
      StopOnError();
    }
    engine::Append();
    StopOnError();
    engine::Select(1);
  }
  // The copy stands in the history table: now the asset may go.
  engine::DeleteRec();
  StopOnError();
}

void RetireAssets() {
  engine::Select(1);
  // From the first live asset: one left marked deleted by a run that was
  // cut short is in the history table already.
  engine::GoTop();
  StopOnError();
  while (!engine::dEOF()) {
    MoveToHistory();
    engine::Select(1);
    if (!engine::dEOF()) engine::SKIP(1);
    StopOnError();
  }
}

}  // namespace programs

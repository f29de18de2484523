/*
 * Connects the index operations to the table engine through the base::IndexHooks slots and ties
 * their closing to program exit. Small wrappers fit the operations to the slot signatures, and
 * several of them catch IndexUnwind so that an abandoned operation ends at the slot. Index4Init
 * resets the shared state, fills the slots and puts Index4Exit at the head of the exit chain,
 * which then closes the indexes area by area.
 */
#include "engine/index_init.h"

#include <string>

#include "base/exit_chain.h"
#include "base/hooks.h"
#include "engine/index_build.h"
#include "engine/index_file.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"

namespace engine {

namespace {

void (*SavedExit)() = nullptr;

// The slots: each one an entry of the module.
void FindHook(const std::string& key) { FIND(key); }
bool IndexActiveSlot() { return OrderControl(1) != nullptr; }
void SyncIndexHook() { IndexEntryVoid([] { SyncIndexToRecord(); }); }
// Gives 0, a number that names no record, when an error abandons the step.
std::int32_t NextKeyRecHook() { return IndexEntry<std::int32_t>(0, [] { return NextKeyRec(); }); }
std::int32_t PrevKeyRecHook() { return IndexEntry<std::int32_t>(0, [] { return PrevKeyRec(); }); }
std::int32_t FindFirstRecHook() { return IndexEntry<std::int32_t>(0, [] { return FindFirstRec(); }); }
std::int32_t FindLastRecHook() { return IndexEntry<std::int32_t>(0, [] { return FindLastRec(); }); }
bool IndexEofSlot() { return IndexEof(); }
bool IndexBofSlot() { return IndexBof(); }
void AppendKeysSlot() { IndexEntryVoid([] { AppendKeys(); }); }
std::string IndexFileNameSlot(int& order) {
  IndexControl* c = OrderControl(order);
  return c ? c->Name : std::string();
}
void SaveKeysSlot() { IndexEntryVoid([] { SaveKeys(); }); }
void ReplaceKeysSlot() { IndexEntryVoid([] { ReplaceKeys(); }); }
base::KeyMakerProc KeyMakerOfSlot(int& order) {
  IndexControl* c = OrderControl(order);
  return c ? c->KeyMaker : nullptr;
}
void SetIndexBofSlot() { SetIndexBof(); }
void SetIndexEofSlot() { SetIndexEof(); }
void ReindexSlot() { REINDEX(); }
void CloseIndexesSlot() { CloseIndexes(); }
// False for a descending index and also when none is open at that position; the caller cannot tell
// the two apart.
bool IsAscendingSlot(int& order) {
  IndexControl* c = OrderControl(order);
  return c ? !c->Descending : false;
}
bool IsSoundexSlot(int& order) {
  IndexControl* c = OrderControl(order);
  return c ? c->Soundex : false;
}

}  // namespace

void Index4Init() {
  // Must run once: a second call would save Index4Exit as its own successor. The area pointers are
  // dropped below without closing anything, so no index may be open yet.
  SavedExit = base::ExitProc;
  base::ExitProc = Index4Exit;
  for (auto& ar : IndexAreas) {
    ar.Opened.fill(nullptr);
    ar.Active.fill(nullptr);
    ar.Cache.reset();
    ar.HasScratch = false;
    ar.SelectedOrder = 1;
  }
  KeyFound = false;
  ExactKeys = false;
  SoundexLength = 4;
  FlushAfterWrite = false;
  WorkOrder = 1;
  NearestMode = false;
  IndexOnlyFind = false;
  ShowIndexProgress = false;
  IndexBuildInProgress = false;

  base::IndexHooksTable& h = base::IndexHooks;
  h.FindHook = FindHook;
  h.IndexActive = IndexActiveSlot;
  h.SyncIndexHook = SyncIndexHook;
  h.NextKeyRecHook = NextKeyRecHook;
  h.PrevKeyRecHook = PrevKeyRecHook;
  h.FindFirstRecHook = FindFirstRecHook;
  h.FindLastRecHook = FindLastRecHook;
  h.IndexEof = IndexEofSlot;
  h.IndexBof = IndexBofSlot;
  h.AppendKeys = AppendKeysSlot;
  h.IndexFileName = IndexFileNameSlot;
  h.SaveKeys = SaveKeysSlot;
  h.ReplaceKeys = ReplaceKeysSlot;
  h.KeyMakerOf = KeyMakerOfSlot;
  h.SetIndexBof = SetIndexBofSlot;
  h.SetIndexEof = SetIndexEofSlot;
  // A pointer, not a copy, so a reader of the slot sees the value as it stands at that moment.
  h.KeyFound = &KeyFound;
  h.REINDEX = ReindexSlot;
  h.CloseIndexesHook = CloseIndexesSlot;
  h.IsAscending = IsAscendingSlot;
  h.IsSoundex = IsSoundexSlot;
  base::IndexUnitPresent = true;
}

void Index4Exit() {
  base::ExitProc = SavedExit;
  EraseLeftoverBuildFiles();
  Restore<std::uint8_t> area(base::CurrentArea);
  for (int a = 1; a <= kSearchedAreas; ++a) {
    // CloseIndexes works on the current area, so the area is switched for each pass; Restore puts
    // the former one back.
    base::CurrentArea = static_cast<std::uint8_t>(a);
    CloseIndexes();
  }
}

}  // namespace engine

/*
 * Moves the current work area from record to record, in key order when an index is active and by
 * record number otherwise. GoTop, GoBottom and SKIP load a record first and then ask
 * RecordVisible, since the deletion mark and the filter are judged on the loaded record; GO skips
 * that test. A completed move ends in ApplyRelation, which lets related areas follow. The moves
 * clear base::ErrorCode first and use it afterwards to notice failed reads and index calls, so a
 * failure ends the walk where it stands.
 */
#include "engine/navigation.h"

#include <array>
#include <string>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/scope_restore.h"
#include "engine/dbf_file.h"
#include "engine/record_image.h"

namespace engine {
namespace {

bool ReadAndUnpack(WorkArea& a, std::int32_t n) {
  GetDbfRecord(a, n);
  if (base::ErrorCode != 0) return false;
  UnpackRecord();
  return true;
}

// Leaves a cleared record at Count + 1, so 11 in a table of 10; without an index, SKIP(-1) from
// there reads record 10.
void GoPastEnd(WorkArea& a, bool indexed) {
  ClearRecord();
  a.RecNo = a.Count + 1;
  a.Eof = true;
  if (indexed) base::CallSlot(base::IndexHooks.SyncIndexHook);
}

// A walk in key order visits each record at most once; more steps than that
// means the index runs in a circle.
bool IndexCycle(WorkArea& a, std::int64_t& steps) {
  // Ten records allow 11 steps, one for each record and one for running off the end; the twelfth
  // is an error.
  if (++steps <= static_cast<std::int64_t>(a.Count) + 1) return false;
  SetDbfError(base::kErrCorrupted, "The index of " + a.Path + " runs in a circle.");
  return true;
}

std::string Quoted(const std::string& path) { return "Database \"" + path + "\""; }

// An index slot abandoned with an error returns record 0: the move ends
// there with the index module's error, and no record 0 is read.
bool IndexFailed(bool indexed) { return indexed && base::ErrorCode != 0; }

std::array<bool, 36> relationRunning{};

}  // namespace

bool AreaIndexed() {
  return base::IndexUnitPresent && base::IndexHooks.IndexActive != nullptr && base::IndexHooks.IndexActive();
}

bool RecordVisible() {
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr) return false;
  if (DeletedOn && !a->RecBuf.empty() && a->RecBuf[0] == '*') return false;
  if (a->Filter) return a->Filter();
  return true;
}

void GoTop() {
  if (CheckDbInUse("GoTop")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  // An empty table is no error here and leaves the flags alone, while GO and a SKIP with a nonzero
  // count report it.
  if (a.Count == 0) return;
  bool indexed = AreaIndexed();
  std::int32_t n = indexed ? base::CallSlotOr(base::IndexHooks.FindFirstRecHook, 0) : 1;
  if (IndexFailed(indexed) || !ReadAndUnpack(a, n)) return;
  std::int64_t steps = 0;
  while (!RecordVisible() && !a.Eof && base::ErrorCode == 0) {
    if (indexed) {
      if (IndexCycle(a, steps)) return;
      n = base::CallSlotOr(base::IndexHooks.NextKeyRecHook, 0);
      if (IndexFailed(indexed)) return;
      if (base::CallSlotOr(base::IndexHooks.IndexEof, false)) n = a.Count + 1;
    } else {
      ++n;
    }
    if (n <= a.Count) ReadAndUnpack(a, n);
    else GoPastEnd(a, indexed);
  }
  if (indexed) base::CallSlot(base::IndexHooks.SaveKeys);
  ApplyRelation();
}

void GoBottom() {
  if (CheckDbInUse("GoBottom")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  if (a.Count == 0) return;
  bool indexed = AreaIndexed();
  std::int32_t n = indexed ? base::CallSlotOr(base::IndexHooks.FindLastRecHook, 0) : a.Count;
  if (IndexFailed(indexed) || !ReadAndUnpack(a, n)) return;
  bool top = false;
  std::int64_t steps = 0;
  while (!RecordVisible() && base::ErrorCode == 0 && !top) {
    if (indexed) {
      if (IndexCycle(a, steps)) return;
      n = base::CallSlotOr(base::IndexHooks.PrevKeyRecHook, 0);
      if (IndexFailed(indexed)) return;
      top = base::CallSlotOr(base::IndexHooks.IndexBof, false);
    } else {
      --n;
      top = n <= 0;
    }
    // When no record is visible the area ends up past the end, as after GoTop, and not before the
    // first record.
    if (!top) ReadAndUnpack(a, n);
    else GoPastEnd(a, indexed);
  }
  if (indexed) base::CallSlot(base::IndexHooks.SaveKeys);
  ApplyRelation();
}

void SKIP(std::int32_t count) {
  if (CheckDbInUse("SKIP()")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  if (count == 0) {
    // SKIP(0) reloads the current record even if it is hidden; past the end it only runs the
    // relation.
    if (a.Count > 0 && !a.Eof) {
      if (!ReadAndUnpack(a, a.RecNo)) return;
    }
    ApplyRelation();
    return;
  }
  if (count > 0 && a.Eof) {
    SetDbfError(base::kErrBeyondRange, Quoted(a.Path) + " is past EOF. [SKIP]");
    return;
  }
  if (a.Count == 0) {
    a.Bof = a.Eof = true;
    SetDbfError(base::kErrBeyondRange, Quoted(a.Path) + " is empty. [SKIP]");
    return;
  }
  if (count < 0 && a.Bof) return;
  bool indexed = AreaIndexed();
  a.Bof = a.Eof = false;
  std::int32_t n = a.RecNo;
  std::int32_t moved = 0;
  bool stopped = false;
  std::int64_t steps = 0;
  while (moved != count && !stopped) {
    std::int32_t next;
    if (count > 0) {
      if (indexed) {
        if (IndexCycle(a, steps)) return;
        next = base::CallSlotOr(base::IndexHooks.NextKeyRecHook, 0);
        if (IndexFailed(indexed)) return;
        // A hook that returns the number already held in n is taken to have no further key.
        stopped = next == n;
      } else {
        next = a.RecNo + 1;
        if (next > a.Count) {
          stopped = true;
          next = a.Count;
        }
      }
    } else {
      if (indexed) {
        if (IndexCycle(a, steps)) return;
        next = base::CallSlotOr(base::IndexHooks.PrevKeyRecHook, 0);
        if (IndexFailed(indexed)) return;
        stopped = next == n;
      } else {
        next = a.RecNo - 1;
        if (next < 1) {
          stopped = true;
          next = 1;
        }
      }
    }
    n = next;
    if (stopped) break;
    if (!ReadAndUnpack(a, n)) return;
    // Hidden records are read but not counted: SKIP(2) from record 3 with record 4 filtered out
    // reads 4, 5 and 6 and stops on 6.
    if (RecordVisible()) moved += count > 0 ? 1 : -1;
  }
  if (stopped) {
    if (count > 0) {
      GoPastEnd(a, indexed);
    } else {
      // Running out backwards lands on the first visible record with Bof set: without an index,
      // SKIP(-5) from record 2 ends on record 1 if that is visible.
      GoTop();
      a.Bof = true;
      // dBOF asks the index while one is active, so a.Bof alone would not be seen.
      if (indexed) base::CallSlot(base::IndexHooks.SetIndexBof);
    }
  }
  if (indexed) base::CallSlot(base::IndexHooks.SaveKeys);
  ApplyRelation();
}

void GO(std::int32_t n) {
  if (CheckDbInUse("GO()")) return;
  WorkArea& a = *CurrentWorkArea();
  base::ErrorCode = 0;
  auto bad = [&a, n] { return "Invalid record number = " + std::to_string(n) + " " + Quoted(a.Path) + " [GO]"; };
  if (a.Count == 0) {
    a.Bof = a.Eof = true;
    ClearRecord();
    SetDbfError(base::kErrBeyondRange, bad());
    return;
  }
  a.Bof = a.Eof = false;
  if (n < 1 || n > a.Count) {
    a.RecNo = a.Count + 1;
    a.Eof = true;
    SetDbfError(base::kErrBeyondRange, bad());
    return;
  }
  // GO reaches a record by its number, hidden or not, so an active index has to be brought to that
  // record afterwards.
  if (ReadAndUnpack(a, n) && AreaIndexed()) {
    base::CallSlot(base::IndexHooks.SyncIndexHook);
    base::CallSlot(base::IndexHooks.SaveKeys);
  }
  if (base::ErrorCode != 0 && base::ShowErrors) base::ShowErrorAndHalt();
  ApplyRelation();
}

bool dEOF() {
  if (CheckDbInUse("dEOF")) return true;
  if (AreaIndexed()) return base::CallSlotOr(base::IndexHooks.IndexEof, false);
  return CurrentWorkArea()->Eof;
}

bool dBOF() {
  if (CheckDbInUse("dBOF")) return true;
  if (AreaIndexed()) return base::CallSlotOr(base::IndexHooks.IndexBof, false);
  return CurrentWorkArea()->Bof;
}

std::int32_t RecCount() {
  if (CheckDbInUse("RecCount")) return 0;
  return CurrentWorkArea()->Count;
}

std::int32_t RecNo() {
  if (CheckDbInUse("RecNo")) return 0;
  return CurrentWorkArea()->RecNo;
}

// Does not move: a current record that the new filter rejects stays current until the next move. A
// null filter removes the old one.
void Set_Filter_To(FilterProc filter) {
  if (CheckDbInUse("Set_Filter_To")) return;
  CurrentWorkArea()->Filter = filter;
}

void Set_Relation_To(base::RelationProc proc) {
  if (CheckDbInUse("Set_Relation_To")) return;
  CurrentWorkArea()->Relation = proc;
  if (proc) ApplyRelation();
}

void ApplyRelation() {
  WorkArea* a = CurrentWorkArea();
  if (a == nullptr || a->Relation == nullptr) return;
  const std::uint8_t area = base::CurrentArea;
  // A chain of relations that comes back here does not run this one again
  // (it would never end); the move it makes is found below.
  if (relationRunning[area]) return;
  bool* keyFound = base::IndexHooks.KeyFound;
  // The relation's own lookups may change the index module's flag; the caller must still see the
  // result of its own search.
  bool savedKeyFound = keyFound ? *keyFound : false;
  const std::int32_t savedRecNo = a->RecNo;
  {
    base::Restore<bool> running(relationRunning[area], true);
    base::Restore<std::uint8_t> back(base::CurrentArea);  // the relation may select another area
    a->Relation();
  }
  // Both guards are gone by now, so this is the starting area again. Example: area A goes to
  // record 7, its relation moves B, and B's relation sends A to 9; 9 differs from 7, so
  // kErrCyclical is set.
  WorkArea* now = CurrentWorkArea();
  if (now == nullptr || now->RecNo != savedRecNo) base::ErrorCode = base::kErrCyclical;
  if (base::ErrorCode != 0) SetDbfError(base::ErrorCode, CurrentDbfName());
  if (keyFound) *keyFound = savedKeyFound;
}

}  // namespace engine

/*
 * Opens, switches and closes the index orders of a work area, keeping two arrangements of the same
 * control records: Opened, by the number given at opening, and Active, where position 1 controls
 * the area. The public calls wrap their bodies in an index entry, so an IndexError raised deep
 * inside unwinds to them and destructors undo what was half done. Opening closes the old order,
 * registers the new control record, checks the file, positions the index and then saves the keys
 * of the open orders. Switching rebuilds Active from Opened and finds the table's current record
 * again in the new order.
 */
#include "engine/index_orders.h"

#include <memory>

#include "base/error_codes.h"
#include "base/errors.h"
#include "engine/index_check.h"
#include "engine/index_file.h"
#include "engine/index_search.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace engine {

namespace {

// An area number above 35 falls back to slot 0, which keeps the subscript inside the array.
AreaIndexes& Area() { return IndexAreas[base::CurrentArea <= kIndexAreas ? base::CurrentArea : 0]; }

// Both arrays are searched in full because after a switch the same record can stand at different
// positions in them. It must run before the record is deleted, or a dangling pointer would remain.
void Forget(AreaIndexes& ar, IndexControl* c) {
  for (auto& p : ar.Active)
    if (p == c) p = nullptr;
  for (auto& p : ar.Opened)
    if (p == c) p = nullptr;
}

// What an open allocated; undone unless the open completes.
struct OpenGuard {
  AreaIndexes& ar;
  IndexControl* ctl;
  bool madeScratch = false;
  bool madeCache = false;
  bool done = false;
  // Also runs while IndexError unwinds. A handle of -1 means there is no file to close, and the
  // cache and scratch flag are dropped only if this open made them.
  ~OpenGuard() {
    if (done) return;
    if (ctl->Handle >= 0) platform::FileClose(ctl->Handle);
    if (madeCache) ar.Cache.reset();
    if (madeScratch) ar.HasScratch = false;
    Forget(ar, ctl);
    delete ctl;
  }
};

// Closes the bracket that the caller's text opened: name CUST with order 2 gives "(<>,CUST,2)]".
std::string OrderArgs(const std::string& name, int order) {
  return "(<>," + name + "," + NumText(order) + ")]";
}

// The tree of an index just opened: walked whole when it is held (damage
// within valid values gives 222 before the index is used), and an append
// that was cut short before its key went in finished.
void CheckTree(IndexControl& idx, int order, bool held) {
  const std::int32_t count = TableRecCount();
  const bool behind = idx.Header.RecCount != count;  // by one: the header check refused more
  // The index of a table only read is never written: nothing is finished.
  if (behind && TableReadOnly()) CountMismatch(idx);
  if (!held) {
    // Without the nodes in memory there has been no walk, so FinishCutAppend must search for the
    // last record's key itself.
    if (behind) FinishCutAppend(idx, order, LastKey::Unknown);
    return;
  }
  const HeldWalk walk = CheckHeldTree(idx, count);
  // Take 10 table records and a header count of 9. Ten keys walked means the key went in and only
  // the count is written; nine, with the last record's key absent, means the key is inserted
  // first.
  if (walk.records == count) {
    if (behind) FinishCutAppend(idx, order, LastKey::Present);
    else if (walk.first != idx.Header.FirstRec || walk.last != idx.Header.LastRec)
      CorruptIndex(idx, "First or last record out of step in");
  } else if (behind && walk.records == count - 1 && !walk.reachesLast) {
    FinishCutAppend(idx, order, LastKey::Missing);
  } else if (behind) {
    CountMismatch(idx);
  } else {
    CorruptIndex(idx, "Records missing from");
  }
}

void OpenIndexFile(base::KeyMakerProc keyMaker, const IndexName& nm, int order) {
  int area = base::CurrentArea;
  AreaIndexes& ar = Area();
  int otherOrder = 0;
  int otherArea = FindOpenIndex(nm.Name, &otherOrder);
  if (otherArea != 0 && !(otherArea == area && otherOrder == order)) {
    std::string other;
    {
      // TablePath works on the current area, so the area is switched just long enough to get the
      // other table's name.
      Restore<std::uint8_t> back(base::CurrentArea, static_cast<std::uint8_t>(otherArea));
      other = TablePath();
    }
    IndexError(base::kErrInvalidParameter, "Index file already open: " + nm.DiskPath + " for " + other + "\n\r" +
                                               "Attempting to set index of same name for " + TablePath() +
                                               ". [Index_On]");
  }
  if (ar.Active[static_cast<std::size_t>(order)])
    IndexError(base::kErrInternal, "Internal error: IND pointer already allocated L:1145.");

  // The index of a table open only for reading is read, never written; one
  // that may be written must be writable: a read-only file is refused as DOS did.
  const platform::OpenMode mode = TableReadOnly() ? platform::OpenMode::Read : platform::OpenMode::ReadWrite;
  // A trial open and close, so that an unusable file is refused before anything is allocated or
  // registered.
  int h = -1;
  int rc = platform::FileOpen(nm.DiskPath, mode, h);
  if (rc == 0 && mode != platform::OpenMode::Read && platform::IsReadOnly(nm.DiskPath)) {
    platform::FileClose(h);
    rc = base::kErrAccessDenied;
  }
  if (rc != 0) IndexError(rc, "Unable to open index: " + nm.DiskPath);
  rc = platform::FileClose(h);
  if (rc != 0) IndexError(rc, "Error closing index file: " + nm.DiskPath);

  if (platform::MaxAvail() <= sizeof(IndexControl))
    IndexError(base::kErrNoMemory, "Insufficient memory to open index: " + nm.DiskPath);
  // From here on, any IndexError frees the record and takes it out of the area's arrays.
  OpenGuard guard{ar, new IndexControl};
  IndexControl& idx = *guard.ctl;
  idx.Name = nm.Name;
  idx.DiskPath = nm.DiskPath;
  idx.Area = area;
  // The scratch node and cache belong to the whole area and live as long as the order at position
  // 1. The cache is optional: with too little memory the open goes on without it.
  if (order == 1) {
    if (platform::MaxAvail() <= kNodeBufBytes)
      IndexError(base::kErrNoMemory, "Insufficient memory to open index: " + nm.DiskPath);
    ar.HasScratch = true;
    guard.madeScratch = true;
    if (!nm.NoCache && platform::MaxAvail() > kCacheBytes) {
      if (ar.Cache) IndexError(base::kErrInternal, "Internal error: Cache already allocated  (L1275).");
      ar.Cache = std::make_unique<std::array<IndexNode, kCacheSlots + 1>>();
      guard.madeCache = true;
    }
  }
  // Registered before the checks because MakeKey and the searches below find the control record
  // through the area's arrangement, not through idx.
  ar.Opened[static_cast<std::size_t>(order)] = &idx;
  ar.Active[static_cast<std::size_t>(order)] = &idx;
  idx.Dirty = false;
  idx.Soundex = nm.Soundex;
  idx.Descending = nm.Descending;
  idx.NoCache = nm.NoCache;

  rc = platform::FileOpen(nm.DiskPath, mode, idx.Handle);
  if (rc != 0) {
    idx.Handle = -1;
    IndexError(rc, "Error opening index file: " + nm.DiskPath);
  }
  idx.KeyMaker = keyMaker;
  ReadIndexHeader(idx);  // 223 for a foreign file, 222 for a damaged one
  const bool held = HoldNodes(idx);
  if (platform::MaxAvail() <= static_cast<std::size_t>(idx.KeyLen) + 1)
    IndexError(base::kErrNoMemory, "Insufficient memory to open index: " + nm.DiskPath);
  // The searches act on the order in WorkOrder, so it must name this index before the tree is
  // checked or positioned.
  Restore<std::uint8_t> wo(WorkOrder, static_cast<std::uint8_t>(order));
  CheckTree(idx, order, held);
  // Called only for its check that the key maker returns exactly KeyLen bytes; the key itself is
  // dropped.
  CheckedKey(idx, order, " [Set_Index_To]");

  if (TableRecCount() == 0) {
    LoadNode(idx, order, 1);
  } else {
    std::int32_t rec = FindFirstRec();
    if (order == 1) {
      TableGo(rec);
      std::int64_t limit = StepLimit(idx);
      // Passes over records that are not visible. If none is visible, NextKeyRec sets Eof at the
      // last key and the loop ends there.
      while (!TableVisible() && !idx.Eof) {
        if (--limit < 0) CorruptIndex(idx, "Cycle of links in");
        TableGo(NextKeyRec());
      }
    }
  }
  // Built from the record the table stands on. For orders above 1 the table was not moved to the
  // index's first key, so this need not be that key.
  idx.SavedKey = MakeKey(area, order);
  if (order == 1) CheckStandingKey(idx, idx.SavedKey);
  guard.done = true;
}

void SetIndexToBody(base::KeyMakerProc keyMaker, const std::string& name, int order) {
  base::ErrorCode = 0;
  if (order < 1 || order > kMaxOrders)
    IndexError(base::kErrInvalidParameter, "Index Order parameter out of range [Set_Index_To" + OrderArgs(name, order));
  // The old order is closed before the name is looked at, so a blank name just closes, and a later
  // failure leaves the order closed.
  if (OrderControl(order)) CloseIndex(base::CurrentArea, order);
  if (IsBlankName(name)) return;
  IndexName nm = ParseIndexName(name);
  if (!keyMaker)
    IndexError(base::kErrInvalidParameter,
               "Attempt to open index with NIL KeyMaker. [SET_INDEX_TO" + OrderArgs(nm.Given, order));
  if (!TablePresent())
    IndexError(base::kErrNoDatabase, "Attempt to open " + nm.Given +
                                         " index file with no DBF file open. [SET_INDEX_TO" +
                                         OrderArgs(nm.Given, order));
  {
    Restore<std::uint8_t> wo(WorkOrder, static_cast<std::uint8_t>(order));
    if (order == 1) Area().SelectedOrder = 1;
    OpenIndexFile(keyMaker, nm, order);
  }
  WorkOrder = 1;
  // Opening may have moved the table to another record, so the saved keys of the other orders are
  // renewed too; ReplaceKeys later compares against them.
  SaveKeys();
}

void SetOrderToBody(int n) {
  base::ErrorCode = 0;
  std::string args = "[SET_ORDER_TO(" + NumText(n) + ")]";
  if (!TablePresent()) IndexError(base::kErrNoDatabase, "No database open in current work area " + args);
  AreaIndexes& ar = Area();
  if (!ar.Active[1]) IndexError(base::kErrIndexNotOpen, "No primary index active. (DBF=" + TablePath() + ") " + args);
  if (n == CurrentOrder()) return;
  if (n < 1 || n > kMaxOrders)
    IndexError(base::kErrInvalidParameter,
               "Invalid Index Order Specified: SET_ORDER_TO. (DBF=" + TablePath() + ") " + args);
  // The number refers to the order given at opening, whatever the present arrangement is.
  if (!ar.Opened[static_cast<std::size_t>(n)])
    IndexError(base::kErrIndexNotOpen, "Index not open.. (DBF=" + TablePath() + ") " + args);
  bool wasEof = ar.Active[1]->Eof;
  // Starting from Opened each time keeps switches from piling up. With A, B, C opened, order 3
  // gives C, B, A, and order 2 after that gives B, A, C.
  for (int i = 1; i <= kMaxOrders; ++i) ar.Active[static_cast<std::size_t>(i)] = ar.Opened[static_cast<std::size_t>(i)];
  ar.Active[1] = ar.Opened[static_cast<std::size_t>(n)];
  ar.Active[static_cast<std::size_t>(n)] = ar.Opened[1];
  // Slots are told apart by node number alone, so nodes of the former controlling index must not
  // stay.
  if (ar.Cache) ar.Cache->fill(IndexNode{});
  IndexControl& idx = *ar.Active[1];
  if (TableRecCount() == 0) {
    SaveKeys();
    ar.SelectedOrder = static_cast<std::uint8_t>(n);
    return;
  }
  Restore<std::uint8_t> wo(WorkOrder, 1);
  // The end position has no record whose key could be sought. With 10 records the table goes to 11
  // and the index stands after its last key.
  if (wasEof) {
    TableGo(TableRecCount() + 1);
    StandAfterLastKey(idx);
  } else {
    SyncIndexToRecord();
  }
  SaveKeys();
  ar.SelectedOrder = static_cast<std::uint8_t>(n);
}

}  // namespace

void SET_INDEX_TO(base::KeyMakerProc keyMaker, const std::string& name, int order) {
  IndexEntryVoid([&] {
    // Restores the caller's WorkOrder on return and on unwinding alike, since the body sets it to
    // 1.
    Restore<std::uint8_t> wo(WorkOrder);
    SetIndexToBody(keyMaker, name, order);
  });
}

void SET_ORDER_TO(int order) {
  IndexEntryVoid([&] { SetOrderToBody(order); });
}

std::uint8_t CurrentOrder() {
  return IndexEntry<std::uint8_t>(0, [] {
    if (!TablePresent()) IndexError(base::kErrNoDatabase, "No database open in current work area [CurrentOrder]");
    AreaIndexes& ar = Area();
    // Any open order will do as proof; the result is the selected number, not the position found.
    for (int o = 1; o <= kMaxOrders; ++o)
      if (ar.Active[static_cast<std::size_t>(o)]) return ar.SelectedOrder;
    return static_cast<std::uint8_t>(0);
  });
}

void IndexProgressOff() { ShowIndexProgress = false; }

// The order is a position in Active: after a switch to order 3, position 1 closes the index opened
// as 3. Not an entry itself, so a failure unwinds to the caller's.
void CloseIndex(int area, int order) {
  if (area < 1 || area > kIndexAreas || order < 1 || order > kMaxOrders) return;
  AreaIndexes& ar = IndexAreas[area];
  IndexControl* c = ar.Active[static_cast<std::size_t>(order)];
  if (!c) return;
  // Whatever happens to the header write or the close, the order is closed.
  struct Release {
    AreaIndexes& ar;
    IndexControl* c;
    bool first;
    ~Release() {
      if (c->Handle >= 0) platform::FileClose(c->Handle);
      if (first) {
        ar.Cache.reset();
        ar.HasScratch = false;
      }
      Forget(ar, c);
      delete c;
    }
  } release{ar, c, order == 1};
  if (c->Dirty) WriteIndexHeader(*c);
  int h = c->Handle;
  // Cleared before the close so that Release does not close the same handle again; if the header
  // write above fails, Release still closes it.
  c->Handle = -1;
  int rc = platform::FileClose(h);
  if (rc != 0) IndexError(rc, "Error closing index file: " + c->Name);
}

void CloseIndexes() {
  Restore<bool> quiet(base::ShowErrors, false);
  int area = base::CurrentArea;
  base::FirstError first;
  for (int o = 1; o <= kMaxOrders; ++o) {
    base::ErrorCode = 0;
    // Each close has its own entry, so one failure does not keep the remaining orders open.
    IndexEntryVoid([&] { CloseIndex(area, o); });
    first.Note();
  }
  if (area >= 1 && area <= kIndexAreas) IndexAreas[area].SelectedOrder = 1;
  first.PutBack();  // a failed close is not reported as success
}

}  // namespace engine

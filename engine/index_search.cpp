#include "engine/index_search.h"

#include <cstdio>

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/str_utils.h"
#include "engine/index_file.h"
#include "platform/process.h"

namespace engine {

bool KeyFound = false;

namespace {

IndexControl& WorkIndex(const std::string& notOpenText) {
  IndexControl* c = OrderControl(WorkOrder);
  if (!c) IndexError(base::kErrIndexNotOpen, notOpenText);
  return *c;
}

// Walk guard: a walk over more nodes than the file holds is a cycle.
struct Steps {
  const IndexControl& idx;
  std::int64_t left;
  explicit Steps(const IndexControl& i) : idx(i), left(StepLimit(i)) {}
  void Step() {
    if (--left < 0) CorruptIndex(idx, "Cycle of links in");
  }
};

// The in-order successor (forward) or predecessor of node n; NodeNo 0 when
// there is none. Without a child on the walk's side, the walk goes up while
// the node reached does not lie beyond n in key order (above n going
// forward, not above it going back), the root being the last it may reach.
IndexNode Adjacent(IndexControl& idx, int order, const IndexNode& n, bool forward) {
  auto nearChild = [&](const IndexNode& x) { return forward ? x.Right : x.Left; };
  auto farChild = [&](const IndexNode& x) { return forward ? x.Left : x.Right; };
  auto beyond = [&](const IndexNode& p) { return (n.KeyView() < p.KeyView()) == forward; };
  Steps steps(idx);
  if (nearChild(n) != 0) {
    IndexNode s = ReadNode(idx, order, nearChild(n));
    while (farChild(s) != 0) {
      steps.Step();
      s = ReadNode(idx, order, farChild(s));
    }
    return s;
  }
  if (n.NodeNo == 1 || n.Parent == 0) return IndexNode{};
  IndexNode p = ReadNode(idx, order, n.Parent);
  while (!beyond(p) && p.NodeNo != 1) {
    steps.Step();
    p = ReadNode(idx, order, p.Parent);
  }
  return beyond(p) ? p : IndexNode{};
}

// The next (or previous) node with a record, passing over the empty root;
// NodeNo 0 when there is none.
IndexNode Neighbour(IndexControl& idx, int order, const IndexNode& from, bool forward) {
  Steps steps(idx);
  IndexNode n = from;
  for (;;) {
    n = Adjacent(idx, order, n, forward);
    if (n.NodeNo == 0 || n.RecNo != 0) return n;
    steps.Step();
  }
}

// One step of a walk in key order from the current node to next. In a sound
// tree the keys never go down on the way forward (nor up on the way back),
// and no walk goes further than the table has records from where a search
// last placed the index; a walk that does runs in a circle of links.
void StepTo(IndexControl& idx, const IndexNode& next, bool forward) {
  std::string_view from = idx.Cur.KeyView(), to = next.KeyView();
  if (forward ? to < from : from < to) CorruptIndex(idx, "Keys out of order in");
  idx.WalkSteps += forward ? 1 : -1;
  std::int64_t bound = TableRecCount();
  if (idx.WalkSteps > bound || idx.WalkSteps < -bound) CorruptIndex(idx, "Cycle of links in");
  idx.Cur = next;
}

[[noreturn]] void DeleteError(const IndexControl& idx, int line) {
  IndexError(base::kErrInternal, "Error deleting node:  L:" + NumText(line) + " " + idx.DiskPath);
}

// Where the descent for a key ended: the leaf is the current node; bounded
// tells whether a key of the tree lies above the leaf's place, bound the
// lowest such key (the key of the last node where the descent went left).
struct LeafPlace {
  bool bounded = false;
  std::string bound;
};

void DescendToLeaf(IndexControl& idx, int order, std::string_view key, LeafPlace& place) {
  IndexNode* n = nullptr;
  if (idx.LastLeaf != 0) {
    // A key from the last leaf's key up to below the bound of its place goes
    // the same way as the leaf's at every node above it, and then right.
    IndexNode& leaf = LoadNode(idx, order, idx.LastLeaf);
    if (leaf.Right == 0 && !(key < leaf.KeyView()) && (!idx.LeafBounded || key < idx.LeafBound)) {
      n = &leaf;
      place.bounded = idx.LeafBounded;
      place.bound = idx.LeafBound;
    }
  }
  if (!n && idx.RightEnd != 0) {
    // Every key of the tree is at most the right end's key, so a key not
    // below it goes right at every node and the descent stops there.
    IndexNode& end = LoadNode(idx, order, idx.RightEnd);
    if (end.Right == 0 && !(key < end.KeyView())) {
      n = &end;
      place.bounded = false;
    }
  }
  if (!n) {
    Steps steps(idx);
    bool allRight = true;
    place.bounded = false;
    n = &LoadNode(idx, order, 1);
    for (;;) {
      bool left = key < n->KeyView();
      std::int32_t next = left ? n->Left : n->Right;
      if (next == 0) break;
      if (left) {
        place.bounded = true;
        place.bound.assign(n->KeyView());
      }
      allRight = allRight && !left;
      steps.Step();
      n = &LoadNode(idx, order, next);
    }
    if (allRight && n->Right == 0) idx.RightEnd = n->NodeNo;
  }
  AtLast = n->RecNo == idx.Header.LastRec;
  AtFirst = n->RecNo == idx.Header.FirstRec;
}

void AddLeafNode(IndexControl& idx, std::string_view key, const LeafPlace& place) {
  idx.LastLeaf = 0;
  IndexNode parent = idx.Cur;
  std::int32_t num;
  if (idx.FreeNode != 0) {
    num = idx.FreeNode;
    idx.FreeNode = 0;
  } else {
    num = static_cast<std::int32_t>(idx.FileRecords);
  }
  bool left = key < parent.KeyView();
  // The leaf first: until its parent links to it, a stop leaves the tree as
  // it was.
  IndexNode leaf;
  leaf.SetKey(key);
  leaf.NodeNo = num;
  leaf.RecNo = TableRecNo();
  leaf.Parent = parent.NodeNo;
  WriteNode(idx, leaf);
  (left ? parent.Left : parent.Right) = num;
  WriteNode(idx, parent);
  WentLeft = left;
  idx.Cur = leaf;
  if (parent.NodeNo == idx.RightEnd && !WentLeft) idx.RightEnd = num;
  idx.LastLeaf = num;
  if (WentLeft) {
    idx.LeafBounded = true;
    idx.LeafBound.assign(parent.KeyView());
  } else {
    idx.LeafBounded = place.bounded;
    idx.LeafBound = place.bound;
  }
}

void HeaderChanged(IndexControl& idx) {
  idx.Dirty = true;
  if (FlushAfterWrite) WriteIndexHeader(idx);
}

void ResetToOneRecord(IndexControl& idx, std::string_view key) {
  idx.RightEnd = 0;
  idx.LastLeaf = 0;
  idx.WalkSteps = 0;
  IndexNode n;
  n.RecNo = 1;
  n.NodeNo = 1;
  n.SetKey(key);
  WriteNode(idx, n);
  idx.Cur = n;
}

// The first or the last key of the working order (the nearest node with a
// record to a key of all 0 or all 255 bytes).
std::int32_t FindEndRec(const std::string& notOpenText, bool last) {
  IndexControl& idx = WorkIndex(notOpenText);
  {
    Restore<bool> nm(NearestMode, true);
    Restore<bool> io(IndexOnlyFind, true);
    FindInIndex(std::string(idx.KeyLen, last != idx.Descending ? '\xFF' : '\0'));
  }
  idx.Bof = idx.Header.FirstRec == 0;
  idx.Eof = idx.Header.LastRec == 0;
  return idx.Cur.NodeNo > 0 ? idx.Cur.RecNo : 0;
}

// From the first node with the key found, steps on among the equal keys to
// the node of the record; false when no such node is found before the key
// changes or the walk stops.
bool StepToRecord(IndexControl& idx, std::string_view key, std::int32_t rec) {
  Steps steps(idx);
  while (idx.Cur.RecNo != rec) {
    std::int32_t was = idx.Cur.NodeNo;
    NextKeyRec();
    if (idx.Cur.NodeNo == was || idx.Cur.KeyView() != key) break;
    steps.Step();
  }
  return idx.Cur.RecNo == rec;
}

// Inserts the key of the record just appended and counts it.
void AppendKey(IndexControl& c, int order, const std::string& key) {
  // The count goes up only once the key is in: an insert cut short leaves an
  // index one record behind its table, which the next open finishes.
  bool alone = TableRecCount() == 1;  // the insert resets the index to one record
  InsertKey(key, order);
  if (!alone) c.Header.RecCount += 1;
  c.Dirty = true;
  WriteIndexHeader(c);  // table and index counts agree after every append
}

}  // namespace

std::string SoundexCode(std::string_view s) {
  static const char kCodes[] = "01230120022455012623010202";
  std::size_t len = SoundexLength;
  std::string r(len, '0');
  if (len == 0 || s.empty()) return r;
  auto up = base::UpperAsciiChar;
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  char first = up(s[0]);
  r[0] = first;
  char last = letter(first) ? kCodes[first - 'A'] : '0';
  std::size_t filled = 1;
  for (std::size_t i = 1; i < s.size() && filled < len; ++i) {
    char c = up(s[i]);
    if (!letter(c)) continue;
    char code = kCodes[c - 'A'];
    if (code != last) {
      if (code != '0') r[filled++] = code;
      last = code;
    }
  }
  return r;
}

std::string StoredKey(const IndexControl& idx, std::string key) {
  if (idx.Soundex) key = SoundexCode(key);
  if (idx.Descending) key = InvertKey(key);
  return key;
}

std::string InvertKey(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  return r;
}

std::string MakeKey(int area, int order) {
  IndexControl* c = (area >= 1 && area <= kIndexAreas && order >= 1 && order <= kMaxOrders)
                        ? IndexAreas[area].Active[static_cast<std::size_t>(order)]
                        : nullptr;
  if (!c || !c->KeyMaker) return std::string();
  return StoredKey(*c, c->KeyMaker());
}

std::string CheckedKey(IndexControl& idx, int order, std::string_view suffix) {
  std::string key = MakeKey(idx.Area, order);
  if (key.size() != idx.KeyLen) {
    char len[8];
    std::snprintf(len, sizeof len, "%3d", static_cast<int>(idx.KeyLen));
    IndexError(base::kErrInvalidSize,
               "Incorrect key length returned by user defined key maker.\r\nExpected Length= " + std::string(len) +
                   "\r\nKey= [" + key + "] " + idx.DiskPath + std::string(suffix));
  }
  return key;
}

void FIND(const std::string& key) {
  IndexEntryVoid([&] {
    Restore<std::uint8_t> wo(WorkOrder, 1);
    FindInIndex(key);
  });
}

void FindInIndex(const std::string& key, bool transform) {
  base::ErrorCode = 0;
  if (!TablePresent()) IndexError(base::kErrNoDatabase, "[FIND]");
  IndexControl& idx = WorkIndex("Index not open. while searching for \"" + key + "\" in " + TablePath() + " [FIND]");
  const int order = WorkOrder;
  KeyFound = false;
  if (key.empty() || TableRecCount() == 0) return;
  idx.WalkSteps = 0;
  IndexNode start = idx.Cur;
  IndexNode best = start;
  if (LoadNode(idx, order, 1).RecNo != 0) best = idx.Cur;

  std::string k = transform ? StoredKey(idx, key) : key;
  if (k.size() > idx.KeyLen) k.resize(idx.KeyLen);
  if (ExactKeys && k.size() < idx.KeyLen) k.append(idx.KeyLen - k.size(), ' ');
  auto cut = [&](const IndexNode& n) {
    std::string_view nk = n.KeyView();
    if (!ExactKeys && nk.size() > k.size()) nk = nk.substr(0, k.size());
    return nk;
  };

  Steps steps(idx);
  bool hit = false;
  for (;;) {
    const IndexNode& n = idx.Cur;
    int c = std::string_view(k).compare(cut(n));
    if (c == 0) {
      hit = true;
      break;
    }
    std::int32_t next = c > 0 ? n.Right : n.Left;
    if (next == 0) break;
    steps.Step();
    LoadNode(idx, order, next);
    if (NearestMode && idx.Cur.RecNo != 0) best = idx.Cur;
  }

  if (!hit) {
    KeyFound = false;
    idx.Cur = NearestMode ? best : start;
  } else {
    KeyFound = true;
    Steps back(idx);
    for (;;) {
      std::int32_t before = idx.Cur.NodeNo;
      PrevKeyRec();
      if (idx.Cur.NodeNo == before) break;
      back.Step();
      if (cut(idx.Cur) != std::string_view(k)) {
        NextKeyRec();
        break;
      }
    }
    idx.Bof = idx.Eof = false;
    if (order == 1 && !IndexOnlyFind) {
      TableGo(idx.Cur.RecNo);
      Steps fwd(idx);
      while (!TableVisible()) {
        std::int32_t before = idx.Cur.NodeNo;
        NextKeyRec();
        if (idx.Cur.NodeNo == before || cut(idx.Cur) != std::string_view(k)) {
          KeyFound = false;
          break;
        }
        fwd.Step();
        TableGo(idx.Cur.RecNo);
      }
    }
  }

  if (!KeyFound && !IndexOnlyFind) {
    TableGo(TableRecCount() + 1);
    StandAfterLastKey(idx);
  }
  idx.WalkSteps = 0;  // walks count from where the search left the index
  if (order == 1 && !IndexOnlyFind) SaveKeys();
}

std::int32_t FindFirstRec() { return FindEndRec("Index not open. [GoTop/FindFirstRec]", false); }

std::int32_t FindLastRec() { return FindEndRec("Index not open. [GoBottom/FindLastRec]", true); }

void StandAfterLastKey(IndexControl& idx) {
  FindLastRec();
  std::int32_t last = idx.Cur.NodeNo > 0 ? idx.Cur.NodeNo : 0;
  idx.Eof = true;
  idx.Cur = ScratchNode(last);
}

std::int32_t NextKeyRec() {
  IndexControl& idx = WorkIndex("Index not open. [SKIP]");
  const int order = WorkOrder;
  if (TableRecCount() == 0) {
    idx.Eof = idx.Bof = true;
    return idx.Cur.RecNo;
  }
  if (idx.Cur.NodeNo == -1) {  // the end position (or nowhere)
    idx.Eof = true;
    return TableRecNo();
  }
  idx.Eof = idx.Cur.RecNo == idx.Header.LastRec;
  idx.Bof = false;
  if (idx.Eof) return idx.Cur.RecNo;
  IndexNode next = Neighbour(idx, order, idx.Cur, true);
  if (next.NodeNo == 0) {
    idx.Eof = true;
    return idx.Cur.RecNo;
  }
  StepTo(idx, next, true);
  return idx.Cur.RecNo;
}

std::int32_t PrevKeyRec() {
  IndexControl& idx = WorkIndex("Index not open. [SKIP]");
  const int order = WorkOrder;
  if (TableRecCount() == 0) {
    idx.Eof = idx.Bof = true;
    return idx.Cur.RecNo;
  }
  if (idx.Cur.NodeNo == -1) {
    if (idx.Cur.Parent == 0) {
      idx.Bof = idx.Eof = true;
      return 0;
    }
    idx.Bof = idx.Eof = false;
    idx.WalkSteps = 0;  // from the end position to the last key
    return LoadNode(idx, order, idx.Cur.Parent).RecNo;
  }
  idx.Bof = idx.Cur.RecNo == idx.Header.FirstRec;
  idx.Eof = false;
  if (idx.Bof) return idx.Cur.RecNo;
  IndexNode prev = Neighbour(idx, order, idx.Cur, false);
  if (prev.NodeNo == 0) {
    idx.Bof = true;
    return idx.Cur.RecNo;
  }
  StepTo(idx, prev, false);
  return idx.Cur.RecNo;
}

void SyncIndexToRecord() {
  IndexControl* c = OrderControl(1);
  if (!c) return;
  IndexControl& idx = *c;
  Restore<std::uint8_t> wo(WorkOrder, 1);
  std::int32_t rec = TableRecNo();
  if (rec > TableRecCount()) {
    StandAfterLastKey(idx);
    return;
  }
  if (rec <= 0) {
    idx.Bof = idx.Eof = true;
    idx.Cur = ScratchNode(0);
    return;
  }
  std::string key = CheckedKey(idx, 1, " [GO]");
  {
    Restore<bool> io(IndexOnlyFind, true);
    FindInIndex(key, false);
  }
  if (!KeyFound) IndexError(base::kErrBeyondRange, "Key: \"" + base::RTrim(key) + "\" not in index: " + idx.DiskPath + ". [GO]");
  if (!StepToRecord(idx, key, rec))
    IndexError(base::kErrBeyondRange, "Record with key: \"" + base::RTrim(key) + "\" not in index: " + idx.DiskPath + ". [GO]");
  idx.Bof = idx.Eof = false;
  idx.WalkSteps = 0;
}

void SaveKeys() {
  for (int o = 1; o <= kMaxOrders; ++o) {
    IndexControl* c = OrderControl(o);
    if (!c) continue;
    std::string key = CheckedKey(*c, o, " [REPLACE/APPEND]");
    if (o == 1) CheckStandingKey(*c, key);
    c->SavedKey = std::move(key);
  }
}

void ReplaceKeys() {
  for (int o = 1; o <= kMaxOrders; ++o) {
    IndexControl* c = OrderControl(o);
    if (!c) continue;
    IndexControl& idx = *c;
    std::string key = CheckedKey(idx, o, " [REPLACE]");
    if (key == idx.SavedKey) continue;
    IndexHeader before = idx.Header;
    if (TableRecCount() == 1) {
      ResetToOneRecord(idx, key);
      idx.SavedKey = key;
    } else {
      Restore<std::uint8_t> wo(WorkOrder, static_cast<std::uint8_t>(o));
      Restore<bool> io(IndexOnlyFind, true);
      std::int32_t rec = TableRecNo();
      std::string saved = idx.SavedKey;
      FindInIndex(saved, false);
      if (!KeyFound || !StepToRecord(idx, saved, rec))
        IndexError(base::kErrInternal, "Stored Key " + saved + " not found. " + idx.DiskPath + " [REPLACE]");
      DeleteNode(o);
      InsertKey(key, o);
    }
    // Keep the header on disk in step with the tree's first and last keys.
    if (before.FirstRec != idx.Header.FirstRec || before.LastRec != idx.Header.LastRec)
      WriteIndexHeader(idx);
  }
}

void AppendKeys() {
  // A signal waits until every index holds the new key and counts it.
  platform::SignalHold hold;
  for (int o = 1; o <= kMaxOrders; ++o) {
    IndexControl* c = OrderControl(o);
    if (!c) continue;
    AppendKey(*c, o, CheckedKey(*c, o, ""));
  }
}

void CheckStandingKey(const IndexControl& idx, std::string_view key) {
  const IndexNode& at = idx.Cur;
  std::int32_t rec = TableRecNo();
  if (at.NodeNo > 0 && at.RecNo == rec && rec >= 1 && rec <= TableRecCount() && key != at.KeyView())
    CorruptIndex(idx, "Record " + NumText(rec) + " of " + TablePath() + " does not hold the key of its node in");
}

void FinishCutAppend(IndexControl& idx, int order, LastKey state) {
  platform::SignalHold hold;
  const std::int32_t count = TableRecCount();
  TableGo(count);
  std::string key = CheckedKey(idx, order, " [Set_Index_To]");
  // The first and last records as the tree has them (the header's may be
  // those from before the key went in): the walks stop at them.
  idx.Header.FirstRec = FindFirstRec();
  idx.Header.LastRec = FindLastRec();
  if (state == LastKey::Unknown) {
    Restore<bool> io(IndexOnlyFind, true);
    FindInIndex(key, false);
    state = KeyFound && StepToRecord(idx, key, count) ? LastKey::Present : LastKey::Missing;
  }
  if (state == LastKey::Missing) {
    AppendKey(idx, order, key);
    return;
  }
  // The key went in, the count did not.
  idx.Header.RecCount = count;
  WriteIndexHeader(idx);
}

void InsertKey(const std::string& key, int order) {
  IndexControl* c = OrderControl(order);
  if (!c) IndexError(base::kErrIndexNotOpen, "Index not open. [REPLACE/APPEND]");
  IndexControl& idx = *c;
  std::int32_t rec = TableRecNo();
  if (TableRecCount() == 1) {
    idx.Bof = idx.Eof = false;
    idx.Header.FirstRec = idx.Header.LastRec = 1;
    idx.Header.RecCount = 1;
    ResetToOneRecord(idx, key);
    HeaderChanged(idx);
    return;
  }
  LeafPlace place;
  DescendToLeaf(idx, order, key, place);
  AddLeafNode(idx, key, place);
  idx.WalkSteps = 0;
  idx.Dirty = true;
  if (AtLast && !WentLeft) {
    idx.Header.LastRec = rec;
    HeaderChanged(idx);
  }
  if (AtFirst && WentLeft) {
    idx.Header.FirstRec = rec;
    HeaderChanged(idx);
  }
  idx.Eof = false;
}

void DeleteNode(int order) {
  IndexControl* c = OrderControl(order);
  if (!c) IndexError(base::kErrIndexNotOpen, "Index not open. [REPLACE]");
  IndexControl& idx = *c;
  idx.RightEnd = 0;  // a removal may take out or move the right end
  idx.LastLeaf = 0;  // or the last leaf, or the key above it
  idx.WalkSteps = 0;
  IndexNode d = idx.Cur;
  auto nodeZero = [&] {
    IndexError(base::kErrInternal, "Invalid Node Number (0) in DBF Area " + NumText(idx.Area) + ", Order " +
                                       NumText(order) + " " + idx.DiskPath);
  };
  if (d.NodeNo < 1) nodeZero();

  if (d.RecNo == idx.Header.FirstRec) idx.Header.FirstRec = Neighbour(idx, order, d, true).RecNo;
  if (d.RecNo == idx.Header.LastRec) idx.Header.LastRec = Neighbour(idx, order, d, false).RecNo;
  HeaderChanged(idx);
  idx.Cur = d;

  if (d.NodeNo == 1 && (d.Left == 0 || d.Right == 0)) {
    if (d.Left == 0 && d.Right == 0) nodeZero();
    bool right = d.Right != 0;
    IndexNode ch = ReadNode(idx, order, right ? d.Right : d.Left);
    std::int32_t cn = ch.NodeNo;
    IndexNode nd = d;
    nd.NodeNo = cn;
    nd.Parent = 1;
    IndexNode nr = ch;
    nr.NodeNo = 1;
    nr.Parent = 0;
    std::int32_t moved;
    if (right) {
      nd.Left = 0;
      nd.Right = ch.Left;
      nr.Left = cn;
      moved = ch.Right;
    } else {
      nd.Right = 0;
      nd.Left = ch.Right;
      nr.Right = cn;
      moved = ch.Left;
    }
    WriteNode(idx, nr);
    WriteNode(idx, nd);
    if (moved != 0) {
      IndexNode m = ReadNode(idx, order, moved);
      m.Parent = 1;
      WriteNode(idx, m);
    }
    d = nd;
    idx.Cur = d;
  }

  if (d.Left == 0 && d.Right == 0) {
    IndexNode p = ReadNode(idx, order, d.Parent);
    if (p.Left == d.NodeNo) p.Left = 0;
    else if (p.Right == d.NodeNo) p.Right = 0;
    else DeleteError(idx, 1644);
    if (idx.FreeNode != 0) DeleteError(idx, 1651);
    WriteNode(idx, p);
    idx.FreeNode = d.NodeNo;
  } else if (d.Left == 0 || d.Right == 0) {
    IndexNode ch = ReadNode(idx, order, d.Left != 0 ? d.Left : d.Right);
    IndexNode p = ReadNode(idx, order, d.Parent);
    if (p.Left == d.NodeNo) p.Left = ch.NodeNo;
    else if (p.Right == d.NodeNo) p.Right = ch.NodeNo;
    else DeleteError(idx, 1686);
    if (idx.FreeNode != 0) DeleteError(idx, 1692);
    ch.Parent = d.Parent;
    WriteNode(idx, ch);
    WriteNode(idx, p);
    idx.FreeNode = d.NodeNo;
  } else {
    Steps steps(idx);
    IndexNode s = ReadNode(idx, order, d.Right);
    while (s.Left != 0) {
      steps.Step();
      s = ReadNode(idx, order, s.Left);
    }
    if (s.NodeNo == d.NodeNo) DeleteError(idx, 1708);
    if (s.Left != 0) DeleteError(idx, 1715);
    if (idx.FreeNode != 0) DeleteError(idx, 1760);
    if (s.Parent == d.NodeNo) {
      if (d.Right != s.NodeNo) DeleteError(idx, 1738);
      d.Right = s.Right;
    } else {
      IndexNode p = ReadNode(idx, order, s.Parent);
      if (p.Left == s.NodeNo) p.Left = s.Right;
      else if (p.Right == s.NodeNo) p.Right = s.Right;
      else DeleteError(idx, 1738);
      WriteNode(idx, p);
    }
    if (s.Right != 0) {
      IndexNode r = ReadNode(idx, order, s.Right);
      r.Parent = s.Parent;
      WriteNode(idx, r);
    }
    d.SetKey(s.KeyView());
    d.RecNo = s.RecNo;
    WriteNode(idx, d);
    idx.FreeNode = s.NodeNo;
  }
  idx.Cur = d;
}

bool IndexEof() {
  IndexControl* c = OrderControl(1);
  return c ? c->Eof : false;
}
bool IndexBof() {
  IndexControl* c = OrderControl(1);
  return c ? c->Bof : false;
}
void SetIndexEof() {
  if (IndexControl* c = OrderControl(1)) c->Eof = true;
}
void SetIndexBof() {
  if (IndexControl* c = OrderControl(1)) c->Bof = true;
}

}  // namespace engine

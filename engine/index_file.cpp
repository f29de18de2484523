#include "engine/index_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/str_utils.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace engine {

AreaIndexes IndexAreas[kIndexAreas + 1];

bool ExactKeys = false;
std::uint8_t SoundexLength = 4;
bool FlushAfterWrite = false;
std::uint8_t WorkOrder = 1;
bool NearestMode = false;
bool IndexOnlyFind = false;
bool AtFirst = false;
bool AtLast = false;
bool WentLeft = false;
bool ShowIndexProgress = false;

namespace {

using base::UpperAscii;

}  // namespace

void IndexNode::SetKey(std::string_view k) {
  std::size_t n = std::min<std::size_t>(k.size(), kMaxKeyLen);
  std::memset(Key, 0, sizeof Key);
  std::memcpy(Key, k.data(), n);
  KeyLen = static_cast<std::uint8_t>(n);
}

// Fields sit little-endian at fixed offsets that DecodeHeader must match. Bytes 11, 12 and 17 to
// 20 carry nothing and stay zero from the memset.
void EncodeHeader(const IndexHeader& h, std::uint8_t* out) {
  std::memset(out, 0, kHeaderBytes);
  base::PutLe16(out + 0, h.Signature);
  base::PutLeInt32(out + 2, h.FirstRec);
  base::PutLeInt32(out + 6, h.LastRec);
  out[10] = h.KeyLen;
  base::PutLeInt32(out + 13, h.RecCount);
}

IndexHeader DecodeHeader(const std::uint8_t* in) {
  IndexHeader h;
  h.Signature = base::GetLe16(in + 0);
  h.FirstRec = base::GetLeInt32(in + 2);
  h.LastRec = base::GetLeInt32(in + 6);
  h.KeyLen = in[10];
  h.RecCount = base::GetLeInt32(in + 13);
  return h;
}

// Stores the index's key length, not the node's, so that the nodes of a file are all one size: a
// 6-byte key in an index of key length 10 is followed by 4 zero bytes and recorded as 10 long.
void EncodeNode(const IndexNode& n, int keyLen, std::uint8_t* out) {
  base::PutLeInt32(out + 0, n.RecNo);
  base::PutLeInt32(out + 4, n.NodeNo);
  base::PutLeInt32(out + 8, n.Right);
  base::PutLeInt32(out + 12, n.Left);
  base::PutLeInt32(out + 16, n.Parent);
  out[20] = static_cast<std::uint8_t>(keyLen);
  std::memset(out + 21, 0, static_cast<std::size_t>(keyLen));
  std::memcpy(out + 21, n.Key, std::min<std::size_t>(n.KeyLen, static_cast<std::size_t>(keyLen)));
}

IndexNode DecodeNode(const std::uint8_t* in, int keyLen) {
  IndexNode n;
  n.RecNo = base::GetLeInt32(in + 0);
  n.NodeNo = base::GetLeInt32(in + 4);
  n.Right = base::GetLeInt32(in + 8);
  n.Left = base::GetLeInt32(in + 12);
  n.Parent = base::GetLeInt32(in + 16);
  n.KeyLen = in[20];
  std::memcpy(n.Key, in + 21, static_cast<std::size_t>(keyLen));
  return n;
}

// Nothing after a call runs; destructors such as those of Restore and OpenGuard undo half-done
// work on the way up. An IndexEntry or IndexEntryVoid must be further up to catch the throw.
[[noreturn]] void IndexError(int code, std::string_view text) {
  std::string t(text.substr(0, 255));
  base::SetBaseError(code, t);
  throw IndexUnwind{};
}

[[noreturn]] void CorruptIndex(const IndexControl& idx, std::string_view what) {
  IndexError(base::kErrCorrupted, "Index file corrupted. \r\n" + std::string(what) + " " + idx.DiskPath);
}

[[noreturn]] void CountMismatch(const IndexControl& idx) {
  IndexError(base::kErrCorrupted,
             "Index file corrupted. \r\nRecord count mismatch between " + idx.DiskPath + " and " + TablePath());
}

std::string NumText(long long n) { return std::to_string(n); }

// Counts positions in Active, which SET_ORDER_TO rearranges, so position 1 is the controlling
// index and may have been opened as another order.
IndexControl* OrderControl(int order) {
  int a = base::CurrentArea;
  if (a < 1 || a > kIndexAreas || order < 1 || order > kMaxOrders) return nullptr;
  return IndexAreas[a].Active[static_cast<std::size_t>(order)];
}

bool IsControlling(const IndexControl& idx) {
  if (idx.Area < 1 || idx.Area > kIndexAreas) return false;
  return IndexAreas[idx.Area].Active[1] == &idx;
}

bool TablePresent() {
  if (!base::TableHooks.CurrentDbfName || !base::TableHooks.RecCount ||
      !base::TableHooks.RecNo || !base::TableHooks.GoPhysical)
    return false;
  return !base::TableHooks.CurrentDbfName().empty();
}

std::string TablePath() { return base::CallSlotOr(base::TableHooks.CurrentDbfName, std::string()); }
std::int32_t TableRecCount() { return base::CallSlotOr(base::TableHooks.RecCount, 0); }
std::int32_t TableRecNo() { return base::CallSlotOr(base::TableHooks.RecNo, 0); }
void TableGo(std::int32_t n) { base::CallSlot(base::TableHooks.GoPhysical, n); }
bool TableVisible() { return base::CallSlotOr(base::TableHooks.RecordVisible, true); }
bool TableReadOnly() { return base::CallSlotOr(base::TableHooks.ReadOnlyTable, false); }

// FileRecords counts the header too, so 10 nodes give 11 records and a bound of 13, which a walk
// that visits each node once cannot reach.
std::int64_t StepLimit(const IndexControl& idx) { return idx.FileRecords + 2; }

IndexNode ScratchNode(std::int32_t parent) {
  IndexNode n;
  n.NodeNo = -1;
  n.Parent = parent;
  return n;
}

namespace {

// Sum of the held bytes of all indexes; HeldRoom and the HeldNodes destructor must change it
// together with the vectors, or the shared budget is misjudged.
std::size_t heldTotal = 0;

// Makes room for node n among the held nodes, within the budget; false when
// the budget has no room left (the index then stops holding its nodes).
bool HeldRoom(IndexControl& idx, std::int32_t n) {
  HeldNodes& h = idx.Held;
  std::size_t need = (static_cast<std::size_t>(n) + 1) * static_cast<std::size_t>(idx.NodeSize);
  if (need <= h.bytes.size()) return true;
  // Growing by half saves a reallocation for each appended node: 300 bytes become 450 where 310
  // would do. Should that exceed the budget, the exact need is tried before holding is given up.
  std::size_t grown = std::max(need, h.bytes.size() + h.bytes.size() / 2);
  std::size_t budget = platform::MaxAvail();
  if (heldTotal - h.bytes.size() + grown > budget) grown = need;
  if (heldTotal - h.bytes.size() + grown > budget) {
    heldTotal -= h.bytes.size();
    h.bytes.clear();
    h.bytes.shrink_to_fit();
    h.on = false;
    return false;
  }
  heldTotal += grown - h.bytes.size();
  // The added bytes must be zero, because ReadNode takes a node number of 0 as not read yet.
  h.bytes.resize(grown, 0);
  return true;
}

std::uint8_t* HeldSlot(IndexControl& idx, std::int32_t n) {
  if (!idx.Held.on) return nullptr;
  std::size_t at = static_cast<std::size_t>(n) * static_cast<std::size_t>(idx.NodeSize);
  if (at + static_cast<std::size_t>(idx.NodeSize) > idx.Held.bytes.size()) return nullptr;
  return idx.Held.bytes.data() + at;
}

// Slot n serves node n alone, so nothing needs evicting and nodes above 256 bypass the cache.
IndexNode* CacheSlot(IndexControl& idx, std::int32_t n) {
  if (n < 1 || n > kCacheSlots || !IsControlling(idx)) return nullptr;
  auto& cache = IndexAreas[idx.Area].Cache;
  if (!cache) return nullptr;
  return &(*cache)[static_cast<std::size_t>(n)];
}

IndexNode ReadFromFile(IndexControl& idx, std::int32_t n) {
  std::uint8_t buf[kNodeBufBytes];
  auto size = static_cast<std::size_t>(idx.NodeSize);
  std::size_t got = 0;
  int rc = platform::FileReadAt(idx.Handle, static_cast<std::int64_t>(n) * idx.NodeSize, buf, size, got);
  if (rc != 0) IndexError(rc, "Error reading index file: " + idx.DiskPath);
  if (got != size) CorruptIndex(idx, "Node " + NumText(n) + " cut short in");
  IndexNode node = DecodeNode(buf, idx.KeyLen);
  if (node.NodeNo != n || node.KeyLen != idx.KeyLen)
    CorruptIndex(idx, "Node " + NumText(n) + " does not hold itself in");
  auto bad = [&](std::int32_t link) { return link < 0 || link >= idx.FileRecords || link == n; };
  if (bad(node.Left) || bad(node.Right) || (node.Parent != 0 && bad(node.Parent)) ||
      (n == 1 && node.Parent != 0) || (n != 1 && node.Parent == 0))
    CorruptIndex(idx, "Node " + NumText(n) + " links outside the tree in");
  // A node names a record of the table; only the root of an index of an
  // empty table names none.
  if (base::TableHooks.RecCount) {
    std::int32_t count = base::TableHooks.RecCount();
    if (node.RecNo < 0 || node.RecNo > count || (node.RecNo == 0 && count > 0))
      CorruptIndex(idx, "Node " + NumText(n) + " names no record of the table in");
  }
  return node;
}

}  // namespace

IndexNode ReadNode(IndexControl& idx, int order, std::int32_t n) {
  if (n == -1) return idx.Cur.NodeNo == -1 ? idx.Cur : ScratchNode(0);
  if (n == 0)
    IndexError(base::kErrInternal, "Invalid Node Number (0) in DBF Area " + NumText(idx.Area) + ", Order " +
                                       NumText(order) + " " + idx.DiskPath);
  if (n < 0 || n >= idx.FileRecords) CorruptIndex(idx, "Node " + NumText(n) + " past the end of");
  if (std::uint8_t* held = HeldSlot(idx, n)) {
    if (base::GetLeInt32(held + 4) != 0) return DecodeNode(held, idx.KeyLen);
    IndexNode node = ReadFromFile(idx, n);
    EncodeNode(node, idx.KeyLen, held);
    return node;
  }
  if (IndexNode* slot = CacheSlot(idx, n)) {
    if (slot->NodeNo == 0) *slot = ReadFromFile(idx, n);
    return *slot;
  }
  return ReadFromFile(idx, n);
}

IndexNode& LoadNode(IndexControl& idx, int order, std::int32_t n) {
  if (n == -1) {
    if (idx.Cur.NodeNo != -1) idx.Cur = ScratchNode(0);
    return idx.Cur;
  }
  IndexNode node = ReadNode(idx, order, n);
  idx.Cur = node;
  return idx.Cur;
}

void WriteNode(IndexControl& idx, const IndexNode& node) {
  std::uint8_t buf[kNodeBufBytes];
  EncodeNode(node, idx.KeyLen, buf);
  std::int32_t n = node.NodeNo;
  if (n < 1) IndexError(base::kErrInternal, "Invalid Node Number (" + NumText(n) + ") in " + idx.DiskPath);
  int rc = platform::FileWriteAt(idx.Handle, static_cast<std::int64_t>(n) * idx.NodeSize, buf,
                                 static_cast<std::size_t>(idx.NodeSize));
  if (rc != 0) IndexError(rc, "Error writing index file: " + idx.DiskPath);
  if (n >= idx.FileRecords) idx.FileRecords = n + 1;
  if (idx.Held.on && HeldRoom(idx, n)) std::memcpy(HeldSlot(idx, n), buf, static_cast<std::size_t>(idx.NodeSize));
  if (IndexNode* slot = CacheSlot(idx, n)) *slot = DecodeNode(buf, idx.KeyLen);
  if (idx.Cur.NodeNo == n) idx.Cur = DecodeNode(buf, idx.KeyLen);
  if (FlushAfterWrite) FlushIndexFile(idx);
  idx.Dirty = true;
}

HeldNodes::~HeldNodes() { heldTotal -= bytes.size(); }

bool HoldNodes(IndexControl& idx) {
  if (idx.Held.on || idx.NoCache || idx.FileRecords < 1) return false;
  HeldNodes& h = idx.Held;
  std::size_t size = static_cast<std::size_t>(idx.FileRecords) * static_cast<std::size_t>(idx.NodeSize);
  if (heldTotal + size > platform::MaxAvail()) return false;
  // The whole file in one read; records the file does not hold read as 0,
  // and are read from it when they are wanted.
  h.bytes.assign(size, 0);
  heldTotal += size;
  h.on = true;
  std::size_t got = 0;
  int rc = platform::FileReadAt(idx.Handle, 0, h.bytes.data(), size, got);
  if (rc != 0) IndexError(rc, "Error reading index file: " + idx.DiskPath);
  if (got < size) CorruptIndex(idx, "File cut short:");
  return true;
}

std::size_t HeldNodeBytes() { return heldTotal; }

void WriteIndexHeader(IndexControl& idx) {
  std::uint8_t buf[kNodeBufBytes] = {};
  EncodeHeader(idx.Header, buf);
  int rc = platform::FileWriteAt(idx.Handle, 0, buf, static_cast<std::size_t>(idx.NodeSize));
  if (rc != 0) IndexError(rc, "Error writing index file: " + idx.DiskPath);
  if (idx.FileRecords < 1) idx.FileRecords = 1;
  idx.Dirty = false;
}

void FlushIndexFile(IndexControl& idx) {
  int rc = platform::FileCommit(idx.Handle);
  if (rc != 0) IndexError(rc, "Unable to flush file  [Index4.FlushFile]");
}

bool IsBlankName(std::string_view name) {
  for (char c : name)
    if (c != ' ') return false;
  return true;
}

// Takes options off the end one at a time: "cust nocache Descending" loses the last word, then the
// other, and becomes CUST.IND in the current directory. Given is taken before slashes, extension
// and directory are worked in.
IndexName ParseIndexName(std::string_view name) {
  IndexName r;
  std::string spelt(name);
  // The options are words after the file name (in any order and case); the
  // same words inside the path are part of the name.
  for (bool more = true; more;) {
    more = false;
    spelt.erase(spelt.find_last_not_of(' ') + 1);
    std::string upper = UpperAscii(spelt);
    for (auto [opt, flag] : {std::pair{" NOCACHE", &r.NoCache}, std::pair{" SOUNDEX", &r.Soundex},
                             std::pair{" DESCENDING", &r.Descending}}) {
      std::size_t n = std::strlen(opt);
      if (upper.size() > n && upper.compare(upper.size() - n, n, opt) == 0) {
        spelt.erase(spelt.size() - n);
        *flag = true;
        more = true;
        break;
      }
    }
  }
  auto trim = [](std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    std::size_t e = s.find_last_not_of(' ');
    s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  trim(spelt);
  r.Given = UpperAscii(spelt);
  for (char& c : spelt)
    if (c == '\\') c = '/';
  // The dot is looked for after the last slash, so "data.v2/cust" still gets the extension and
  // becomes "data.v2/cust.IND".
  std::string base = spelt.substr(spelt.rfind('/') == std::string::npos ? 0 : spelt.rfind('/') + 1);
  if (base.find('.') == std::string::npos) spelt += ".IND";
  std::filesystem::path p(spelt);
  if (!p.is_absolute()) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    p = cwd / p;
  }
  p = p.lexically_normal();
  r.DiskPath = platform::ResolvePath(p.string());
  r.Name = UpperAscii(p.string());
  return r;
}

int FindOpenIndex(const std::string& fullName, int* orderOut) {
  for (int a = 1; a <= kSearchedAreas; ++a)
    for (int o = 1; o <= kMaxOrders; ++o) {
      IndexControl* c = IndexAreas[a].Active[static_cast<std::size_t>(o)];
      if (c && c->Name == fullName) {
        if (orderOut) *orderOut = o;
        return a;
      }
    }
  return 0;
}

void ReadIndexHeader(IndexControl& idx) {
  std::uint8_t buf[kNodeBufBytes];
  std::int64_t size = 0;
  int rc = platform::FileSize(idx.Handle, size);
  if (rc != 0) IndexError(rc, "Error reading index file: " + idx.DiskPath);
  std::size_t got = 0;
  rc = platform::FileReadAt(idx.Handle, 0, buf, kHeaderBytes, got);
  if (rc != 0) IndexError(rc, "Error reading index file: " + idx.DiskPath);
  if (got != static_cast<std::size_t>(kHeaderBytes)) CorruptIndex(idx, "File too short:");
  idx.Header = DecodeHeader(buf);
  idx.Bof = idx.Header.FirstRec == 0;
  idx.Eof = idx.Header.LastRec == 0;
  idx.KeyLen = idx.Header.KeyLen;
  idx.NodeSize = idx.KeyLen + kNodeFixedBytes;
  if (idx.Header.Signature != kIndexSignature)
    IndexError(base::kErrIndexVersion, "Index file version mismatch: " + idx.DiskPath);
  // One record behind the table is an append cut short before its key went
  // in; the open finishes it.
  const IndexHeader& h = idx.Header;
  const std::int32_t count = TableRecCount();
  const bool behind = h.RecCount == count - 1;
  if (h.RecCount != count && !behind)
    CountMismatch(idx);
  if (idx.KeyLen > kMaxKeyLen) CorruptIndex(idx, "Key length " + NumText(idx.KeyLen) + " too long in");
  idx.FileRecords = size / idx.NodeSize;
  if (idx.FileRecords < 2) CorruptIndex(idx, "File too short:");
  if (idx.FileRecords > 0x7FFFFFFF) CorruptIndex(idx, "File too long:");
  // Every record has its node; the first and last keys name a record exactly
  // when there is one (the last append's when it was cut short after them).
  if (h.RecCount < 0 || idx.FileRecords - 1 < h.RecCount) CorruptIndex(idx, "Fewer nodes than records in");
  auto badEnd = [&](std::int32_t rec) {
    if (behind) return rec < 0 || rec > count;  // the finishing of the append sets them
    return rec < 0 || rec > h.RecCount || (rec == 0) != (h.RecCount == 0);
  };
  if (badEnd(h.FirstRec) || badEnd(h.LastRec)) CorruptIndex(idx, "First or last record out of step in");
  idx.Cur = IndexNode{};
}

}  // namespace engine

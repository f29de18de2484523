// Index files: one binary search tree on disk, one node per file record.
// Record 0 is the header; node 1 is always the root. This module holds the
// byte layout, the per-index control record, the per-area order tables, the
// node reads and writes with the node cache, the opening checks, and the
// module's error routine with its recovery points.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/hooks.h"
#include "base/scope_restore.h"

namespace engine {

constexpr int kMaxKeyLen = 100;
constexpr int kMaxOrders = 16;
constexpr int kIndexAreas = 35;       // areas 1..35 have room
constexpr int kSearchedAreas = 34;    // searches and the exit cover 1..34
constexpr int kHeaderBytes = 21;
constexpr int kNodeFixedBytes = 21;   // node size = key length + 21
constexpr int kCacheSlots = 256;
constexpr std::size_t kCacheBytes = 30976;  // 256 slots of 121 bytes
constexpr std::size_t kNodeBufBytes = 121;
constexpr std::uint16_t kIndexSignature = 0x4B31;  // "1K" on disk

// Record 0 (only its first 21 bytes carry data).
struct IndexHeader {
  std::uint16_t Signature = kIndexSignature;
  std::int32_t FirstRec = 0;
  std::int32_t LastRec = 0;
  std::uint8_t KeyLen = 0;
  std::int32_t RecCount = 0;
};

// One tree node; NodeNo -1 marks the area's scratch node (a position outside
// the keys: after the last key when Parent names the last node, nowhere when
// Parent is 0).
struct IndexNode {
  std::int32_t RecNo = 0;
  std::int32_t NodeNo = 0;
  std::int32_t Right = 0;
  std::int32_t Left = 0;
  std::int32_t Parent = 0;
  std::uint8_t KeyLen = 0;
  char Key[kMaxKeyLen] = {};
  std::string_view KeyView() const { return std::string_view(Key, KeyLen); }
  void SetKey(std::string_view k);
};

void EncodeHeader(const IndexHeader& h, std::uint8_t* out /* kHeaderBytes */);
IndexHeader DecodeHeader(const std::uint8_t* in /* kHeaderBytes */);
// A node's record of keyLen + 21 bytes.
void EncodeNode(const IndexNode& n, int keyLen, std::uint8_t* out);
IndexNode DecodeNode(const std::uint8_t* in, int keyLen);

// The nodes of one index held in memory, each as the file holds it (a node
// whose number reads 0 has not been read yet), while the file fits the
// budget: the largest free block, shared by every index that holds its nodes.
struct HeldNodes {
  bool on = false;
  std::vector<std::uint8_t> bytes;  // node n at n x the node size
  HeldNodes() = default;
  HeldNodes(const HeldNodes&) = delete;
  HeldNodes& operator=(const HeldNodes&) = delete;
  ~HeldNodes();  // gives its bytes back to the budget
};

// One open index.
struct IndexControl {
  int Handle = -1;
  std::string Name;        // full upper-case path (which file it is)
  std::string DiskPath;    // the path the file is opened by, as messages show it
  std::uint8_t KeyLen = 0;
  bool Descending = false;
  bool Soundex = false;
  bool NoCache = false;
  base::KeyMakerProc KeyMaker = nullptr;
  std::int32_t NodeSize = kNodeFixedBytes;
  IndexHeader Header;
  std::string SavedKey;    // stored-form key as of the last SaveKeys
  IndexNode Cur;           // the current node (scratch when NodeNo is -1)
  bool Bof = false;
  bool Eof = false;
  bool Dirty = false;
  std::int64_t FileRecords = 0;  // records in the file (header included)
  std::int32_t FreeNode = 0;     // node number left by the last removal
  // The node reached from node 1 by Right links to their end (0 = not known):
  // a key not below its key hangs there, so appends in key order need not
  // walk down the whole chain of right links.
  std::int32_t RightEnd = 0;
  // The leaf the last insertion hung its key at (0 = not known) and the
  // lowest key above the place of that leaf (none when LeafBounded is
  // false): a key from the leaf's key up to below that bound hangs right of
  // the leaf, so ascending appends below a higher key need not walk down.
  std::int32_t LastLeaf = 0;
  bool LeafBounded = false;
  std::string LeafBound;
  // Steps in key order since a search last placed the index (forward counts
  // up, backward down): in a sound tree never more than the table's records,
  // so a walk of many calls that runs in a circle is found.
  std::int64_t WalkSteps = 0;
  int Area = 0;                  // the work area it is open in
  HeldNodes Held;                // every node in memory (not with NOCACHE)
};

// The indexes of one work area.
struct AreaIndexes {
  std::array<IndexControl*, kMaxOrders + 1> Opened{};  // by opening order
  std::array<IndexControl*, kMaxOrders + 1> Active{};  // [1] controls the area
  std::uint8_t SelectedOrder = 1;
  std::unique_ptr<std::array<IndexNode, kCacheSlots + 1>> Cache;  // slot n = node n
  bool HasScratch = false;
};

extern AreaIndexes IndexAreas[kIndexAreas + 1];

// Module settings and state.
extern bool ExactKeys;
extern std::uint8_t SoundexLength;
extern bool FlushAfterWrite;
extern std::uint8_t WorkOrder;
extern bool NearestMode;
extern bool IndexOnlyFind;
extern bool AtFirst;
extern bool AtLast;
extern bool WentLeft;
extern bool ShowIndexProgress;

// The unwinding that abandons an index operation up to its entry.
struct IndexUnwind {};

// Stores code and text in the shared error state (showing it while errors are
// shown), then abandons the operation up to the innermost entry.
[[noreturn]] void IndexError(int code, std::string_view text);
// Error 222 with the corrupt-file text for the index.
[[noreturn]] void CorruptIndex(const IndexControl& idx, std::string_view what);
// Error 222: the index does not count the table's records.
[[noreturn]] void CountMismatch(const IndexControl& idx);

// An entry of the module: runs body; when an error abandons it, returns fail.
template <class R, class F>
R IndexEntry(R fail, F&& body) {
  try {
    return body();
  } catch (const IndexUnwind&) {
    return fail;
  }
}
template <class F>
void IndexEntryVoid(F&& body) {
  try {
    body();
  } catch (const IndexUnwind&) {
  }
}

using base::Restore;

// The control record at position order (1..16) of the current area's
// arrangement; nullptr when not open.
IndexControl* OrderControl(int order);
bool IsControlling(const IndexControl& idx);
bool TablePresent();  // the engine is there and the area has a table
std::string TablePath();
// The table engine's slots as the index module calls them; with no engine:
// no records, nowhere to go, every record visible.
std::int32_t TableRecCount();
std::int32_t TableRecNo();
void TableGo(std::int32_t n);
bool TableVisible();
// The table is open only for reading (its indexes are then read, never written).
bool TableReadOnly();

// Node access. LoadNode makes node n current (-1: the scratch node); node 0
// is error 254; numbers outside the file and records that do not hold the
// node they should are error 222.
IndexNode& LoadNode(IndexControl& idx, int order, std::int32_t n);
IndexNode ReadNode(IndexControl& idx, int order, std::int32_t n);  // no move
void WriteNode(IndexControl& idx, const IndexNode& node);
// Holds the index's nodes in memory from now on when its file fits what is
// left of the budget: the whole file is read at once (true), and every write
// goes to the file before it goes into memory. False when it does not fit
// (or with NOCACHE): each node is then read when it is wanted.
bool HoldNodes(IndexControl& idx);
// Bytes of nodes held by every open index.
std::size_t HeldNodeBytes();
void WriteIndexHeader(IndexControl& idx);
void FlushIndexFile(IndexControl& idx);
IndexNode ScratchNode(std::int32_t parent);
// The bound on steps of any walk over the file's nodes (a longer walk is a
// cycle of links).
std::int64_t StepLimit(const IndexControl& idx);

// Index names: upper-cased, options taken out, made a full path with the
// extension IND when it has none.
struct IndexName {
  std::string Name;      // full upper-case path
  std::string DiskPath;  // the same path as the program spelt it
  std::string Given;     // the name upper-cased with its options taken out
  bool NoCache = false;
  bool Soundex = false;
  bool Descending = false;
};
IndexName ParseIndexName(std::string_view name);
bool IsBlankName(std::string_view name);
// The area (1..34) and order where the index of that full name is open; 0.
int FindOpenIndex(const std::string& fullName, int* orderOut = nullptr);
std::string NumText(long long n);

// Opening checks on a file already open: reads the header, checks the
// signature (223), the key length, the file's size against the header's
// count and the first and last record numbers against it (222); fills
// KeyLen, NodeSize, Header and FileRecords.
void ReadIndexHeader(IndexControl& idx);

}  // namespace engine

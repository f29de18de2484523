/*
 * Builds an index file from the records of the current table. Keys are gathered in physical record
 * order into fixed-size entries, sorted in a set of page buffers that spill to a temporary sort
 * file when they overflow, and turned into a binary tree of nodes numbered from 1, with the header
 * in slot 0. The tree is built in a work file that takes the index's name by a rename once it is
 * complete, so an error before that leaves an existing index as it was. The handles and names of
 * both temporary files are kept in file-level variables, where the cleanup routine can find them
 * without a running build's objects. INDEX_ON and REINDEX wrap the build with the closing and
 * reopening of indexes, since an index that is open is refused.
 */
#include "engine/index_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "engine/index_file.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace engine {

const char* const kSortFileName = "843~~567.$$$";
bool IndexBuildInProgress = false;

namespace {

// -1 means that no sort file exists. It is set after the file has been created, so cleanup erases
// the file just when this build made it.
int SortHandle = -1;  // the open sort file of the running build
std::string BuildTempName;  // the running build's new tree, until it replaces the index
int BuildTempHandle = -1;

constexpr std::int64_t kSortRecord = 128;

void Spin() {
  base::CallSlot(base::TableHooks.SpinnerStep);
}

void Progress(const char* text) {
  if (!ShowIndexProgress) return;
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// The sort workspace of one build.
struct SortWork {
  std::string indexName;
  int keyLen = 0;
  int entrySize = 0;
  int bufferCount = 0;
  std::int64_t pageUnits = 0;
  std::int64_t pageBytes = 0;
  std::int64_t entriesPerPage = 0;
  std::vector<std::vector<std::uint8_t>> buf;
  std::vector<std::int64_t> bufPage;
  std::vector<char> changed;
  std::vector<std::uint8_t> pivot, exch;
  std::int64_t total = 0;
  std::int64_t fillPage = 0;
  std::int64_t fillIndex = 0;

  // Runs when BuildIndexTree is left, and does nothing if the sort stayed in memory or
  // EraseLeftoverBuildFiles has already reset the handle.
  ~SortWork() { CloseSortFile(); }

  static void CloseSortFile() {
    if (SortHandle >= 0) {
      platform::FileClose(SortHandle);
      SortHandle = -1;
      platform::FileErase(kSortFileName);
    }
  }

  std::int64_t PageOf(std::int64_t n) const { return n / entriesPerPage; }

  void WritePage(int b) {
    if (int seek = platform::FileSeek(SortHandle, bufPage[static_cast<std::size_t>(b)] * pageBytes); seek != 0)
      IndexError(seek, "Error reading sort page.  [Index_On]");
    int rc = platform::FileWrite(SortHandle, buf[static_cast<std::size_t>(b)].data(),
                                 static_cast<std::size_t>(pageBytes));
    if (rc != 0) IndexError(rc, "Write error - disk full. [Index_On]");
  }

  // Pages reach the sort file as whole pages, even a last one that is partly filled, so a short
  // read here is an error and not the normal end of the data.
  void ReadPage(int b, std::int64_t page) {
    auto ub = static_cast<std::size_t>(b);
    if (int seek = platform::FileSeek(SortHandle, page * pageBytes); seek != 0)
      IndexError(seek, "Error reading sort page. [Index_On]");
    std::size_t got = 0;
    int rc = platform::FileRead(SortHandle, buf[ub].data(), static_cast<std::size_t>(pageBytes), got);
    if (rc != 0) IndexError(rc, "Error reading sort page. [Index_On]");
    if (got != static_cast<std::size_t>(pageBytes))
      IndexError(base::kErrUnexpectedEof, "Error reading sort page. [Index_On]");
    bufPage[ub] = page;
    changed[ub] = 0;
  }

  // Entry n made resident while the pages of entries a and b stay.
  std::uint8_t* Resident(std::int64_t n, std::int64_t a, std::int64_t b, int* bufOut = nullptr) {
    // The returned pointer holds until a later call reuses its buffer. A caller that still needs
    // two other entries names them as a and b, which bars their pages from being replaced.
    std::int64_t page = PageOf(n);
    std::int64_t off = (n % entriesPerPage) * entrySize;
    for (int i = 0; i < bufferCount; ++i)
      if (bufPage[static_cast<std::size_t>(i)] == page) {
        if (bufOut) *bufOut = i;
        return buf[static_cast<std::size_t>(i)].data() + off;
      }
    // At most two buffers are barred, so with the minimum of three buffers, each holding a
    // different page, one can be found. The first that qualifies is taken, and its page is written
    // back if it was changed, or its exchanges would be lost.
    std::int64_t pa = PageOf(a), pb = PageOf(b);
    int chosen = -1;
    for (int i = 0; i < bufferCount && chosen < 0; ++i) {
      std::int64_t p = bufPage[static_cast<std::size_t>(i)];
      if (p != pa && p != pb) chosen = i;
    }
    if (chosen < 0) IndexError(base::kErrInternal, "Failure sorting keys. [Index_On]");
    if (changed[static_cast<std::size_t>(chosen)]) WritePage(chosen);
    ReadPage(chosen, page);
    if (bufOut) *bufOut = chosen;
    return buf[static_cast<std::size_t>(chosen)].data() + off;
  }

  // Entries are filled in sequence. The first bufferCount pages stay in memory; from then on the
  // last buffer alone is reused for each new page, while the pages in the other buffers remain
  // resident for the sort.
  void Add(std::int32_t rec, const std::string& key) {
    if (fillIndex == 0 && fillPage >= bufferCount) {
      // This is the first page that has no buffer of its own, so the sort file is created now and
      // the pages before the last buffer's are written in order. A table that exactly fills the
      // buffers does not get here, because no further entry arrives.
      if (fillPage == bufferCount) {
        platform::FileErase(kSortFileName);
        int h = -1;
        int rc = platform::FileCreateNew(kSortFileName, h);
        if (rc != 0) IndexError(rc, "Failure sorting keys. [Index_On]");
        SortHandle = h;
        for (int i = 0; i + 1 < bufferCount; ++i) WritePage(i);
      }
      // The last buffer holds the full page before fillPage. It must be written under its old page
      // number before bufPage is changed, since the write position comes from bufPage.
      WritePage(bufferCount - 1);
      bufPage[static_cast<std::size_t>(bufferCount - 1)] = fillPage;
    }
    int b = static_cast<int>(fillPage < bufferCount ? fillPage : bufferCount - 1);
    // An entry is the record number (4 bytes, low byte first), a length byte, the key, and the
    // record number's low 16 bits, high byte first. Record 258 with the key ABC gives 02 01 00 00,
    // 05, 41 42 43, 01 02: 10 bytes, which is keyLen + 7.
    std::uint8_t* e = buf[static_cast<std::size_t>(b)].data() + fillIndex * entrySize;
    auto u = static_cast<std::uint32_t>(rec);
    base::PutLe32(e, u);
    e[4] = static_cast<std::uint8_t>(keyLen + 2);
    std::memcpy(e + 5, key.data(), static_cast<std::size_t>(keyLen));
    e[5 + keyLen] = static_cast<std::uint8_t>(u >> 8);
    e[6 + keyLen] = static_cast<std::uint8_t>(u);
    ++total;
    if (++fillIndex == entriesPerPage) {
      fillIndex = 0;
      ++fillPage;
    }
  }

  // Skips the record number and the length byte, then compares the key and the two bytes after it.
  // Those two are stored high byte first so that memcmp orders them as a number: for equal keys,
  // record 3 (00 03) comes before record 258 (01 02).
  int Compare(const std::uint8_t* x, const std::uint8_t* y) const {
    return std::memcmp(x + 5, y + 5, static_cast<std::size_t>(keyLen + 2));
  }

  // Swaps entries i and j while the page of m stays resident as well if a buffer allows it; only
  // the two pages named in each call are sure to stay.
  void Exchange(std::int64_t i, std::int64_t j, std::int64_t m) {
    int bi = 0, bj = 0;
    std::uint8_t* ei = Resident(i, j, m, &bi);
    std::memcpy(exch.data(), ei, static_cast<std::size_t>(entrySize));
    std::uint8_t* ej = Resident(j, i, m, &bj);
    // The pointer to i is fetched again after j has been made resident. This call names j, so ej
    // stays valid through both copies.
    ei = Resident(i, j, m, &bi);
    std::memcpy(ei, ej, static_cast<std::size_t>(entrySize));
    std::memcpy(ej, exch.data(), static_cast<std::size_t>(entrySize));
    changed[static_cast<std::size_t>(bi)] = 1;
    changed[static_cast<std::size_t>(bj)] = 1;
  }

  // A quicksort over entry numbers from 0 to total - 1, with the pending ranges on an explicit
  // stack. Entries are reached through Resident, so the same code serves a sort in memory and one
  // that pages to disk.
  void Sort() {
    struct Range {
      std::int64_t l, r;
    };
    std::vector<Range> stack;  // grows past 20 ranges for the largest tables
    if (total > 0) stack.push_back({0, total - 1});
    while (!stack.empty()) {
      Range rg = stack.back();
      stack.pop_back();
      std::int64_t L = rg.l, R = rg.r;
      while (L < R) {
        std::int64_t i = L, j = R, m = (L + R) / 2;
        // The pivot is copied out because the exchanges below may move the middle entry, and its
        // page may leave memory during the scans.
        std::memcpy(pivot.data(), Resident(m, i, j), static_cast<std::size_t>(entrySize));
        do {
          Spin();
          while (Compare(Resident(i, j, m), pivot.data()) < 0) ++i;
          while (Compare(pivot.data(), Resident(j, i, m)) < 0) --j;
          if (i <= j) {
            if (i != j) Exchange(i, j, m);
            ++i;
            --j;
          }
        } while (i <= j);
        // The larger part is put on the stack and the smaller one is sorted next. The range in
        // hand at least halves with each push, so the stack grows with the logarithm of the entry
        // count, even for badly split data.
        if (j - L < R - i) {
          if (i < R) stack.push_back({i, R});
          R = j;
        } else {
          if (L < j) stack.push_back({L, j});
          L = i;
        }
      }
    }
  }

  // Sorted entry n, counted from 1.
  const std::uint8_t* Sorted(std::int64_t n) {
    if (n - 1 < 0) IndexError(base::kErrInternal, "Sequence Number less than 0 [MakeIndex/IndexOn]");
    if (n - 1 >= total) IndexError(base::kErrInternal, "Sequence Number greater than Max [MakeIndex/IndexOn]");
    // The pointer lasts until another call reuses the buffer, so the tree builder copies an entry
    // before it asks for the next one.
    return Resident(n - 1, total - 1, total - 1);
  }
};

// The nodes of a build, put together in memory when the whole file fits
// what is left of the budget and written in large blocks once the tree is
// complete; otherwise (empty) each node is written as it is made.
struct NodeImage {
  std::vector<std::uint8_t> bytes;  // node n at n x the node size
};

constexpr std::size_t kBuildBlock = std::size_t{1} << 20;

void WriteBuiltNode(IndexControl& idx, NodeImage& image, const IndexNode& n, bool inBuild) {
  const auto size = static_cast<std::size_t>(idx.NodeSize);
  const std::size_t at = static_cast<std::size_t>(n.NodeNo) * size;
  // A node whose slot lies inside the image goes to memory; with an empty image the test fails for
  // every node, and the node is written straight to its place in the file.
  if (at + size <= image.bytes.size()) {
    EncodeNode(n, idx.KeyLen, image.bytes.data() + at);
  } else {
    std::uint8_t out[kNodeBufBytes];
    EncodeNode(n, idx.KeyLen, out);
    int rc = platform::FileWriteAt(idx.Handle, static_cast<std::int64_t>(at), out, size);
    if (rc != 0) IndexError(rc, "Error writing index file: " + idx.DiskPath + (inBuild ? ". [Index_On]" : ""));
  }
  // FileRecords is kept one above the highest node number, the header counting as record 0. EndRec
  // relies on it to tell valid links and to bound its walk.
  if (n.NodeNo >= idx.FileRecords) idx.FileRecords = n.NodeNo + 1;
}

// The nodes held in the image, after the header's record, in blocks.
void WriteNodeImage(IndexControl& idx, const NodeImage& image) {
  // Slot 0 of the image is left out: it was never filled, and writing it would put zeros over the
  // header already in the file. An empty image writes nothing.
  const auto from = static_cast<std::size_t>(idx.NodeSize);
  for (std::size_t at = from; at < image.bytes.size(); at += kBuildBlock) {
    std::size_t n = std::min(kBuildBlock, image.bytes.size() - at);
    int rc = platform::FileWriteAt(idx.Handle, static_cast<std::int64_t>(at), image.bytes.data() + at, n);
    if (rc != 0) IndexError(rc, "Error writing index file: " + idx.DiskPath + ". [Index_On]");
  }
}

void WriteBuiltHeader(IndexControl& idx) {
  std::uint8_t out[kNodeBufBytes] = {};
  EncodeHeader(idx.Header, out);
  int rc = platform::FileWriteAt(idx.Handle, 0, out, static_cast<std::size_t>(idx.NodeSize));
  if (rc != 0) IndexError(rc, "Error writing index file: " + idx.DiskPath);
}

void BuildIndexTree(IndexControl& idx) {
  SortWork w;
  w.indexName = idx.DiskPath;
  w.keyLen = idx.KeyLen;
  w.entrySize = idx.KeyLen + 7;
  // The sort's share of memory, less two entries (pivot and exchange) and a reserve, is held
  // between 0 and 589824 bytes. At the upper limit this gives 589824 / 65536 + 1 = 10 buffers of
  // 4608 / 10 = 460 units, or 58880 bytes a page. With a 10-byte key an entry takes 17 bytes, so a
  // page holds 3463 entries and the sort file is first needed at entry 34631.
  long long avail = static_cast<long long>(std::min<std::size_t>(platform::MaxAvail(), 1u << 30)) -
                    2LL * w.entrySize - 2000;
  if (avail > 589824) avail = 589824;
  if (avail < 0) avail = 0;
  w.bufferCount = static_cast<int>(avail / 65536 + 1);
  // Resident may have to keep two pages while it loads a third.
  if (w.bufferCount < 3) w.bufferCount = 3;
  w.pageUnits = (avail / 128) / w.bufferCount;
  if (w.pageUnits > 20) w.pageUnits -= w.pageUnits % 4;
  w.pageBytes = w.pageUnits * kSortRecord;
  while (w.pageBytes > 65520) {
    w.pageUnits -= 4;
    w.pageBytes = w.pageUnits * kSortRecord;
  }
  w.entriesPerPage = w.pageBytes / w.entrySize;
  // With too little memory the page size comes out as 0 or smaller than one entry. Stopping here
  // also keeps PageOf from dividing by zero.
  if (w.entriesPerPage <= 0) IndexError(base::kErrNoMemory, "Insufficient memory to sort keys: [Index_On]");

  auto request = [&](std::size_t bytes) {
    if (platform::MaxAvail() <= bytes) IndexError(base::kErrNoMemory, "Insufficient memory to sort keys: " + idx.DiskPath);
  };
  request(static_cast<std::size_t>(w.entrySize));
  w.pivot.resize(static_cast<std::size_t>(w.entrySize));
  request(static_cast<std::size_t>(w.entrySize));
  w.exch.resize(static_cast<std::size_t>(w.entrySize));
  for (int i = 0; i < w.bufferCount; ++i) {
    request(static_cast<std::size_t>(w.pageBytes));
    w.buf.emplace_back(static_cast<std::size_t>(w.pageBytes));
    // Buffer i starts out as page i, which is what Add expects for the pages it fills before any
    // spill.
    w.bufPage.push_back(i);
    w.changed.push_back(0);
  }

  Progress("\rGenerating keys...\n");
  std::int32_t count = base::TableHooks.RecCount();
  for (std::int32_t r = 1; r <= count; ++r) {
    // The record number is passed in a copy, so nothing GoPhysical does to its argument can
    // disturb the loop.
    std::int32_t n = r;
    base::TableHooks.GoPhysical(n);
    std::string key = StoredKey(idx, idx.KeyMaker());
    // Add copies exactly keyLen bytes and the entry has room for no more, so a key of another
    // length must not get that far.
    if (key.size() != idx.KeyLen)
      IndexError(base::kErrInvalidSize, "Illegal key length detected while sorting keys [Index_On]");
    w.Add(r, key);
    if (ShowIndexProgress) std::printf("\r%d", r);
  }
  // Filling does not set the flags, and the last page in memory has not been written at all.
  // Marking every buffer as changed makes Resident save such a page before it reuses the buffer.
  for (auto& c : w.changed) c = 1;
  Progress("\r      \nSorting keys...   \n");
  w.Sort();
  Progress("Creating Index File...\n");
  NodeImage image;
  {
    // One slot for each entry plus slot 0 for the header, as node n lies at n times the node size.
    // The image is used only if it fits beside the sort buffers and the nodes already held;
    // otherwise it stays empty.
    const std::size_t size = static_cast<std::size_t>(w.total + 1) * static_cast<std::size_t>(idx.NodeSize);
    const std::size_t sortBytes = static_cast<std::size_t>(w.bufferCount) * static_cast<std::size_t>(w.pageBytes);
    const std::size_t room = platform::MaxAvail();
    if (size + sortBytes + HeldNodeBytes() <= room) image.bytes.assign(size, 0);
  }

  // The balanced tree, written with an explicit stack in the order a
  // recursive build would write it: node, left subtree, right subtree.
  struct Task {
    // The sorted entries lo to hi, counted from 1, form the subtree whose top is node; lo above hi
    // means an empty subtree.
    std::int64_t lo, hi;
    std::int32_t node, parent;
  };
  std::vector<Task> stack{{1, w.total, 1, 0}};
  std::int32_t counter = 1;
  auto sameKey = [&](const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a + 5, b + 5, static_cast<std::size_t>(w.keyLen)) == 0;
  };
  std::vector<std::uint8_t> mid(static_cast<std::size_t>(w.entrySize));
  while (!stack.empty()) {
    Task t = stack.back();
    stack.pop_back();
    if (t.lo > t.hi) continue;
    std::int64_t m = (t.lo + t.hi) / 2;
    std::memcpy(mid.data(), w.Sorted(m), mid.size());
    // Equal keys must not end up in a node's left subtree, so the node takes the first of its run.
    // For A B B B C the middle is entry 3; the search narrows 1..3 to 2, leaving entry 1 on the
    // left and 3 to 5 on the right. A table with one key throughout becomes a chain of right
    // links.
    if (m > t.lo && sameKey(w.Sorted(m - 1), mid.data())) {
      // The first of the run of equal keys within lo..m goes to this node.
      std::int64_t a = t.lo, b = m;
      while (a < b) {
        std::int64_t x = (a + b) / 2;
        if (sameKey(w.Sorted(x), mid.data())) b = x;
        else a = x + 1;
      }
      m = a;
      std::memcpy(mid.data(), w.Sorted(m), mid.size());
    }
    // Both children get their numbers before either is built, so the node can be written once with
    // its links complete. Seven different keys give the root 1 the children 2 and 3, node 2 the
    // children 4 and 5, and node 3 the children 6 and 7. A link of 0 means no child.
    std::int32_t left = (m - 1 < t.lo) ? 0 : ++counter;
    std::int32_t right = (m + 1 > t.hi) ? 0 : ++counter;
    IndexNode n;
    n.RecNo = base::GetLeInt32(mid.data());
    n.NodeNo = t.node;
    n.Right = right;
    n.Left = left;
    n.Parent = t.parent;
    n.SetKey(std::string_view(reinterpret_cast<const char*>(mid.data() + 5), static_cast<std::size_t>(w.keyLen)));
    WriteBuiltNode(idx, image, n, true);
    Spin();
    if (ShowIndexProgress) std::printf("\r%5d", t.node);
    base::CallSlot(base::ProgressHook);
    // The right part is pushed first so that the left one is taken next. An empty part is pushed
    // with node 0 and dropped at the top of the loop.
    stack.push_back({m + 1, t.hi, right, t.node});
    stack.push_back({t.lo, m - 1, left, t.node});
  }
  WriteNodeImage(idx, image);
  Progress("\n");
}

// The record number at the end of the chain of Left (or Right) links.
std::int32_t EndRec(IndexControl& idx, bool leftward) {
  // Starts at the root, node 1, and reads from the file, so the node image must have been written
  // before. The leftmost node holds the first record in key order and the rightmost the last. The
  // step count is bounded by FileRecords, so links that form a loop end in an error instead of an
  // endless walk.
  std::int32_t n = 1;
  std::uint8_t buf[kNodeBufBytes];
  for (std::int64_t steps = 0; steps <= idx.FileRecords; ++steps) {
    std::size_t got = 0;
    int rc = platform::FileReadAt(idx.Handle, static_cast<std::int64_t>(n) * idx.NodeSize, buf,
                                  static_cast<std::size_t>(idx.NodeSize), got);
    if (rc != 0 || got != static_cast<std::size_t>(idx.NodeSize))
      IndexError(rc ? rc : base::kErrReadPastEnd, "Error reading index file: " + idx.DiskPath);
    IndexNode node = DecodeNode(buf, idx.KeyLen);
    std::int32_t next = leftward ? node.Left : node.Right;
    if (next <= 0 || next >= idx.FileRecords) return node.RecNo;
    n = next;
  }
  IndexError(base::kErrInternal, "Failure during key sort for " + idx.DiskPath + ". [Index_On/MakeIndex]");
}

// Puts the table back on its record at the end of a build. Going there
// clears the error state, so a build that failed keeps its own error.
struct GoBack {
  std::int32_t rec;
  explicit GoBack(std::int32_t r) : rec(r) {}
  ~GoBack() {
    base::FirstError first;
    first.Note();
    TableGo(rec);
    first.PutBack();
  }
};

// All the checks on the name, the table and the key come before the work file is created, so a
// refused call leaves nothing behind on disk.
void MakeIndexBody(base::KeyMakerProc keyMaker, const std::string& name) {
  base::ErrorCode = 0;
  if (IsBlankName(name)) IndexError(base::kErrInvalidParameter, "Index filename not specified. [Index_On/MakeIndex]");
  IndexName nm = ParseIndexName(name);
  if (!TablePresent())
    IndexError(base::kErrNoDatabase, "Database not open attempting to index to " + nm.DiskPath + ". [Index_On/MakeIndex]");
  if (FindOpenIndex(nm.Name) != 0) IndexError(base::kErrFileInUse, nm.DiskPath + "  [MakeIndex/INDEX_ON]");
  if (!keyMaker)
    IndexError(base::kErrInvalidParameter, "Attempt to open index with NIL KeyMaker. [Index_On/MakeIndex]");
  // The key of the record the table is on now sets the length for the whole index; each later key
  // is checked against it. The limit is tested before the length is narrowed to one byte for the
  // control.
  std::size_t keyLen = nm.Soundex ? SoundexLength : keyMaker().size();
  if (keyLen > static_cast<std::size_t>(kMaxKeyLen))
    IndexError(base::kErrInvalidSize, "Illegal key length detected while sorting keys [Index_On]");
  if (platform::MaxAvail() <= sizeof(IndexControl))
    IndexError(base::kErrNoMemory, "Insufficient memory to create index " + nm.DiskPath + ". [Index_On/MakeIndex]");
  if (platform::FileExists(nm.DiskPath) && platform::IsReadOnly(nm.DiskPath))
    IndexError(base::kErrAccessDenied, "Error creating index file: " + nm.DiskPath);

  platform::SignalHold hold;  // a signal waits until the index is whole again
  Restore<bool> building(IndexBuildInProgress, true);
  // The new tree's work file: erased unless it replaced the index.
  platform::WorkFileGuard tmp(BuildTempName, BuildTempHandle);
  int rc = tmp.Create(nm.DiskPath);
  if (rc != 0) IndexError(rc, "Error creating index file: " + nm.DiskPath);

  IndexControl ctl;
  ctl.Handle = tmp.handle;
  ctl.Name = nm.Name;
  ctl.DiskPath = nm.DiskPath;
  ctl.KeyLen = static_cast<std::uint8_t>(keyLen);
  ctl.NodeSize = static_cast<std::int32_t>(keyLen) + kNodeFixedBytes;
  ctl.Soundex = nm.Soundex;
  ctl.Descending = nm.Descending;
  ctl.KeyMaker = keyMaker;
  ctl.Area = base::CurrentArea;
  std::int32_t count = base::TableHooks.RecCount();
  ctl.Header.KeyLen = ctl.KeyLen;
  ctl.Header.RecCount = count;
  // This first header holds the place of record 0; its FirstRec and LastRec can be filled in only
  // after the tree has been written.
  WriteBuiltHeader(ctl);
  ctl.FileRecords = 1;

  // With no or one record there is nothing to sort. An empty table still gets a root node, because
  // EndRec reads node 1 in every case.
  if (count <= 1) {
    IndexNode root;
    root.NodeNo = 1;
    root.KeyLen = ctl.KeyLen;
    if (count == 1) {
      GoBack back(base::TableHooks.RecNo());
      std::int32_t one = 1;
      base::TableHooks.GoPhysical(one);
      std::string key = StoredKey(ctl, keyMaker());
      if (key.size() != keyLen)
        IndexError(base::kErrInvalidSize, "Illegal key length detected while sorting keys [Index_On]");
      root.RecNo = 1;
      root.SetKey(key);
    }
    NodeImage none;
    WriteBuiltNode(ctl, none, root, false);
  } else {
    GoBack back(base::TableHooks.RecNo());
    BuildIndexTree(ctl);
  }
  ctl.Header.FirstRec = EndRec(ctl, true);
  ctl.Header.LastRec = EndRec(ctl, false);
  WriteBuiltHeader(ctl);
  // The order matters: the new index is committed and closed before it takes the old one's name,
  // so a failed write is found while the old file is still in place.
  rc = platform::FileCommit(ctl.Handle);
  if (rc != 0) IndexError(rc, "Error writing index file: " + nm.DiskPath);
  rc = platform::FileClose(ctl.Handle);
  // Cleared even when the close failed, so that neither the guard nor EraseLeftoverBuildFiles
  // closes the handle a second time.
  tmp.handle = -1;
  if (rc != 0) IndexError(rc, "Error closing index file: " + nm.DiskPath);
  rc = platform::FileRename(tmp.name, nm.DiskPath);
  if (rc != 0) IndexError(rc, "Error creating index file: " + nm.DiskPath);
  // Reached only after the rename succeeded; on any earlier error the guard erases the work file.
  tmp.Keep();
}

}  // namespace

// May be called with no build running: the handles are then -1 and the name is empty, so nothing
// is touched. Each file is closed before it is erased, and the variables are reset so that a
// second call finds nothing to do.
void EraseLeftoverBuildFiles() {
  SortWork::CloseSortFile();
  if (BuildTempHandle >= 0) platform::FileClose(BuildTempHandle);
  if (!BuildTempName.empty()) platform::FileErase(BuildTempName);
  BuildTempHandle = -1;
  BuildTempName.clear();
}

void MakeIndex(base::KeyMakerProc keyMaker, const std::string& name) {
  IndexEntryVoid([&] { MakeIndexBody(keyMaker, name); });
}

void INDEX_ON(base::KeyMakerProc keyMaker, const std::string& name) {
  IndexEntryVoid([&] {
    CloseIndexes();
    if (OrderControl(1)) IndexError(base::kErrInternal, "Internal error: IND pointer already allocated (L1705).");
    MakeIndex(keyMaker, name);
    // The index is opened as order 1 only after a build without error, and otherwise the area is
    // left with no index open.
    if (base::ErrorCode == 0) SET_INDEX_TO(keyMaker, name, 1);
  });
}

void REINDEX() {
  IndexEntryVoid([&] {
    if (!TablePresent()) IndexError(base::kErrNoDatabase, "No database open in current work area [REINDEX]");
    bool any = false;
    for (int o = 1; o <= kMaxOrders; ++o) any = any || OrderControl(o) != nullptr;
    if (!any) IndexError(base::kErrIndexNotOpen, "No open indexes with " + TablePath() + " [REINDEX]");
    int selected = IndexAreas[base::CurrentArea].SelectedOrder;
    SET_ORDER_TO(1);
    base::ErrorCode = 0;
    base::FirstError first;
    for (int o = 1; o <= kMaxOrders; ++o) {
      IndexControl* c = OrderControl(o);
      if (!c) continue;
      // What is needed to rebuild and reopen the index is copied out before CloseIndex, after
      // which c must no longer be used. The index has to be closed because MakeIndex refuses one
      // that is open.
      bool hadCache = o == 1 && IndexAreas[base::CurrentArea].Cache != nullptr;
      bool soundex = c->Soundex, descending = c->Descending;
      base::KeyMakerProc km = c->KeyMaker;
      std::string name = c->DiskPath;
      CloseIndex(base::CurrentArea, o);
      if (soundex) name += " SOUNDEX";
      if (descending) name += " DESCENDING";
      MakeIndex(km, name);
      // Noted after each step because the next build clears ErrorCode. The loop goes on after a
      // failure, so the index is opened again in its order and the remaining ones are still
      // rebuilt.
      first.Note();
      // Added after the build, so NOCACHE is seen by SET_INDEX_TO alone. Orders above 1 are always
      // reopened with it, as hadCache can be true only for order 1.
      if (!hadCache) name += " NOCACHE";
      SET_INDEX_TO(km, name, o);
      first.Note();
    }
    SET_ORDER_TO(selected);
    first.PutBack();  // a failed rebuild is not reported as success
  });
}

}  // namespace engine

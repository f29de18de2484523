#include "engine/index_check.h"

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "engine/index_file.h"

namespace engine {

namespace {

// A node's fields as the held bytes hold them.
struct RawNode {
  const std::uint8_t* p;
  std::int32_t RecNo() const { return base::GetLeInt32(p + 0); }
  std::int32_t NodeNo() const { return base::GetLeInt32(p + 4); }
  std::int32_t Right() const { return base::GetLeInt32(p + 8); }
  std::int32_t Left() const { return base::GetLeInt32(p + 12); }
  std::int32_t Parent() const { return base::GetLeInt32(p + 16); }
  std::uint8_t KeyLen() const { return p[20]; }
  const std::uint8_t* Key() const { return p + 21; }
};

}  // namespace

HeldWalk CheckHeldTree(const IndexControl& idx, std::int32_t tableCount) {
  const std::int64_t nodes = idx.FileRecords;
  const auto size = static_cast<std::size_t>(idx.NodeSize);
  const auto keyLen = static_cast<std::size_t>(idx.KeyLen);
  if (idx.Held.bytes.size() < static_cast<std::size_t>(nodes) * size) CorruptIndex(idx, "Nodes not held for");
  auto node = [&](std::int32_t n) { return RawNode{idx.Held.bytes.data() + static_cast<std::size_t>(n) * size}; };
  auto fail = [&](std::int32_t n, const char* what) { CorruptIndex(idx, "Node " + NumText(n) + " " + what + " in"); };

  std::vector<std::uint8_t> nodeSeen(static_cast<std::size_t>(nodes), 0);
  std::vector<std::uint8_t> recordSeen(static_cast<std::size_t>(tableCount) + 1, 0);
  auto link = [&](std::int32_t from, std::int32_t to) {
    if (to < 0 || to >= nodes || to == from) fail(from, "links outside the tree");
  };
  // Node n, reached from parent: its own number, its links inside the file,
  // its parent link back, and reached for the first time.
  auto enter = [&](std::int32_t n, std::int32_t parent) {
    RawNode r = node(n);
    if (r.NodeNo() != n || r.KeyLen() != idx.KeyLen) fail(n, "does not hold itself");
    if (r.Parent() != parent) fail(n, "links to another parent");
    link(n, r.Left());
    link(n, r.Right());
    if (nodeSeen[static_cast<std::size_t>(n)]++) fail(n, "is reached twice");
  };

  HeldWalk walk;
  const std::uint8_t* prevKey = nullptr;
  std::vector<std::int32_t> stack;
  std::int32_t n = 1, parent = 0;
  for (;;) {
    while (n != 0) {
      enter(n, parent);
      stack.push_back(n);
      parent = n;
      n = node(n).Left();
    }
    if (stack.empty()) break;
    std::int32_t x = stack.back();
    stack.pop_back();
    RawNode r = node(x);
    std::int32_t rec = r.RecNo();
    if (rec == 0) {
      // Only the root of an index of an empty table names no record.
      if (x != 1 || r.Left() != 0 || r.Right() != 0) fail(x, "names no record");
    } else {
      if (rec < 0 || rec > tableCount) fail(x, "names no record of the table");
      if (recordSeen[static_cast<std::size_t>(rec)]++)
        CorruptIndex(idx, "Record " + NumText(rec) + " has two nodes in");
      if (prevKey && std::memcmp(prevKey, r.Key(), keyLen) > 0) fail(x, "holds a key out of order");
      prevKey = r.Key();
      if (walk.records++ == 0) walk.first = rec;
      walk.last = rec;
      if (rec == tableCount) walk.reachesLast = true;
    }
    parent = x;
    n = r.Right();
  }
  return walk;
}

}  // namespace engine

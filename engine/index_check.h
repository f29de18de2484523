// The whole-tree check of an index whose nodes are held in memory, made when
// it is opened: every node reached from the root once, each with its own
// number, links inside the file and back to their parent, keys rising along
// the walk in key order, and each record of the table at most once.
#pragma once
#include <cstdint>

namespace engine {

struct IndexControl;

// What the walk in key order found.
struct HeldWalk {
  std::int64_t records = 0;   // nodes with a record
  std::int32_t first = 0;     // record of the lowest key (0: none)
  std::int32_t last = 0;      // record of the highest key
  bool reachesLast = false;   // the table's last record is among them
};

// Walks the held nodes (error 222 for any damage the walk meets; records are
// those of a table of tableCount records). The caller compares the records
// found with the header's count.
HeldWalk CheckHeldTree(const IndexControl& idx, std::int32_t tableCount);

}  // namespace engine

// A small table in memory behind the TableHooks slots, so that the index
// module runs without the table engine: one key source per record, deleted
// marks (hidden when hideDeleted is set), the current record. The index
// module's tests, its benchmark and its fuzz target all use it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/hooks.h"

namespace index_test {

struct FakeTable {
  std::vector<std::string> keys;     // one key source per record
  std::vector<bool> deleted;
  std::int32_t cur = 0;              // 0 = none, count + 1 = past the end
  bool hideDeleted = false;
  std::string path = "/data/ASSETS.DBF";
  std::size_t blankWidth = 8;        // key of the cleared record image
  bool open = true;
};

inline FakeTable& T() {
  static FakeTable t;
  return t;
}

inline std::int32_t FakeRecCount() { return static_cast<std::int32_t>(T().keys.size()); }
inline std::int32_t FakeRecNo() { return T().cur; }
inline void FakeGo(std::int32_t& n) {
  if (n < 1) n = 0;
  if (n > FakeRecCount()) n = FakeRecCount() + 1;
  T().cur = n;
}
inline bool FakeVisible() {
  if (T().cur < 1 || T().cur > FakeRecCount()) return false;
  return !(T().hideDeleted && T().deleted[static_cast<std::size_t>(T().cur - 1)]);
}
inline std::string FakeDbfName() { return T().open ? T().path : std::string(); }
// The key function: the current record's key source.
inline std::string FakeKey() {
  if (T().cur < 1 || T().cur > FakeRecCount()) return std::string(T().blankWidth, ' ');
  return T().keys[static_cast<std::size_t>(T().cur - 1)];
}

inline void InstallFakeTable() {
  T() = FakeTable{};
  base::TableHooks = base::TableHooksTable{};
  base::TableHooks.RecCount = FakeRecCount;
  base::TableHooks.RecNo = FakeRecNo;
  base::TableHooks.GoPhysical = FakeGo;
  base::TableHooks.RecordVisible = FakeVisible;
  base::TableHooks.CurrentDbfName = FakeDbfName;
}

}  // namespace index_test

// Helpers of the index module's tests: the fake table (fake_table.h), a
// fixture with its own temporary directory, engine-like moves through the
// IndexHooks slots, and a checker of a tree's invariants read off the file.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/hooks.h"
#include "engine/index_build.h"
#include "engine/index_file.h"
#include "engine/index_init.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"
#include "engine/tests/fake_table.h"
#include "platform/memory.h"
#include "tests/support/error_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace index_test {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Engine-like operations through the slots.
inline void Append(const std::string& key) {
  T().keys.push_back(key);
  T().deleted.push_back(false);
  T().cur = FakeRecCount();
  base::IndexHooks.AppendKeys();
  base::IndexHooks.SaveKeys();
}
inline void GoRecord(std::int32_t n) {
  FakeGo(n);
  base::IndexHooks.SyncIndexHook();
  base::IndexHooks.SaveKeys();
}
inline void ReplaceCurrent(const std::string& key) {
  T().keys[static_cast<std::size_t>(T().cur - 1)] = key;
  base::IndexHooks.ReplaceKeys();
  base::IndexHooks.SaveKeys();
}
// Record numbers in key order (every record, visible or not).
inline std::vector<std::int32_t> WalkForward() {
  std::vector<std::int32_t> out;
  if (FakeRecCount() == 0) return out;
  std::int32_t n = base::IndexHooks.FindFirstRecHook();
  if (base::IndexHooks.IndexEof()) return out;
  for (std::int32_t guard = 0; guard <= FakeRecCount() + 1; ++guard) {
    out.push_back(n);
    std::int32_t m = base::IndexHooks.NextKeyRecHook();
    if (m == n || base::IndexHooks.IndexEof()) break;
    n = m;
  }
  return out;
}
inline std::vector<std::int32_t> WalkBackward() {
  std::vector<std::int32_t> out;
  if (FakeRecCount() == 0) return out;
  std::int32_t n = base::IndexHooks.FindLastRecHook();
  for (std::int32_t guard = 0; guard <= FakeRecCount() + 1; ++guard) {
    out.push_back(n);
    std::int32_t m = base::IndexHooks.PrevKeyRecHook();
    if (m == n || base::IndexHooks.IndexBof()) break;
    n = m;
  }
  return out;
}

// The tree as the file holds it.
struct FileTree {
  engine::IndexHeader header;
  std::vector<engine::IndexNode> nodes;  // by node number (0 unused)
};
inline FileTree ReadTree(const std::string& path) {
  FileTree t;
  std::string b = ReadBytes(path);
  if (b.size() < 21) return t;
  t.header = engine::DecodeHeader(reinterpret_cast<const std::uint8_t*>(b.data()));
  std::size_t ns = t.header.KeyLen + 21u;
  for (std::size_t i = 0; (i + 1) * ns <= b.size(); ++i)
    t.nodes.push_back(engine::DecodeNode(reinterpret_cast<const std::uint8_t*>(b.data()) + i * ns, t.header.KeyLen));
  return t;
}

// Checks the tree's invariants; returns the record numbers in key order.
// Every reachable node once, parents right, left keys lower, right keys
// greater or equal, first and last records and the header's count right.
inline std::vector<std::int32_t> CheckTree(const FileTree& t, const engine::IndexHeader& mem,
                                           std::int32_t recCount, std::string* why) {
  std::vector<std::int32_t> order;
  auto fail = [&](const std::string& s) {
    if (why && why->empty()) *why = s;
  };
  if (t.nodes.size() < 2) {
    fail("file too short");
    return order;
  }
  if (mem.RecCount != recCount) fail("record count");
  struct Item {
    std::int32_t n;
    const engine::IndexNode* lo;  // keys here are >= lo's key (none: nullptr)
    const engine::IndexNode* hi;  // keys here are < hi's key
  };
  std::vector<char> seen(t.nodes.size(), 0);
  std::vector<Item> stack{{1, nullptr, nullptr}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    if (it.n < 1 || static_cast<std::size_t>(it.n) >= t.nodes.size()) {
      fail("link out of range");
      continue;
    }
    if (seen[static_cast<std::size_t>(it.n)]++) {
      fail("node reached twice");
      continue;
    }
    const engine::IndexNode& nd = t.nodes[static_cast<std::size_t>(it.n)];
    std::string_view k = nd.KeyView();
    if (nd.NodeNo != it.n) fail("node number");
    if (it.lo && k < it.lo->KeyView()) fail("key below its left bound");
    if (it.hi && !(k < it.hi->KeyView())) fail("key not below its right bound (equal keys go right)");
    for (std::int32_t c : {nd.Left, nd.Right})
      if (c != 0 && (c < 1 || static_cast<std::size_t>(c) >= t.nodes.size() ||
                     t.nodes[static_cast<std::size_t>(c)].Parent != it.n))
        fail("child's parent link");
    if (nd.Right) stack.push_back({nd.Right, &nd, it.hi});
    if (nd.Left) stack.push_back({nd.Left, it.lo, &nd});
  }
  // In-order walk for the order of records.
  std::vector<std::int32_t> st;
  std::int32_t n = 1;
  std::size_t guard = 0;
  while ((n != 0 || !st.empty()) && guard++ < 4 * t.nodes.size()) {
    while (n != 0 && guard++ < 4 * t.nodes.size()) {
      if (n < 1 || static_cast<std::size_t>(n) >= t.nodes.size()) {
        fail("link out of range");
        n = 0;
        break;
      }
      st.push_back(n);
      n = t.nodes[static_cast<std::size_t>(n)].Left;
    }
    if (st.empty()) break;
    n = st.back();
    st.pop_back();
    if (t.nodes[static_cast<std::size_t>(n)].RecNo != 0) order.push_back(t.nodes[static_cast<std::size_t>(n)].RecNo);
    n = t.nodes[static_cast<std::size_t>(n)].Right;
  }
  std::int32_t first = order.empty() ? 0 : order.front();
  std::int32_t last = order.empty() ? 0 : order.back();
  if (mem.FirstRec != first) fail("FirstRec");
  if (mem.LastRec != last) fail("LastRec");
  return order;
}

// Each test in its own directory, errors not shown, the module started.
class IndexFixture : public ::testing::Test {
 protected:
  testsupport::TempDir tmp{"index-"};
  std::string dir = tmp.path;
  std::filesystem::path oldCwd;
  void SetUp() override {
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    testsupport::ResetErrors(false);
    base::CurrentArea = 1;
    platform::SetMaxAvail(64u << 20);
    InstallFakeTable();
    base::IndexHooks = base::IndexHooksTable{};
    engine::Index4Init();
  }
  void TearDown() override {
    engine::Index4Exit();
    std::filesystem::current_path(oldCwd);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  engine::IndexControl* Ctl(int order = 1) { return engine::OrderControl(order); }
  void Fill(const std::vector<std::string>& keys) {
    T().keys = keys;
    T().deleted.assign(keys.size(), false);
    T().cur = keys.empty() ? 0 : 1;
  }
};

}  // namespace index_test

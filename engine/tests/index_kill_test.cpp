// A build killed (SIGKILL) while it writes the tree leaves the old index or
// none, never a half-written one, and the next start rebuilds it.
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/index_init.h"
#include "engine/tests/index_test_util.h"
#include "tests/support/child_mode.h"

using namespace index_test;

namespace {

constexpr int kRecords = 60000;

void FillBig() {
  std::vector<std::string> keys;
  keys.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "B%07d", (i * 7919) % kRecords);
    keys.push_back(b);
  }
  T().keys = keys;
  T().deleted.assign(keys.size(), false);
  T().cur = 1;
}

int NodesWritten = 0;
// In the child: once the build is well into the tree, say so and wait to
// be killed.
void StopMidBuild() {
  if (++NodesWritten != 5000) return;
  WriteBytes("building", "yes");
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// The child of the tests below: builds BIG.IND in INDEX_KILL_DIR until it is
// killed; 1 when the build is not stopped.
DEPR_CHILD_MODE(BuildUntilKilled) {
  const char* where = std::getenv("INDEX_KILL_DIR");
  if (!where) return 1;
  std::filesystem::current_path(where);
  base::ShowErrors = false;
  platform::SetMaxAvail(64u << 20);
  InstallFakeTable();
  engine::Index4Init();
  FillBig();
  base::ProgressHook = StopMidBuild;
  engine::MakeIndex(FakeKey, "BIG");
  std::fprintf(stderr, "the build was not stopped\n");
  return 1;
}

class IndexKill : public IndexFixture {
 protected:
  void KillChildMidBuild() {
    std::filesystem::remove(Path("building"));
    std::string cmd = testsupport::ChildModeCommand("BuildUntilKilled", {{"INDEX_KILL_DIR", dir}}) +
                      " >/dev/null 2>&1 & pid=$!; "
                      "while [ ! -f '" + Path("building") + "' ] && kill -0 $pid 2>/dev/null; do sleep 0.02; done; "
                      "kill -9 $pid; wait $pid; exit 0";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(Path("building"))) << "the child did not reach the tree";
  }
  std::vector<std::string> WorkFiles() {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".$$$") v.push_back(e.path().filename().string());
    return v;
  }
  void NextStart() {
    if (!std::filesystem::exists(Path("BIG.IND"))) engine::INDEX_ON(FakeKey, "BIG");
    else engine::SET_INDEX_TO(FakeKey, "BIG", 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    std::string why;
    std::vector<std::int32_t> order = CheckTree(ReadTree(Path("BIG.IND")), Ctl()->Header, kRecords, &why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(order.size(), static_cast<std::size_t>(kRecords));
  }
};

TEST_F(IndexKill, KilledFirstBuildLeavesNoIndexAndTheNextStartBuildsIt) {
  FillBig();
  KillChildMidBuild();
  EXPECT_FALSE(std::filesystem::exists(Path("BIG.IND")));
  EXPECT_FALSE(WorkFiles().empty());  // the killed build's new tree (and sort file)
  NextStart();
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});  // the next build erased it
}

TEST_F(IndexKill, KilledRebuildLeavesTheOldIndexWhole) {
  FillBig();
  engine::MakeIndex(FakeKey, "BIG");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string old = ReadBytes(Path("BIG.IND"));
  KillChildMidBuild();
  EXPECT_EQ(ReadBytes(Path("BIG.IND")), old);
  NextStart();
  EXPECT_FALSE(WorkFiles().empty());
  engine::CloseIndexes();
  engine::MakeIndex(FakeKey, "BIG");  // the next build of the same file
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

}  // namespace

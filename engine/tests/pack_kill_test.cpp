// A pack killed (SIGKILL) at any of its file changes, in the table, its work
// file, the rebuild of the index and the pack of the memo file, leaves every
// live record exactly once with its note, and an index that either agrees
// with the table or is refused as corrupt (222), so that it is rebuilt.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/index_build.h"
#include "engine/index_init.h"
#include "engine/index_orders.h"
#include "engine/memo_copy.h"
#include "engine/memo_file.h"
#include "engine/memo_init.h"
#include "engine/memo_lines.h"
#include "engine/tests/table_test_util.h"
#include "platform/files.h"

namespace {

using namespace table_test;

constexpr int kRecords = 60;

std::string Id(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "R%04d ", n);
  return b;
}
// Record 1 is deleted, so that every live record moves.
bool Deleted(int n) { return n == 1 || n % 3 == 0; }
std::string NoteOf(int n) { return n % 4 == 0 ? "" : "note of " + Id(n); }

std::string Key() { return GetText(engine::FieldAddress(1)); }

int changesSeen = 0;
int killAt = 0;
void CountOrKill() {
  if (++changesSeen == killAt) std::_Exit(9);
}

class PackKillTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Index4Init();
    engine::MemoInit();
    engine::IndexProgressOff();
    ASSERT_TRUE(Create(Path("assets.dbf"), Fields({{"ID", 'C', 6, 0}, {"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}})));
    Open("assets.dbf");
    for (int n = 1; n <= kRecords; ++n) {
      *static_cast<std::uint8_t*>(engine::FieldAddress(0)) = 0;
      SetText(engine::FieldAddress(1), Id(n));
      SetText(engine::FieldAddress(2), "asset");
      SetInt(engine::FieldAddress(3), NoteOf(n).empty() ? 0 : engine::WriteMemoString(NoteOf(n)));
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      if (Deleted(n)) engine::DeleteRec();
    }
    engine::INDEX_ON(Key, Path("assets.ind"));
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    engine::CloseDatabases();
    // The memo file, in whatever letter case it was made.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      if (name != "assets.dbf" && name != "assets.ind") files.push_back(name);
    }
    ASSERT_EQ(files.size(), 1u);
    files.push_back("assets.dbf");
    files.push_back("assets.ind");
    std::filesystem::create_directory(Path("pristine"));
    for (const std::string& f : files) std::filesystem::copy_file(Path(f), Path("pristine/" + f));
  }
  void TearDown() override {
    platform::BeforeFileChange = nullptr;
    engine::CloseDatabases();
    engine::Index4Exit();
    EngineTest::TearDown();
  }
  void Restore() {
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const std::string& f : files) std::filesystem::copy_file(Path("pristine/" + f), Path(f));
  }
  // Packs in another process, killed at file change k (none when k is 0);
  // gives the exit status, and the number of changes of a whole pack.
  int PackInChild(int k, int* changes = nullptr) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      killAt = k;
      changesSeen = 0;
      engine::USE(Path("assets.dbf"), nullptr, 0);
      engine::SET_INDEX_TO(Key, Path("assets.ind"), 1);
      if (base::ErrorCode != 0) std::_Exit(70);
      platform::BeforeFileChange = CountOrKill;
      engine::Pack();
      platform::BeforeFileChange = nullptr;
      WriteBytes(Path("changes"), std::to_string(changesSeen));
      std::_Exit(base::ErrorCode == 0 ? 0 : 71);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (changes != nullptr) *changes = std::atoi(ReadBytes(Path("changes")).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
  // The table and its index as the next program finds them.
  void CheckAsTheNextProgramFindsThem() {
    engine::USE(Path("assets.dbf"), nullptr, 0);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    std::vector<std::string> live, all, expected;
    for (int n = 1; n <= kRecords; ++n)
      if (!Deleted(n)) expected.push_back(Id(n));
    for (std::int32_t i = 1; i <= engine::RecCount(); ++i) {
      engine::GO(i);
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      std::string id = Key();
      all.push_back(id);
      if (*static_cast<std::uint8_t*>(engine::FieldAddress(0)) != 0) continue;
      live.push_back(id);
      int n = std::atoi(id.c_str() + 1);
      std::int32_t block = GetInt(engine::FieldAddress(3));
      std::string note;
      if (block != 0 && engine::ReadMemo(block)) note = std::string(engine::MemoLine(1));
      engine::FreeMemoLines(true);
      EXPECT_EQ(note, NoteOf(n)) << id;
    }
    std::sort(live.begin(), live.end());
    EXPECT_EQ(live, expected);  // every live record, each once
    engine::SET_INDEX_TO(Key, Path("assets.ind"), 1);
    if (base::ErrorCode == 222) {
      refused = true;
    } else {
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      std::vector<std::string> walk;
      for (engine::GoTop(); !engine::dEOF() && walk.size() <= all.size(); engine::SKIP(1)) walk.push_back(Key());
      std::sort(all.begin(), all.end());
      EXPECT_EQ(walk, all);  // the index agrees with the table
    }
    engine::CloseDatabases();
  }
  std::vector<std::string> files;
  bool refused = false;
};

TEST_F(PackKillTest, AKillAtAnyFileChangeLeavesEveryLiveRecordOnce) {
  int total = 0;
  ASSERT_EQ(PackInChild(0, &total), 0);
  CheckAsTheNextProgramFindsThem();
  EXPECT_GT(total, 10);
  RecordProperty("file_changes", total);
  bool tableChanged = false;
  for (int k = 1; k <= total; ++k) {
    SCOPED_TRACE("killed at file change " + std::to_string(k) + " of " + std::to_string(total));
    Restore();
    ASSERT_EQ(PackInChild(k), 9);
    tableChanged = tableChanged || ReadBytes(Path("assets.dbf")) != ReadBytes(Path("pristine/assets.dbf"));
    CheckAsTheNextProgramFindsThem();
    if (HasFatalFailure() || HasFailure()) break;
  }
  EXPECT_TRUE(tableChanged);  // some kills came after the table was packed
  EXPECT_TRUE(refused);       // and before its index was rebuilt
  // A pack run to its end over what the last kill left tidies up.
  ASSERT_EQ(PackInChild(0), 0);
  CheckAsTheNextProgramFindsThem();
  engine::USE(Path("assets.dbf"), nullptr, 0);
  EXPECT_EQ(engine::RecCount(), kRecords - 21);
}

}  // namespace

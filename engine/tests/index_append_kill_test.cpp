// An append to an indexed table killed (SIGKILL) at any of its file changes
// leaves a table and an index that the next open takes up without help: the
// record is there with its key, or it is not there at all. SIGTERM and SIGHUP
// at the same points wait until the table and the index both hold the record.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exit_chain.h"
#include "base/scope_restore.h"
#include "engine/tests/index_engine_fixture.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

constexpr int kRecords = 30;

std::string NameKey() {
  std::string s = table_test::GetText(engine::FieldAddress(1));
  s.resize(10, ' ');
  return s;
}

int changesSeen = 0;
int stopAt = 0;
int stopWith = 0;  // 0: killed, else the signal raised
void StopAtChange() {
  if (++changesSeen != stopAt) return;
  if (stopWith == 0) std::_Exit(9);
  std::raise(stopWith);  // noted; acted on once nothing is held
}

class IndexAppendKill : public index_test::IndexEngineTest {
 protected:
  void SetUp() override {
    IndexEngineTest::SetUp();
    std::vector<Row> rows;
    for (int i = 0; i < kRecords; ++i) {
      char b[8];
      std::snprintf(b, sizeof b, "K%02d", (i * 7) % kRecords);
      rows.push_back({false, b, 1.0 * i, i});
    }
    MakeSmall("NAMES.DBF", rows);
    Open("NAMES.DBF");
    engine::INDEX_ON(NameKey, "NAMES");
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    engine::CloseArea();
    for (const char* f : {"NAMES.DBF", "NAMES.IND"}) pristine.push_back(table_test::ReadBytes(Path(f)));
  }
  void PutBack() {
    table_test::WriteBytes(Path("NAMES.DBF"), pristine[0]);
    table_test::WriteBytes(Path("NAMES.IND"), pristine[1]);
  }
  // Appends a record named name in another process, stopped at file change
  // k (none when k is 0): the exit status; changes counts a whole append's.
  int AppendInChild(const std::string& name, int k, int signal, int* changes = nullptr) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      platform::SetExitRunner(base::RunExitChain);
      platform::InstallSignalHandlers();
      Open("NAMES.DBF");
      engine::SET_INDEX_TO(NameKey, "NAMES", 1);
      if (base::ErrorCode != 0) std::_Exit(70);
      table_test::SetText(engine::FieldAddress(1), name);
      changesSeen = 0;
      stopAt = k;
      stopWith = signal;
      platform::BeforeFileChange = StopAtChange;
      engine::Append();
      platform::BeforeFileChange = nullptr;
      if (changes != nullptr) table_test::WriteBytes(Path("changes"), std::to_string(changesSeen));
      std::_Exit(base::ErrorCode == 0 ? 0 : 71);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (changes != nullptr) *changes = std::atoi(table_test::ReadBytes(Path("changes")).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }
  // The next program's open: the index is taken up, and its walk gives every
  // record of the table once, in key order. The table's record count.
  std::int32_t CheckNextOpen() {
    Open("NAMES.DBF");
    std::vector<std::string> names;
    for (std::int32_t r = 1; r <= engine::RecCount(); ++r) {
      engine::GO(r);
      names.push_back(Name());
    }
    std::sort(names.begin(), names.end());
    engine::SET_INDEX_TO(NameKey, "NAMES", 1);
    EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(engine::HeldNodeBytes() > 0, expectHeld);
    std::vector<std::string> walked;
    for (engine::GoTop(); base::ErrorCode == 0 && !engine::dEOF() && walked.size() <= names.size(); engine::SKIP(1))
      walked.push_back(Name());
    EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(walked, names);
    std::int32_t count = engine::RecCount();
    engine::CloseArea();
    // And the file as it stands now agrees with the table by itself.
    index_test::FileTree t = index_test::ReadTree(Path("NAMES.IND"));
    std::string why;
    index_test::CheckTree(t, t.header, count, &why);
    EXPECT_EQ(why, "");
    return count;
  }
  std::vector<std::string> pristine;
  bool expectHeld = true;
};

TEST_F(IndexAppendKill, AKillAtAnyChangeOfTheAppendNeedsNoDeletedIndex) {
  struct Case {
    const char* name;      // the appended record's key: last, inside, equal to one
    std::size_t budget;    // the index held whole (its walk) or not (a search)
  };
  const std::vector<Case> cases = {{"K99", 64u << 20}, {"K15X", 64u << 20}, {"K20", 64u << 20},
                                   {"K99", 700}, {"K15X", 700}};
  for (const Case& c : cases) {
    PutBack();
    int total = 0;
    ASSERT_EQ(AppendInChild(c.name, 0, 0, &total), 0);
    ASSERT_GE(total, 4);  // the record, the table's count, the leaf and its parent, the index's count
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", budget " + std::to_string(c.budget) + ", killed at change " +
                   std::to_string(k) + " of " + std::to_string(total));
      PutBack();
      ASSERT_EQ(AppendInChild(c.name, k, 0), 9);
      platform::SetMaxAvail(c.budget);
      expectHeld = c.budget > 2000;  // the file is 961 bytes
      std::int32_t count = CheckNextOpen();
      platform::SetMaxAvail(64u << 20);
      EXPECT_TRUE(count == kRecords || count == kRecords + 1) << count;
      if (HasFailure()) return;
    }
  }
}

// A program that only reads the table writes nothing to its index: one a
// record behind is refused as it stands, and finished by the next writer.
TEST_F(IndexAppendKill, AReaderLeavesAnIndexOneBehindAsItIs) {
  ASSERT_EQ(AppendInChild("K99", 3, 0), 9);  // killed at the leaf: the table has the record
  const std::string cut = table_test::ReadBytes(Path("NAMES.IND"));
  {
    base::Restore<platform::OpenMode> mode(engine::FileOpenMode, platform::OpenMode::Read);
    Open("NAMES.DBF");
  }
  ASSERT_EQ(engine::RecCount(), kRecords + 1);
  engine::SET_INDEX_TO(NameKey, "NAMES", 1);
  EXPECT_EQ(base::ErrorCode, 222);
  EXPECT_NE(base::ErrorMsg.find("Record count mismatch between "), std::string::npos) << base::ErrorMsg;
  engine::CloseArea();
  EXPECT_EQ(table_test::ReadBytes(Path("NAMES.IND")), cut);
  EXPECT_EQ(CheckNextOpen(), kRecords + 1);
}

TEST_F(IndexAppendKill, SigtermAndSighupWaitUntilTableAndIndexHoldTheRecord) {
  int total = 0;
  ASSERT_EQ(AppendInChild("K15X", 0, 0, &total), 0);
  for (int signal : {SIGTERM, SIGHUP})
    for (int k = 1; k <= total; ++k) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " at change " + std::to_string(k));
      PutBack();
      EXPECT_EQ(AppendInChild("K15X", k, signal), 128 + signal);
      EXPECT_EQ(CheckNextOpen(), kRecords + 1);
      if (HasFailure()) return;
    }
}

}  // namespace

// State files: lines replaced whole through a new file, read back with any
// line end, removed when the run has ended; a new file not put in place is
// erased when its record goes or the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/exit_chain.h"
#include "platform/files.h"
#include "programs/common/state_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

class StateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path);
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  static std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (auto& e : std::filesystem::directory_iterator(".")) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  testsupport::TempDir tmp_{"state_file_"};
  std::filesystem::path old_;
};

TEST_F(StateFileTest, LinesReplacedWholeAndReadBack) {
  ASSERT_EQ(programs::ReplaceStateFile("post.run", {"12/31/26", "journal printed"}), 0);
  EXPECT_EQ(testsupport::ReadBytes("post.run"), "12/31/26\r\njournal printed\r\n");
  ASSERT_EQ(programs::ReplaceStateFile("post.run", {"01/31/27"}), 0);
  Lines lines;
  ASSERT_EQ(programs::ReadStateFile("post.run", lines), 0);
  EXPECT_EQ(lines, Lines{"01/31/27"});
  EXPECT_EQ(Names(), Lines{"post.run"});
}

TEST_F(StateFileTest, ReadWithAnyLineEndAndWithinItsLimits) {
  testsupport::WriteBytes("calc.run", "one\rtwo\nthree and more\r\nfour");
  Lines lines;
  ASSERT_EQ(programs::ReadStateFile("CALC.RUN", lines, 5, 3), 0);  // found whatever its case
  EXPECT_EQ(lines, (Lines{"one", "two", "three"}));
  testsupport::WriteBytes("calc.run", "");
  ASSERT_EQ(programs::ReadStateFile("calc.run", lines), 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(programs::ReadStateFile("none.run", lines), 2);
}

TEST_F(StateFileTest, RemovedOnceWhetherThereOrNot) {
  ASSERT_EQ(programs::ReplaceStateFile("calc.run", {"12/31/26"}), 0);
  EXPECT_EQ(programs::RemoveStateFile("CALC.RUN"), 0);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(programs::RemoveStateFile("calc.run"), 0);
}

// The new file is written and on disk before the state file changes; one
// that is never put in place is erased, and the state file keeps its text.
TEST_F(StateFileTest, UnputNewFileIsErased) {
  ASSERT_EQ(programs::ReplaceStateFile("calc.run", {"11/30/26"}), 0);
  {
    programs::StateFile file;
    ASSERT_EQ(programs::PrepareStateFile(file, "calc.run"), 0);
    ASSERT_EQ(programs::WriteStateFile(file, {"12/31/26"}), 0);
    EXPECT_EQ(testsupport::ReadBytes(file.newName), "12/31/26\r\n");
    EXPECT_EQ(testsupport::ReadBytes("calc.run"), "11/30/26\r\n");
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Names(), Lines{"calc.run"});

  static programs::StateFile atExit;
  ASSERT_EQ(programs::PrepareStateFile(atExit, "calc.run"), 0);
  ASSERT_EQ(programs::WriteStateFile(atExit, {"12/31/26"}), 0);
  base::RunExitChain();  // the program's end
  EXPECT_EQ(Names(), Lines{"calc.run"});
  EXPECT_EQ(testsupport::ReadBytes("calc.run"), "11/30/26\r\n");
  EXPECT_NE(programs::PutStateFile(atExit), 0);
}

// A full disk at any write of the new file: the state file keeps its text
// and no new file is left.
TEST_F(StateFileTest, FailedWriteKeepsTheOldText) {
  ASSERT_EQ(programs::ReplaceStateFile("calc.run", {"11/30/26"}), 0);
  for (int k = 1;; ++k) {
    SCOPED_TRACE("writes fail from write " + std::to_string(k));
    platform::SimulateFileFault("calc-*.$$$", platform::FileAccess::Write, k, 101);
    const int rc = programs::ReplaceStateFile("calc.run", {"12/31/26", "second line"});
    const int writes = platform::FileFaultCalls();
    platform::ClearFileFault();
    if (writes < k) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(testsupport::ReadBytes("calc.run"), "12/31/26\r\nsecond line\r\n");
      break;
    }
    EXPECT_EQ(rc, 101);
    EXPECT_EQ(testsupport::ReadBytes("calc.run"), "11/30/26\r\n");
    EXPECT_EQ(Names(), Lines{"calc.run"});
  }
}

}  // namespace

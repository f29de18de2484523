// date.lst read with any line end, refused when read-only, and replaced whole
// only once the run is confirmed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "programs/common/date_list.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_bytes.h"

namespace {

// Each test works in a temporary directory of its own, made the current one because the date list
// functions take no path.
class DateListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a new file prepared; dropping it here, before
    // the directory changes back, lets the next test start with nothing prepared.
    programs::DiscardDateList();
    std::filesystem::current_path(old_);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  }
  static void Write(const std::string& name, const std::string& text) { testsupport::WriteBytes(name, text); }
  static std::string Read(const std::string& name) { return testsupport::ReadBytes(name); }
  // Counts whatever stands in the current directory, so a new file left behind shows up under any
  // name.
  static int Entries() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++n;
    return n;
  }
  testsupport::TempDir tmp_{"date_list_"};
  // Must stay below tmp_: members are initialized in the order they are declared, and dir_ copies
  // its path.
  std::filesystem::path old_, dir_ = tmp_.path;
};

TEST_F(DateListFile, FirstLineWithAnyLineEnd) {
  struct Case {
    std::string text;
    const char* line;
  } cases[] = {
      {"12/31/26\r\n", "12/31/26"}, {"12/31/26\n", "12/31/26"},     {"12/31/26\r", "12/31/26"},
      {"12/31/26", "12/31/26"},     {"11/30/26\r\n12/31/26\r\n", "11/30/26"}, {"\r\n12/31/26", ""},
      {"", ""},                      {"12/31/2026 and more", "12/31/2026"},   {"01/31/27\n\r", "01/31/27"},
  };
  // The date ends at the first CR or LF, whichever comes first: "01/31/27\n\r" gives "01/31/27",
  // and a text that begins with a line end gives an empty date with code 0, not an error.
  for (const Case& c : cases) {
    Write("date.lst", c.text);
    // Starts as "x" so that an empty result shows that the call itself cleared the string.
    std::string date = "x";
    EXPECT_EQ(programs::ReadDateList(date), 0) << c.text;
    EXPECT_EQ(date, c.line) << c.text;
  }
}

TEST_F(DateListFile, MissingReadsAsCodeTwo) {
  std::string date = "x";
  EXPECT_EQ(programs::ReadDateList(date), 2);
  EXPECT_EQ(date, "");
}

// Where file names are case-sensitive, opening the exact name date.lst would miss this file and
// give the 2 of a missing one.
TEST_F(DateListFile, FoundWhateverTheCaseOfItsName) {
  Write("DATE.LST", "03/31/93\r\n");
  std::string date;
  EXPECT_EQ(programs::ReadDateList(date), 0);
  EXPECT_EQ(date, "03/31/93");
}

TEST_F(DateListFile, ReplacedWholeOnlyWhenCommitted) {
  Write("date.lst", "11/30/26\r\nsecond line\r\n");
  ASSERT_EQ(programs::PrepareDateList(), 0);
  EXPECT_EQ(Read("date.lst"), "11/30/26\r\nsecond line\r\n");  // kept while the run is not confirmed
  EXPECT_EQ(Entries(), 2);                                      // date.lst and the new file
  ASSERT_EQ(programs::CommitDateList("12/31/26"), 0);
  EXPECT_EQ(Read("date.lst"), "12/31/26\r\n");
  EXPECT_EQ(Entries(), 1);
}

// The new file's write fails (a full disk): the commit reports the code,
// date.lst keeps the old date and the new file is gone.
TEST_F(DateListFile, AFailedWriteKeepsTheOldDate) {
  Write("date.lst", "11/30/26\r\n");
  // k is the first write that fails, so each round lets one more write through. A failed round
  // leaves the old date and no new file, which is the state the next round needs. The loop ends
  // once the commit makes fewer than k writes and so never meets the fault.
  for (int k = 1;; ++k) {
    SCOPED_TRACE("writes fail from write " + std::to_string(k));
    ASSERT_EQ(programs::PrepareDateList(), 0);
    platform::SimulateFileFault("date-*.$$$", platform::FileAccess::Write, k, 101);
    const int rc = programs::CommitDateList("12/31/26");
    const int writes = platform::FileFaultCalls();
    platform::ClearFileFault();
    if (writes < k) {  // no write failed: committed
      // Ending at k = 1 would mean that no write was counted and no failure was ever tried.
      EXPECT_GT(k, 1);
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(Read("date.lst"), "12/31/26\r\n");
      break;
    }
    EXPECT_EQ(rc, 101);
    EXPECT_EQ(Read("date.lst"), "11/30/26\r\n");
    EXPECT_EQ(Entries(), 1);
  }
}

TEST_F(DateListFile, DiscardedLeavesTheOldDate) {
  Write("date.lst", "11/30/26\n");
  ASSERT_EQ(programs::PrepareDateList(), 0);
  programs::DiscardDateList();
  EXPECT_EQ(Read("date.lst"), "11/30/26\n");
  EXPECT_EQ(Entries(), 1);
  EXPECT_NE(programs::CommitDateList("12/31/26"), 0);  // nothing prepared
  EXPECT_EQ(Read("date.lst"), "11/30/26\n");
}

// A missing date.lst is no error to PrepareDateList, though ReadDateList reports it as 2.
TEST_F(DateListFile, NewFileWhenThereWasNone) {
  ASSERT_EQ(programs::PrepareDateList(), 0);
  ASSERT_EQ(programs::CommitDateList("01/31/27"), 0);
  EXPECT_EQ(Read("date.lst"), "01/31/27\r\n");
  EXPECT_EQ(Entries(), 1);
}

// Runs killed between creating the new file and renaming it left new files
// behind: the next run's preparation erases them, and only them.
TEST_F(DateListFile, LeftoversOfKilledRunsAreErased) {
  const char* leftovers[] = {"date-1a2b3c.$$$", "date-000000.$$$"};
  const char* others[] = {"date-1A2B3C.$$$", "date-1a2b3.$$$", "date-1a2b3cd.$$$", "date-1a2b3c.txt",
                          "DATE.DBF",        "post-1a2b3c.$$$", "date-zz2b3c.$$$"};
  for (const char* n : leftovers) Write(n, "11/30/26\r\n");
  for (const char* n : others) Write(n, "kept");
  ASSERT_EQ(programs::PrepareDateList(), 0);
  for (const char* n : leftovers) EXPECT_FALSE(std::filesystem::exists(n)) << n;
  for (const char* n : others) EXPECT_EQ(Read(n), "kept") << n;
  EXPECT_EQ(Entries(), 8);  // the others and the new file
  ASSERT_EQ(programs::CommitDateList("12/31/26"), 0);
  EXPECT_EQ(Entries(), 8);  // the others and date.lst
}

TEST_F(DateListFile, ReadOnlyIsRefusedBeforeAnythingIsMade) {
  Write("date.lst", "11/30/26\r\n");
  std::filesystem::permissions("date.lst", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // The refusal comes from the prepare step, so a caller learns of it before it has a run to
  // confirm.
  EXPECT_EQ(programs::PrepareDateList(), 5);
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(Read("date.lst"), "11/30/26\r\n");
}

}  // namespace

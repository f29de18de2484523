#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/shared_settings.h"
#include "engine/tests/table_test_util.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace {

using namespace table_test;

constexpr std::size_t kHeaderLen = 129, kRecLen = 24;

class RecordUpdateTest : public EngineTest {
 protected:
  void MakeFive() {
    MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                           {true, "d", 4, 4}, {false, "e", 5, 5}});
  }
  // notes.dbf (NAME C 5, NOTE M) open, its record 1 deleted, record 2 live.
  void MakeNotes() {
    ASSERT_TRUE(Create(Path("notes.dbf"), Fields({{"NAME", 'C', 5, 0}, {"NOTE", 'M', 10, 0}})));
    engine::USE(Path("notes.dbf"), nullptr, 0);
    engine::Append();
    engine::DeleteRec();
    *static_cast<std::uint8_t*>(engine::FieldAddress(0)) = 0;
    engine::Append();
  }
  // Names of the records in the file, '*' in front of deleted ones.
  std::string Contents() {
    std::string bytes = ReadBytes(Path("five.dbf"));
    std::size_t count = static_cast<std::uint8_t>(bytes[4]);
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {

      std::size_t at = kHeaderLen + i * kRecLen;
      if (at + kRecLen > bytes.size()) return out + "<short>";
      if (bytes[at] == '*') out += '*';
      out += bytes[at + 1];
    }
    return out;
  }
};

TEST_F(RecordUpdateTest, ReplaceLeavesTheValuesAsStoredInTheImage) {
  MakeFive();
  Open("five.dbf");
  SetReal(engine::FieldAddress(2), 12.346);
  SetInt(engine::FieldAddress(3), 1234567);
  engine::Replace();
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_NEAR(GetReal(engine::FieldAddress(2)), 12.35, 1e-9);
  EXPECT_EQ(GetInt(engine::FieldAddress(3)), 0);  // too wide: asterisks, read back as 0
  EXPECT_EQ(engine::Peek(2, 1), "   12.35");
  EXPECT_EQ(engine::Peek(3, 1), "*****");
}

// After Replace the image holds what the record written reads as, field for
// field, whether the field was changed (and the write altered the value:
// rounding, cutting, asterisks) or kept: the same bytes a fresh read gives.
TEST_F(RecordUpdateTest, AfterReplaceTheImageIsWhatTheRecordWrittenReadsAs) {
  ASSERT_TRUE(Create(Path("kinds.dbf"), Fields({{"NAME", 'C', 6, 0}, {"AMOUNT", 'N', 8, 2}, {"QTY", 'N', 5, 0},
                                                {"RATE", 'F', 10, 3}, {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}})));
  Open("kinds.dbf");
  SetText(engine::FieldAddress(1), "first");
  SetReal(engine::FieldAddress(2), 10.5);
  SetInt(engine::FieldAddress(3), 7);
  SetReal(engine::FieldAddress(4), 0.125);
  SetText(engine::FieldAddress(5), "06/15/21");
  engine::Append();
  engine::Append();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  struct Case {
    const char* what;
    void (*change)();
    const char* name;  // the name the file then holds
  };
  const Case cases[] = {
      {"nothing changed", [] {}, "first "},
      {"a name longer than its field", [] { SetText(engine::FieldAddress(1), "abcdefghij"); }, "abcdef"},
      {"an amount with more decimals", [] { SetReal(engine::FieldAddress(2), 1.239); }, "abcdef"},
      {"a count too wide for its field", [] { SetInt(engine::FieldAddress(3), 1234567); }, "abcdef"},
      {"a rate and a date", [] {
         SetReal(engine::FieldAddress(4), 3.14159);
         SetText(engine::FieldAddress(5), "12/31/85");
       }, "abcdef"},
      {"a logical and the deletion flag as other than 1", [] {
         static_cast<std::uint8_t*>(engine::FieldAddress(6))[0] = 7;
         static_cast<std::uint8_t*>(engine::FieldAddress(0))[0] = 5;
       }, "abcdef"},
      {"a short name and a blank date", [] {
         SetText(engine::FieldAddress(1), "x");
         SetText(engine::FieldAddress(5), "  /  /  ");
       }, "x     "},
  };
  const std::size_t size = engine::UserRecordSize(*engine::CurrentWorkArea());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GO(1);
    c.change();
    engine::Replace();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    const auto* img = static_cast<const std::uint8_t*>(engine::FieldAddress(0));
    std::vector<std::uint8_t> after(img, img + size);
    engine::GO(2);
    engine::GO(1);
    std::vector<std::uint8_t> fresh(img, img + size);
    EXPECT_EQ(after, fresh);
    EXPECT_EQ(engine::Peek(1, 1), c.name);
  }
  // A text the engine does not read as it stands (garbage in a number field)
  // is written in the engine's form, and the image follows it.
  engine::Poke("x1", 3, 1);
  engine::GO(1);
  engine::Replace();
  const auto* img = static_cast<const std::uint8_t*>(engine::FieldAddress(0));
  std::vector<std::uint8_t> after(img, img + size);
  engine::GO(2);
  engine::GO(1);
  EXPECT_EQ(after, std::vector<std::uint8_t>(img, img + size));
  EXPECT_EQ(engine::Peek(3, 1), "    0");
}

// Replace keeps a field's text only while that text is the one the image
// was read from, under the date form it was read in: a raw record read again
// without its image (as Pack reads), or a date form changed since, makes it
// read the image anew.
TEST_F(RecordUpdateTest, ReplaceKeepsTextsOnlyOfTheRecordAndFormTheImageWasReadIn) {
  ASSERT_TRUE(Create(Path("days.dbf"), Fields({{"NAME", 'C', 4, 0}, {"DAY", 'D', 8, 0}})));
  Open("days.dbf");
  for (const char* name : {"one", "two"}) {
    SetText(engine::FieldAddress(1), name);
    SetText(engine::FieldAddress(2), "01/02/60");
    engine::Append();
  }
  struct Case {
    const char* what;
    void (*between)();  // after record 1 was read, before its Replace
    const char* days;   // the two records' dates then
    const char* second; // record 2's name then
  };
  const Case cases[] = {
      {"nothing between", [] {}, "19600102 19610304", "two "},
      // Record 2 is current now and gets record 1's values; the date's
      // century is that of the record read with it.
      {"record 2 read raw", [] { engine::GetDbfRecord(*engine::CurrentWorkArea(), 2, false); },
       "19600102 19600102", "one "},
      // The same image bytes read as another day in the day-first form, which
      // takes the window's century.
      {"the day-first form", [] { base::DateFormat = 2; }, "20600201 19610304", "two "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Poke("19600102", 2, 1);
    engine::Poke("two ", 1, 2);
    engine::Poke("19610304", 2, 2);
    base::DateFormat = 0;
    engine::GO(1);
    c.between();
    engine::Replace();
    base::DateFormat = 0;
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(engine::Peek(2, 1) + " " + engine::Peek(2, 2), c.days);
    EXPECT_EQ(engine::Peek(1, 1), "one ");
    EXPECT_EQ(engine::Peek(1, 2), c.second);
  }
}

// A walk that reads a few fields converts only those: the others keep what
// the image held, and Replace keeps their texts; Append writes all.
TEST_F(RecordUpdateTest, OnlyTheFieldsAWalkReadsAreConvertedAndWritten) {
  MakeFive();
  Open("five.dbf");
  engine::SetUnpackFields({1, 3});
  SetText(engine::FieldAddress(1), "mark");
  SetReal(engine::FieldAddress(2), 99.5);
  SetInt(engine::FieldAddress(3), 77);
  engine::GO(3);
  EXPECT_EQ(Name(), "c         ");
  EXPECT_EQ(GetReal(engine::FieldAddress(2)), 99.5);  // not read
  EXPECT_EQ(GetInt(engine::FieldAddress(3)), 3);
  SetText(engine::FieldAddress(1), "C");
  SetInt(engine::FieldAddress(3), 30);
  engine::Replace();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::Peek(1, 3), "C         ");
  EXPECT_EQ(engine::Peek(2, 3), "    3.00");  // kept, though the image held 99.5
  EXPECT_EQ(engine::Peek(3, 3), "   30");
  engine::Append();
  EXPECT_EQ(engine::Peek(2, 6), "   99.50");  // a new record is written whole
  engine::SetUnpackFields({});
  engine::GO(1);
  EXPECT_EQ(GetReal(engine::FieldAddress(2)), 1.0);
}

TEST_F(RecordUpdateTest, ReplaceOnAnEmptyTableOrPastTheEndWritesNothing) {
  MakeSmall("none.dbf", {});
  Open("none.dbf");
  engine::Replace();
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Database \"" + Path("none.dbf") + "\" is empty. [REPLACE]");
  MakeFive();
  Open("five.dbf");
  std::string before = ReadBytes(Path("five.dbf"));
  engine::GoBottom();
  engine::SKIP(1);
  engine::Replace();
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Database \"" + Path("five.dbf") + "\" is at EOF. [REPLACE]");
  engine::USE("", nullptr, 0);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), before);
}

TEST_F(RecordUpdateTest, AppendToAnEmptyTableMakesRecordOne) {
  MakeSmall("none.dbf", {});
  Open("none.dbf");
  SetText(engine::FieldAddress(1), "first");
  engine::Append();
  EXPECT_EQ(engine::RecNo(), 1);
  EXPECT_FALSE(engine::dEOF());
  engine::USE("", nullptr, 0);
  std::string bytes = ReadBytes(Path("none.dbf"));
  EXPECT_EQ(bytes.size(), kHeaderLen + kRecLen + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(bytes[4], 1);
}

TEST_F(RecordUpdateTest, AppendWritesEveryFieldInTheEnginesForm) {
  // Zero, false, no memo and the blank date are written as such, not as the
  // blanks of the buffer a new table starts with; the same after a record
  // with other number forms was read.
  ASSERT_TRUE(Create(Path("new.dbf"), Fields({{"AMT", 'N', 8, 2}, {"QTY", 'N', 5, 0}, {"OK", 'L', 1, 0},
                                               {"NOTE", 'M', 10, 0}, {"DAY", 'D', 8, 0}})));
  Open("new.dbf");
  SetText(engine::FieldAddress(5), "  /  /  ");
  engine::Append();
  auto expectEnginesForm = [](std::int32_t n) {
    EXPECT_EQ(engine::Peek(1, n), "    0.00") << n;
    EXPECT_EQ(engine::Peek(2, n), "    0") << n;
    EXPECT_EQ(engine::Peek(3, n), "F") << n;
    EXPECT_EQ(engine::Peek(4, n), "          ") << n;  // no note: blanks
  };
  expectEnginesForm(1);
  EXPECT_EQ(engine::Peek(5, 1), "        ");
  engine::Poke("  +00", 2, 1);
  engine::Poke("19601231", 5, 1);
  engine::GO(1);
  engine::Append();
  expectEnginesForm(2);
  EXPECT_EQ(engine::Peek(5, 2), "19601231");  // the century the date was read with
}

TEST_F(RecordUpdateTest, DeleteRecWritesOneByteAndNothingPastTheEnd) {
  MakeFive();
  Open("five.dbf");
  std::string before = ReadBytes(Path("five.dbf"));
  engine::GO(3);
  engine::DeleteRec();
  EXPECT_EQ(*static_cast<std::uint8_t*>(engine::FieldAddress(0)), 1);
  std::string after = ReadBytes(Path("five.dbf"));
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(after[kHeaderLen + 2 * kRecLen], '*');
  engine::GoBottom();
  engine::SKIP(1);
  engine::DeleteRec();
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), after);
}

TEST_F(RecordUpdateTest, PackRemovesTheDeletedRecordsInOrder) {
  MakeFive();
  Open("five.dbf");
  engine::GO(5);
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::RecCount(), 3);
  EXPECT_EQ(engine::RecNo(), 1);
  EXPECT_EQ(Name(), "a         ");
  EXPECT_EQ(engine::CurrentWorkArea()->State, 1);
  EXPECT_EQ(Contents(), "ace");
  EXPECT_EQ(ReadBytes(Path("five.dbf")).size(), kHeaderLen + 3 * kRecLen + 1);
}

TEST_F(RecordUpdateTest, PackOfOnlyDeletedRecordsEmptiesTheTable) {
  MakeSmall("five.dbf", {{true, "a", 1, 1}, {true, "b", 2, 2}});
  Open("five.dbf");
  engine::Pack();
  EXPECT_EQ(engine::RecCount(), 0);
  EXPECT_EQ(engine::RecNo(), 0);
  EXPECT_TRUE(engine::dEOF());
  EXPECT_EQ(ReadBytes(Path("five.dbf")).size(), kHeaderLen + 1);
}

TEST_F(RecordUpdateTest, PackWithNothingDeletedStillCutsTheFile) {
  MakeSmall("five.dbf", {{false, "a", 1, 1}, {false, "b", 2, 2}});
  std::string bytes = ReadBytes(Path("five.dbf"));
  WriteBytes(Path("five.dbf"), bytes + "trailing junk");
  Open("five.dbf");
  engine::Pack();
  engine::USE("", nullptr, 0);
  std::string after = ReadBytes(Path("five.dbf"));
  EXPECT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after.substr(4), bytes.substr(4));
}

std::vector<std::string> progressSeen;
void ShotProgress() {
  std::string row;
  for (int c = 1; c <= 20; ++c) row += static_cast<char>(platform::CellChar(platform::GetCell(c, 5)));
  progressSeen.push_back(row);
}

TEST_F(RecordUpdateTest, PackTalksItsProgressInPlace) {
  MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3}, {false, "d", 4, 4}});
  Open("five.dbf");
  platform::ResetTextWindow();
  platform::GotoXY(1, 5);
  engine::TalkOn = true;
  progressSeen.clear();
  base::ProgressHook = ShotProgress;
  engine::Pack();
  base::ProgressHook = nullptr;
  engine::TalkOn = false;
  ASSERT_GE(progressSeen.size(), 4u);
  EXPECT_EQ(progressSeen[0], " 25% complete.      ");
  EXPECT_EQ(progressSeen[1], " 50% complete.      ");
  EXPECT_EQ(progressSeen[2], " 75% complete.      ");
  EXPECT_EQ(progressSeen[3], "100% complete.      ");
}

TEST_F(RecordUpdateTest, AnAbandonedPackLeavesAConsistentTable) {
  MakeFive();
  Open("five.dbf");
  base::EscapeOn = true;
  base::ProgressHook = [] {
    if (engine::CurrentWorkArea()->RecNo == 2) {  // while record 3 is read
      platform::PushKeyWord(0x011B);
      platform::PushKeyWord(0x1579);
    }
  };
  engine::Pack();
  base::ProgressHook = nullptr;
  base::EscapeOn = false;
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(Contents(), "ac*de");
  EXPECT_EQ(engine::RecCount(), 4);
  EXPECT_EQ(engine::RecNo(), 4);  // the last visible record
  EXPECT_EQ(Name(), "e         ");
}

TEST_F(RecordUpdateTest, APackThatFailsHalfWayLeavesEveryRecordOnce) {
  MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                         {false, "d", 4, 4}, {false, "e", 5, 5}});
  std::string whole = ReadBytes(Path("five.dbf"));
  Open("five.dbf");
  // While record 4 is read the file loses its tail: the read fails.
  base::ProgressHook = [] {
    if (engine::CurrentWorkArea()->RecNo == 3)
      std::filesystem::resize_file(engine::CurrentDbfName(), kHeaderLen + 3 * kRecLen + 5);
  };
  engine::Pack();
  base::ProgressHook = nullptr;
  EXPECT_EQ(base::ErrorCode, 213);
  EXPECT_EQ(engine::RecCount(), 5);
  engine::USE("", nullptr, 0);
  std::string after = ReadBytes(Path("five.dbf"));
  // Put the lost tail back, as after a passing read fault, and look: the
  // table is as it was, and no work file is left.
  WriteBytes(Path("five.dbf"), after.substr(0, kHeaderLen + 3 * kRecLen) + whole.substr(kHeaderLen + 3 * kRecLen));
  EXPECT_EQ(Contents(), "a*bcde");
  EXPECT_FALSE(std::filesystem::exists(Path("five.dbf.$$$")));
}

// The work files in the test directory.
std::vector<std::string> WorkFilesIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().string().find("$$$") != std::string::npos) found.push_back(e.path().filename().string());
  return found;
}

// The table's reads or the work file's writes fail from the k-th on, for
// every k up to the pack's last: the pack reports it, and the table holds
// every live record once, packed or not; no work file stays.
TEST_F(RecordUpdateTest, APackWhoseReadsOrWritesFailAtAnyStepLeavesEveryRecordOnce) {
  struct Fault {
    const char* file;
    platform::FileAccess access;
  };
  const Fault faults[] = {{"five.dbf", platform::FileAccess::Read}, {"*.$$$", platform::FileAccess::Write}};
  for (const Fault& f : faults) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(f.file) + (f.access == platform::FileAccess::Read ? " reads" : " writes") +
                   " fail from call " + std::to_string(k));
      MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                             {false, "d", 4, 4}, {false, "e", 5, 5}});
      Open("five.dbf");
      platform::SimulateFileFault(f.file, f.access, k, 101);
      engine::Pack();
      const int calls = platform::FileFaultCalls();
      platform::ClearFileFault();
      const std::uint16_t code = base::ErrorCode;
      base::ErrorCode = 0;
      engine::USE("", nullptr, 0);
      const std::string contents = Contents();
      EXPECT_TRUE(contents == "a*bcde" || contents == "acde") << contents;
      EXPECT_EQ(WorkFilesIn(dir), std::vector<std::string>{});
      if (calls < k) {  // nothing failed: packed
        EXPECT_GT(k, 1);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(contents, "acde");
        break;
      }
      EXPECT_NE(code, 0);
    }
  }
}


TEST_F(RecordUpdateTest, APackErasesTheWorkFileAKilledOneLeftAndLeavesNone) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "failing pack" : "pack");
    MakeFive();
    WriteBytes(Path("five.dbf-0a1b2c.$$$"), "left by a killed pack");
    WriteBytes(Path("other.dbf-0a1b2c.$$$"), "another table's");
    Open("five.dbf");
    if (fail) {
      base::ProgressHook = [] {
        if (engine::CurrentWorkArea()->RecNo == 3)
          std::filesystem::resize_file(engine::CurrentDbfName(), kHeaderLen + 3 * kRecLen + 5);
      };
    }
    engine::Pack();
    base::ProgressHook = nullptr;
    EXPECT_EQ(base::ErrorCode, fail ? 213 : 0) << base::ErrorMsg;
    engine::USE("", nullptr, 0);
    EXPECT_EQ(WorkFilesIn(dir), std::vector<std::string>{"other.dbf-0a1b2c.$$$"});
    std::filesystem::remove(Path("other.dbf-0a1b2c.$$$"));
  }
}

int idleCalls = 0;

TEST_F(RecordUpdateTest, PackWithSafetyAsksFirstThroughTheKeyReader) {
  MakeFive();
  std::string before = ReadBytes(Path("five.dbf"));
  Open("five.dbf");
  platform::ResetTextWindow();
  platform::GotoXY(1, 5);
  engine::SafetyOn = true;
  idleCalls = 0;
  // The answer comes while the key reader runs the idle procedure.
  base::IdleHook = [] {
    if (++idleCalls == 1) platform::PushKeyWord(0x314E);  // N
  };
  engine::Pack();
  base::IdleHook = nullptr;
  engine::SafetyOn = false;
  EXPECT_EQ(idleCalls, 1);
  std::string row;
  for (int c = 1; c <= 8; ++c) row += static_cast<char>(platform::CellChar(platform::GetCell(c, 6)));
  EXPECT_EQ(row, "Pack " + Path("five.dbf").substr(0, 3));
  EXPECT_EQ(engine::RecCount(), 5);
  engine::USE("", nullptr, 0);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), before);
  // Y packs; the progress goes where the cursor stood before the question.
  Open("five.dbf");
  platform::GotoXY(1, 10);
  engine::SafetyOn = engine::TalkOn = true;
  platform::PushKeyWord(0x1579);  // y
  engine::Pack();
  engine::SafetyOn = engine::TalkOn = false;
  EXPECT_EQ(engine::RecCount(), 3);
  row.clear();
  for (int c = 1; c <= 14; ++c) row += static_cast<char>(platform::CellChar(platform::GetCell(c, 10)));
  EXPECT_EQ(row, "100% complete.");
}

int replaceKeys = 0, appendKeys = 0;

TEST_F(RecordUpdateTest, AFailedWriteMovesNoIndexKey) {
  MakeFive();
  std::string before = ReadBytes(Path("five.dbf"));
  engine::FileOpenMode = platform::OpenMode::Read;
  Open("five.dbf");
  base::IndexUnitPresent = true;
  base::IndexHooks.IndexActive = [] { return true; };
  base::IndexHooks.ReplaceKeys = [] { ++replaceKeys; };
  base::IndexHooks.AppendKeys = [] { ++appendKeys; };
  base::IndexHooks.FindFirstRecHook = [] { return std::int32_t{1}; };
  SetText(engine::FieldAddress(1), "changed");
  engine::Replace();
  EXPECT_EQ(base::ErrorCode, 5);  // access denied: the table is open for reading
  EXPECT_EQ(base::ErrorMsg, "File:  " + Path("five.dbf") + " [Replace/Append/PutDbfRecord]");
  EXPECT_EQ(engine::Peek(1, 1), "a         ");
  engine::Append();
  EXPECT_EQ(base::ErrorCode, 5);
  EXPECT_EQ(engine::RecCount(), 5);
  EXPECT_EQ(engine::RecNo(), 1);
  EXPECT_EQ(replaceKeys, 0);
  EXPECT_EQ(appendKeys, 0);
  engine::USE("", nullptr, 0);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), before);
  base::IndexUnitPresent = false;
  engine::FileOpenMode = platform::OpenMode::ReadWrite;
  Open("five.dbf");
  base::IndexUnitPresent = true;
  engine::GO(1);
  engine::Replace();
  engine::Append();
  EXPECT_EQ(replaceKeys, 1);
  EXPECT_EQ(appendKeys, 1);
}

int memoPacks = 0, reindexes = 0;

// A file-size limit that the next record would pass: the append fails as a
// write fault (the program is not killed halfway through the record) and the
// table counts what it held before.
TEST_F(RecordUpdateTest, AnAppendPastTheFileSizeLimitFailsWith101AndCountsNothing) {
  MakeFive();
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string table = Path("five.dbf");
  auto appendPastTheLimit = [&table] {
    platform::InstallSignalHandlers();
    engine::USE(table, nullptr, 0);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = std::filesystem::file_size(table) + kRecLen / 2;
    if (base::ErrorCode != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(70);
    SetText(engine::FieldAddress(1), "f");
    engine::Append();
    int code = base::ErrorCode;
    int count = engine::RecCount();
    engine::USE("", nullptr, 0);
    std::_Exit(code == 101 && count == 5 ? 0 : 1);
  };
  EXPECT_EXIT(appendPastTheLimit(), ::testing::ExitedWithCode(0), "");
  Open("five.dbf");
  EXPECT_EQ(engine::RecCount(), 5);
  std::string names;
  for (engine::GoTop(); !engine::dEOF(); engine::SKIP(1)) names += Name().substr(0, 1);
  EXPECT_EQ(names, "abcde");
}

TEST_F(RecordUpdateTest, PackCallsTheMemoPackAndTheRebuildOfTheIndexes) {
  MakeNotes();
  engine::MemoHooks.PackMemoFile = [] {
    ++memoPacks;
    engine::Poke("        42", 2, 1);  // the memo pack re-points the field in the file
  };
  base::IndexUnitPresent = true;
  base::IndexHooks.IndexActive = [] { return true; };
  base::IndexHooks.REINDEX = [] { ++reindexes; };
  base::IndexHooks.FindFirstRecHook = [] { return std::int32_t{1}; };
  engine::Pack();
  EXPECT_EQ(memoPacks, 1);
  EXPECT_EQ(reindexes, 1);
  EXPECT_EQ(engine::RecCount(), 1);
  EXPECT_EQ(GetInt(engine::FieldAddress(2)), 42);  // the image follows the file
}

// The memo pack changes no key: the indexes are rebuilt first, so that a
// memo pack that fails (and, with errors shown, ends the program) leaves
// indexes that agree with the packed table.
std::string packSteps;
TEST_F(RecordUpdateTest, PackRebuildsTheIndexesBeforeItPacksTheMemoFile) {
  MakeNotes();
  packSteps.clear();
  engine::MemoHooks.PackMemoFile = [] {
    packSteps += "memo ";
    engine::SetDbfError(1003, "Memo file could not be packed");
  };
  base::IndexUnitPresent = true;
  base::IndexHooks.IndexActive = [] { return true; };
  base::IndexHooks.REINDEX = [] { packSteps += "indexes "; };
  base::IndexHooks.FindFirstRecHook = [] { return std::int32_t{1}; };
  engine::Pack();
  EXPECT_EQ(packSteps, "indexes memo ");
  EXPECT_EQ(base::ErrorCode, 1003);
  EXPECT_EQ(engine::RecCount(), 1);
}

// The packed table takes the place of the file the table's name stands for:
// a link stays a link, the file keeps its permissions, no work file stays.
// A table open for reading only is not packed.
TEST_F(RecordUpdateTest, PackReplacesTheFileBehindALinkAndKeepsItsPermissions) {
  MakeFive();
  std::filesystem::create_directory(Path("data"));
  std::filesystem::rename(Path("five.dbf"), Path("data/five.dbf"));
  std::filesystem::create_symlink(Path("data/five.dbf"), Path("five.dbf"));
  std::filesystem::permissions(Path("data/five.dbf"), std::filesystem::perms(0640));
  const std::string before = ReadBytes(Path("five.dbf"));
  engine::FileOpenMode = platform::OpenMode::Read;
  Open("five.dbf");
  engine::Pack();
  EXPECT_EQ(base::ErrorCode, 5);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), before);
  engine::FileOpenMode = platform::OpenMode::ReadWrite;
  Open("five.dbf");
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(Name(), "a         ");
  engine::GO(3);
  EXPECT_EQ(Name(), "e         ");
  engine::USE("", nullptr, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("five.dbf")));
  EXPECT_EQ(Contents(), "ace");
  EXPECT_EQ(std::filesystem::status(Path("data/five.dbf")).permissions(), std::filesystem::perms(0640));
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().string().find("$$$"), std::string::npos) << e.path();
}

TEST_F(RecordUpdateTest, AFailedMemoPackStillRefreshesTheImageAndRebuildsTheIndexes) {
  MakeNotes();
  reindexes = 0;
  engine::MemoHooks.PackMemoFile = [] {
    engine::Poke("        42", 2, 1);  // re-pointed in the file before the failure
    base::ErrorCode = 1005;
    base::ErrorMsg = "Memo file write error";
  };
  base::IndexUnitPresent = true;
  base::IndexHooks.IndexActive = [] { return true; };
  base::IndexHooks.REINDEX = [] {
    ++reindexes;
    base::ErrorCode = 0;  // opening an index clears the code
  };
  base::IndexHooks.FindFirstRecHook = [] { return std::int32_t{1}; };
  base::ShowErrors = false;
  engine::Pack();
  base::ShowErrors = true;
  EXPECT_EQ(base::ErrorCode, 1005);
  EXPECT_EQ(base::ErrorMsg, "Memo file write error");
  EXPECT_EQ(reindexes, 1);
  EXPECT_EQ(GetInt(engine::FieldAddress(2)), 42);  // the image follows the file
}

}  // namespace

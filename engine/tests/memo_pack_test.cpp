// Packing a memo file through the table engine: the notes that records
// reference survive in fewer blocks; a pack stopped by an error or a kill at
// any step leaves every note readable through its record.
#include "memo_test_util.h"
#include "table_test_util.h"

#include <cstring>
#include <filesystem>

#include "engine/memo_init.h"
#include "engine/memo_pack.h"
#include "platform/files.h"

namespace {

using memo_test::SetTableLines;
using memo_test::TableLines;
using table_test::ReadBytes;
using Lines = std::vector<std::string>;

// Every probe keeps a copy of both files as a kill at that instant would
// leave them.
std::string snapDir;
int snapCount = 0;
void SnapshotProbe() {
  std::string sub = snapDir + "/snap" + std::to_string(++snapCount);
  std::filesystem::create_directory(sub);
  std::filesystem::copy_file(snapDir + "/NOTES.DBF", sub + "/NOTES.DBF");
  std::filesystem::copy_file(snapDir + "/NOTES.DBT", sub + "/NOTES.DBT");
}

class MemoPackTest : public table_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::MemoInit();
    engine::PackProbe = nullptr;
  }
  void TearDown() override {
    engine::PackProbe = nullptr;
    for (int i = 1; i <= engine::kCopyArea; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    engine::FreeMemoLines(true);
    EngineTest::TearDown();
  }

  // NOTES.DBF (NAME C 10, NOTE M) in area 1 with one record per note; each
  // note is written twice so that the first copy is left behind.
  void MakeNotes(const std::vector<Lines>& notes) {
    ASSERT_TRUE(table_test::Create(Path("NOTES"), table_test::Fields({{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}})));
    base::CurrentArea = 1;
    Open("NOTES");
    for (std::size_t i = 0; i < notes.size(); ++i) {
      std::int32_t block = 0;
      if (!notes[i].empty()) {
        SetTableLines(notes[i]);
        engine::WriteMemo();
        block = engine::WriteMemo();
        engine::FreeMemoLines(true);
      }
      table_test::SetText(engine::FieldAddress(1), "rec" + std::to_string(i + 1));
      table_test::SetInt(engine::FieldAddress(2), block);
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
    expected.clear();
    for (const Lines& n : notes) {
      Lines read = n;
      for (std::string& line : read) line = line.substr(0, 255);
      if (!n.empty()) read.emplace_back();  // the line after the last line end
      expected.push_back(n.empty() ? Lines{""} : read);
    }
  }

  // The note of every record of the table open in the current area.
  std::vector<Lines> NotesByRecord() {
    std::vector<Lines> out;
    for (std::int32_t r = 1; r <= engine::RecCount(); ++r) {
      engine::GO(r);
      std::int32_t block = table_test::GetInt(engine::FieldAddress(2));
      base::ErrorCode = 0;
      if (!engine::ReadMemo(block)) out.push_back({"<unreadable: " + base::ErrorMsg + ">"});
      else out.push_back(TableLines());
    }
    return out;
  }

  // The notes by record of a copy of NOTES.DBF and NOTES.DBT kept in sub.
  std::vector<Lines> NotesOfCopy(const std::string& sub) {
    std::uint8_t keep = base::CurrentArea;
    base::CurrentArea = 2;
    base::ErrorCode = 0;
    engine::USE(Path(sub + "/NOTES") + " ALIAS COPY", nullptr, 0);
    EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    std::vector<Lines> notes = NotesByRecord();
    engine::USE("", nullptr, 0);
    base::CurrentArea = keep;
    return notes;
  }

  // Packs with a copy of both files kept after every step; each copy reads
  // the notes expected, record by record. The number of copies.
  int PackAndCheckEveryStep() {
    snapDir = dir;
    snapCount = 0;
    engine::PackProbe = SnapshotProbe;
    engine::PackMemoFile();
    engine::PackProbe = nullptr;
    EXPECT_EQ(base::ErrorCode, 0);
    for (int k = 1; k <= snapCount; ++k) {
      SCOPED_TRACE("stopped after step " + std::to_string(k));
      EXPECT_EQ(NotesOfCopy("snap" + std::to_string(k)), expected);
    }
    return snapCount;
  }

  std::vector<Lines> expected;
};

const std::vector<Lines> kNotes = {
    {"first asset", "bought used"},
    {},
    {std::string(300, 'x'), std::string(400, 'y'), "long"},
    {"fourth"},
    {"fifth", "", "with an empty line"},
};

TEST_F(MemoPackTest, CompletedPackKeepsEveryNoteInFewerBlocks) {
  MakeNotes(kNotes);
  std::int64_t before = static_cast<std::int64_t>(ReadBytes(Path("NOTES.DBT")).size());
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(NotesByRecord(), expected);
  std::string after = ReadBytes(Path("NOTES.DBT"));
  EXPECT_LT(static_cast<std::int64_t>(after.size()), before);
  // Block 0, then 1, 3 (two blocks), 4 and 5: six blocks and the last memo.
  EXPECT_EQ(after.size() / 512, 5u);
  EXPECT_EQ(static_cast<unsigned char>(after[0]), after.size() / 512 + 1);
  EXPECT_EQ(after[32], 0);
  EXPECT_EQ(after.back(), '\x1A');
  EXPECT_EQ(table_test::Stored(2, 1), "         1");
  EXPECT_EQ(table_test::Stored(2, 2), "          ");  // no note: blanks
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().extension(), e.path().extension() == ".$$$" ? ".none" : e.path().extension().string());
}

// Every packed note ends with two end marks: the engine's own, one another
// program ended with two (the second is kept), and one it ended with one.
TEST_F(MemoPackTest, PackedNotesEndWithTwoEndMarks) {
  MakeNotes({{"engine note"}, {"two marks"}, {"one mark"}});
  std::string memo = ReadBytes(Path("NOTES.DBT"));
  memo.resize((memo.size() + 511) / 512 * 512, '\0');
  std::int64_t two = static_cast<std::int64_t>(memo.size()) / 512;
  memo += "two marks\r\n\x1A\x1A" + std::string(499, 'x');
  std::int64_t one = static_cast<std::int64_t>(memo.size()) / 512;
  memo += "one mark\r\n\x1A" + std::string(20, 'y');
  engine::USE("", nullptr, 0);
  table_test::WriteBytes(Path("NOTES.DBT"), memo);
  Open("NOTES");
  engine::Poke(std::string(9, ' ') + std::to_string(two), 2, 2);
  engine::Poke(std::string(9, ' ') + std::to_string(one), 2, 3);
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string packed = ReadBytes(Path("NOTES.DBT"));
  const char* texts[] = {"engine note\r\n", "two marks\r\n", "one mark\r\n"};
  for (std::int32_t r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    std::size_t at = static_cast<std::size_t>(std::stoi(table_test::Stored(2, r))) * 512;
    std::string text = texts[r - 1];
    EXPECT_EQ(packed.substr(at, text.size() + 3), text + "\x1A\x1A" + (r == 3 ? "\x1A" : std::string(1, '\0')));
  }
}

TEST_F(MemoPackTest, PackWithoutReferencedMemosLeavesTheNewFile) {
  MakeNotes({{}, {}});
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0);
  std::string after = ReadBytes(Path("NOTES.DBT"));
  ASSERT_EQ(after.size(), 513u);
  EXPECT_EQ(after[0], 2);
  EXPECT_EQ(after[512], '\x1A');
}

TEST_F(MemoPackTest, SharedBlockIsCopiedForEachRecord) {
  MakeNotes({{"shared"}, {"other"}});
  engine::GO(1);
  std::int32_t block = table_test::GetInt(engine::FieldAddress(2));
  engine::GO(2);
  table_test::SetInt(engine::FieldAddress(2), block);
  engine::Replace();
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(NotesByRecord(), (std::vector<Lines>{{"shared", ""}, {"shared", ""}}));
  EXPECT_NE(table_test::Stored(2, 1), table_test::Stored(2, 2));
}

TEST_F(MemoPackTest, BlankOrNonNumericFieldsArePassedOver) {
  MakeNotes({{"kept"}, {"gone"}});
  engine::Poke("    abc   ", 2, 2);
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(table_test::Stored(2, 2), "    abc   ");
  engine::GO(1);
  ASSERT_TRUE(engine::ReadMemo(table_test::GetInt(engine::FieldAddress(2))));
  EXPECT_EQ(TableLines(), (Lines{"kept", ""}));
}

TEST_F(MemoPackTest, BlockPastTheEndRaises1003AndThatRecordGetsNoMemo) {
  MakeNotes({{"one"}, {"two"}, {"three"}});
  engine::Poke("      9999", 2, 2);
  engine::PackMemoFile();
  EXPECT_EQ(base::ErrorCode, 1003);
  EXPECT_EQ(base::ErrorMsg, Path("NOTES.DBT") + " Record # 2");
  EXPECT_EQ(table_test::Stored(2, 2), "          ");  // no note: blanks
  base::ErrorCode = 0;
  EXPECT_EQ(NotesByRecord(), (std::vector<Lines>{{"one", ""}, {""}, {"three", ""}}));
}

TEST_F(MemoPackTest, TableWithoutMemoFileIs1019) {
  MakeSmall("PLAIN", {{false, "a", 1, 1}});
  Open("PLAIN");
  engine::PackMemoFile();
  EXPECT_EQ(base::ErrorCode, 1019);
  EXPECT_EQ(base::ErrorMsg, engine::CurrentDbfName() + " No Memo Field [PackMemoFile]");
}

TEST_F(MemoPackTest, TablePackRewritesTheMemosOfTheRecordsLeft) {
  MakeNotes(kNotes);
  engine::GO(2);
  engine::DeleteRec();
  engine::GO(4);
  engine::DeleteRec();
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(NotesByRecord(), (std::vector<Lines>{expected[0], expected[2], expected[4]}));
}

TEST_F(MemoPackTest, KillAtAnyStepLeavesEveryNoteWithItsRecord) {
  MakeNotes(kNotes);
  EXPECT_GT(PackAndCheckEveryStep(), 10);
}

TEST_F(MemoPackTest, LastNoteWithoutEndMarkStaysItselfAtEveryStep) {
  MakeNotes(kNotes);
  // The last note runs to the file's end, as another program may leave it.
  std::filesystem::resize_file(Path("NOTES.DBT"), ReadBytes(Path("NOTES.DBT")).size() - 1);
  ASSERT_EQ(NotesByRecord(), expected);
  PackAndCheckEveryStep();
  EXPECT_EQ(NotesByRecord(), expected);
}

// Another dBASE program appends its memos at the header's NextFree: at no
// instant may that block lie inside the file, where notes of records are.
TEST_F(MemoPackTest, NextFreeNeverPointsIntoTheFileAtAnyStep) {
  MakeNotes(kNotes);
  int steps = PackAndCheckEveryStep();
  for (int k = 0; k <= steps; ++k) {
    SCOPED_TRACE("stopped after step " + std::to_string(k));
    std::string bytes = ReadBytes(k ? Path("snap" + std::to_string(k) + "/NOTES.DBT") : Path("NOTES.DBT"));
    std::uint32_t nextFree = 0;
    std::memcpy(&nextFree, bytes.data(), 4);
    EXPECT_GE(std::int64_t{nextFree} * 512, static_cast<std::int64_t>(bytes.size()));
  }
}

int killAt = 0;
int probesSeen = 0;
void KillingProbe() {
  if (++probesSeen == killAt) std::_Exit(9);
}

TEST_F(MemoPackTest, KilledProcessLeavesEveryNoteWithItsRecord) {
  // The "fast" style: the child is forked here and works on this test's files.
  GTEST_FLAG_SET(death_test_style, "fast");
  MakeNotes(kNotes);
  bool tableChanged = false, memoChanged = false;
  for (int k : {1, 5, 6, 7, 9, 11, 12, 13, 15, 16}) {
    std::string table = ReadBytes(Path("NOTES.DBF")), memo = ReadBytes(Path("NOTES.DBT"));
    SCOPED_TRACE("killed at step " + std::to_string(k));
    killAt = k;
    probesSeen = 0;
    engine::PackProbe = KillingProbe;
    EXPECT_EXIT(engine::PackMemoFile(), ::testing::ExitedWithCode(9), "");
    engine::PackProbe = nullptr;
    // The files as the killed process left them, read afresh.
    std::filesystem::create_directory(Path("k" + std::to_string(k)));
    std::filesystem::copy_file(Path("NOTES.DBF"), Path("k" + std::to_string(k) + "/NOTES.DBF"));
    std::filesystem::copy_file(Path("NOTES.DBT"), Path("k" + std::to_string(k) + "/NOTES.DBT"));
    EXPECT_EQ(NotesOfCopy("k" + std::to_string(k)), expected);
    tableChanged = tableChanged || ReadBytes(Path("NOTES.DBF")) != table;
    memoChanged = memoChanged || ReadBytes(Path("NOTES.DBT")) != memo;
  }
  EXPECT_TRUE(tableChanged);  // the kills did stop packs half-way
  EXPECT_TRUE(memoChanged);
  // A pack run to its end over what the kills left tidies up, the killed
  // packs' work files too.
  auto workFiles = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.path().extension() == ".$$$";
    return n;
  };
  EXPECT_GT(workFiles(), 0);
  engine::PackMemoFile();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(NotesByRecord(), expected);
  EXPECT_EQ(ReadBytes(Path("NOTES.DBT")).size() / 512, 5u);
  EXPECT_EQ(workFiles(), 0);
}

// Write failures: from the k-th write on, the table's, the memo file's or
// the pack's work file's writes fail (a full disk), for every k up to the
// last write of the pack.
TEST_F(MemoPackTest, WriteFailureAtAnyStepLosesNoNote) {
  MakeNotes(kNotes);
  for (const char* file : {"NOTES.DBF", "NOTES.DBT", "*.$$$"}) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(file) + " writes fail from write " + std::to_string(k));
      base::ErrorCode = 0;
      platform::SimulateFileFault(file, platform::FileAccess::Write, k, 101);
      engine::PackMemoFile();
      const int writes = platform::FileFaultCalls();
      platform::ClearFileFault();
      const bool failed = writes >= k;
      if (failed) {
        EXPECT_NE(base::ErrorCode, 0);
      }
      base::ErrorCode = 0;
      EXPECT_EQ(NotesByRecord(), expected);
      if (!failed) {
        EXPECT_GT(k, 1);
        break;
      }
    }
  }
}

}  // namespace

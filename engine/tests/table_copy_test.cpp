/*
 * Exercises copying the table open in the current work area to a new file, together with the raw
 * field access that the checks lean on. The tests build small tables in a scratch directory, call
 * CopyTo with or without a condition function, and then reopen or read the result to compare
 * records, bytes, error codes and cursor position. The later tests make a table larger than
 * several read blocks and hold the unconditional copy to the same bytes as a record-by-record one.
 * One test runs the copy in child processes whose writes fail at chosen points. Engine state such
 * as the current area, the error code, the memo hooks and the deleted setting is global, so tests
 * set and restore it around calls.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/memo_copy.h"
#include "engine/memo_init.h"
#include "engine/memo_lines.h"
#include "engine/tests/table_test_util.h"
#include "platform/files.h"
#include "tests/support/child_mode.h"
#include "platform/keyboard.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace {

using namespace table_test;

class TableCopyTest : public EngineTest {
 protected:
  // Records 2 and 4 are marked deleted, and the names run a to e, so one string such as "a*bc*de"
  // shows which records arrived, in what order and with which marks.
  void MakeFive() {
    MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                           {true, "d", 4, 4}, {false, "e", 5, 5}});
    Open("five.dbf");
  }
  // Names of the records of a table, '*' before deleted ones; reopens nothing.
  std::string Names(const std::string& name) {
    // The table is opened in area 20 so the source and its position in the caller's area stay as
    // they were; the caller's area number is put back at the end. Tests must therefore leave area
    // 20 free.
    std::uint8_t saved = base::CurrentArea;
    base::CurrentArea = 20;
    engine::USE(Path(name), nullptr, 0);
    std::string out;
    for (std::int32_t i = 1; i <= engine::RecCount(); ++i) {
      std::string del = engine::Peek(0, i);
      // Field 0 is the deletion mark. For record 2 of the five it reads "*", and the name's first
      // letter follows, giving "*b".
      out += (del == "*" ? "*" : "") + engine::Peek(1, i).substr(0, 1);
    }
    engine::USE("", nullptr, 0);
    base::CurrentArea = saved;
    return out;
  }
};

TEST_F(TableCopyTest, CopyTakesTheVisibleRecordsInOrder) {
  MakeFive();
  engine::Set_Deleted_On();
  // The name has no extension, and the file is looked up below as "copy.DBF". A null condition
  // means the whole table.
  engine::CopyTo(Path("copy"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_TRUE(engine::dEOF());
  EXPECT_EQ(base::CurrentArea, 1);
  // The target is open in a work area of its own during the copy, and that area must be empty
  // again afterwards.
  EXPECT_EQ(engine::Areas[engine::kCopyArea], nullptr);
  EXPECT_EQ(Names("copy.DBF"), "ace");
  engine::DeletedOn = false;
  // The source stands at its end after the first copy, yet all five records arrive: without a
  // condition the copy starts from the top. With the deleted setting off, marked records are
  // copied along with their marks.
  engine::CopyTo(Path("all.dbf"), nullptr);
  EXPECT_EQ(Names("all.dbf"), "a*bc*de");
}

bool Never() { return false; }
// Tests the image of the current record, so it depends on the copy moving the source record by
// record. 'B' passes too, since capitals sort before 'c' in ASCII.
bool UpToC() { return GetText(engine::FieldAddress(1))[0] <= 'c'; }

TEST_F(TableCopyTest, ConditionCopiesFromTheCurrentRecordWhileItHolds) {
  MakeFive();
  engine::GO(2);
  SetText(engine::FieldAddress(1), "B");  // not written: copied as it is in the image
  // Starts at record 2, not at the top: "B" and "c" pass, "d" fails and ends the copy, so "e" is
  // never looked at.
  engine::CopyTo(Path("cond.dbf"), UpToC);
  EXPECT_EQ(Names("cond.dbf"), "*Bc");
  // A condition that fails at once still makes a valid table, with no records.
  engine::CopyTo(Path("never.dbf"), Never);
  EXPECT_EQ(Names("never.dbf"), "");
  EXPECT_TRUE(std::filesystem::exists(Path("never.dbf")));
}

TEST_F(TableCopyTest, TheTargetMayNotBeOpenInAnyArea) {
  MakeFive();
  MakeSmall("other.dbf", {{false, "x", 0, 0}});
  std::string other = ReadBytes(Path("other.dbf")), five = ReadBytes(Path("five.dbf"));
  base::CurrentArea = 2;
  Open("other.dbf");
  base::CurrentArea = 1;
  // The other letter case must still match the open file, and the message gives the path of the
  // open one.
  engine::CopyTo(Path("OTHER.DBF"), nullptr);
  EXPECT_EQ(base::ErrorCode, 214);
  EXPECT_EQ(base::ErrorMsg, "File: " + Path("other.dbf") + " is already in use. [CopyTo]");
  // The source itself is refused as a target, also when the name lacks its extension.
  engine::CopyTo(Path("five"), nullptr);
  EXPECT_EQ(base::ErrorCode, 214);
  // Both tables are closed before their bytes are compared. Unchanged files show that the refusal
  // came before the target was created or emptied.
  engine::USE("", nullptr, 0);
  base::CurrentArea = 2;
  engine::USE("", nullptr, 0);
  EXPECT_EQ(ReadBytes(Path("other.dbf")), other);
  EXPECT_EQ(ReadBytes(Path("five.dbf")), five);
}

TEST_F(TableCopyTest, SafetyAsksBeforeReplacingAFile) {
  MakeFive();
  WriteBytes(Path("keep.dbf"), "precious");
  engine::SafetyOn = true;
  // The answer is queued before the call because CopyTo asks and reads the key itself. Declining
  // counts as no error.
  platform::PushKeyWord(0x316E);  // n
  engine::CopyTo(Path("keep.dbf"), nullptr);
  engine::SafetyOn = false;
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(ReadBytes(Path("keep.dbf")), "precious");
}

TEST_F(TableCopyTest, TalkCountsTheCopiedRecordsInPlace) {
  MakeSmall("three.dbf", {{false, "a", 0, 0}, {false, "b", 0, 0}, {false, "c", 0, 0}});
  Open("three.dbf");
  platform::ResetTextWindow();
  platform::GotoXY(1, 3);
  engine::TalkOn = true;
  engine::CopyTo(Path("t.dbf"), nullptr);
  engine::TalkOn = false;
  std::string row;
  // The message "3 Records copied. " is 18 characters long, so 18 columns of row 3 are read back,
  // starting where the cursor was put.
  for (int c = 1; c <= 18; ++c) row += static_cast<char>(platform::CellChar(platform::GetCell(c, 3)));
  EXPECT_EQ(row, "3 Records copied. ");
}

std::int32_t copyCalls = 0;
// Takes the place of the memo module's copy routine. It writes no note and only returns a new
// number, 3 becoming 103, so the test can tell the target's numbers from the source's. Zero means
// no note and stays zero. The target's area must be current during the call, while the source
// comes in as an argument.
std::int32_t FakeCopyMemo(engine::WorkArea& source, std::int32_t& block) {
  ++copyCalls;
  EXPECT_EQ(base::CurrentArea, engine::kCopyArea);
  EXPECT_EQ(source.Path, engine::Areas[1]->Path);
  return block == 0 ? 0 : block + 100;
}

TEST_F(TableCopyTest, MemosAreCopiedThroughTheSlotAndTheSourceKeepsItsNumbers) {
  ASSERT_TRUE(Create(Path("notes.dbf"), Fields({{"NAME", 'C', 5, 0}, {"NOTE", 'M', 10, 0}, {"DAY", 'D', 8, 0}})));
  Open("notes.dbf");
  for (int block : {3, 0, 7}) {
    SetText(engine::FieldAddress(1), "n" + std::to_string(block));
    SetInt(engine::FieldAddress(2), block);
    SetText(engine::FieldAddress(3), "12/31/60");
    engine::Append();
  }
  // The eight-character image "12/31/60" holds no century, and record 2 shows it is stored as
  // 2060. Record 1 gets 1960 straight in the file, so the copy keeps it only if dates come from
  // the stored text and not from the image.
  engine::Poke("19601231", 3, 1);  // a date of the last century
  // No copy hook is set yet, so a table with a memo field is refused with an error that names the
  // target.
  engine::CopyTo(Path("nocopy.dbf"), nullptr);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Memo unit MEMO not linked into program. [CopyTo(" + Path("nocopy.dbf") + ")]");
  engine::MemoHooks.CopyMemo = FakeCopyMemo;
  engine::CopyTo(Path("withmemo.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // The hook runs once per record, also for record 2, which has no note.
  EXPECT_EQ(copyCalls, 3);
  EXPECT_TRUE(std::filesystem::exists(Path("withmemo.dbt")));
  // The new numbers go into the target's records only; the source still holds 3 and 7.
  EXPECT_EQ(engine::Peek(2, 1), "         3");
  EXPECT_EQ(engine::Peek(2, 3), "         7");
  base::CurrentArea = 2;
  Open("withmemo.dbf");
  EXPECT_EQ(engine::Peek(2, 1), "       103");
  EXPECT_EQ(engine::Peek(2, 2), "          ");  // no note: blanks
  EXPECT_EQ(engine::Peek(2, 3), "       107");
  EXPECT_EQ(engine::Peek(3, 1), "19601231");
  EXPECT_EQ(engine::Peek(3, 2), "20601231");
}

// Date fields of other widths than 8 (the target's are 8 wide): every field
// lands in its own place in the target, the later ones and the note too.
TEST_F(TableCopyTest, DatesOfOtherWidthsAreCopiedFieldByField) {
  // Made with character fields, then turned into dates of widths 6 and 12.
  ASSERT_TRUE(Create(Path("odd.dbf"), Fields({{"D6", 'C', 6, 0}, {"NAME", 'C', 10, 0}, {"D12", 'C', 12, 0},
                                              {"NOTE", 'M', 10, 0}, {"QTY", 'N', 5, 0}})));
  Open("odd.dbf");
  SetText(engine::FieldAddress(1), "199312");
  SetText(engine::FieldAddress(2), "abc");
  SetText(engine::FieldAddress(3), "19601231");
  SetInt(engine::FieldAddress(4), 7);
  SetInt(engine::FieldAddress(5), 42);
  engine::Append();
  ASSERT_EQ(base::ErrorCode, 0);
  engine::USE("", nullptr, 0);
  std::string bytes = ReadBytes(Path("odd.dbf"));
  // Field descriptors are 32 bytes each and follow a 32-byte header, with the type letter at byte
  // 11. Offset 32 is the first field, 96 the third. The table was closed before this and is
  // reopened after it, so the engine reads the changed types.
  bytes[32 + 11] = 'D';
  bytes[96 + 11] = 'D';
  WriteBytes(Path("odd.dbf"), bytes);
  Open("odd.dbf");
  engine::MemoHooks.CopyMemo = FakeCopyMemo;
  engine::CopyTo(Path("copy.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  base::CurrentArea = 2;
  Open("copy.dbf");
  ASSERT_EQ(engine::RecCount(), 1);
  // Dates take the target's width of 8: the 6-wide "199312" gains two blanks and the 12-wide one
  // loses its four trailing blanks. The number 107 is the note's 7 as changed by FakeCopyMemo.
  const char* expected[] = {"199312  ", "abc       ", "19601231", "       107", "   42"};
  for (std::uint8_t f = 1; f <= 5; ++f) EXPECT_EQ(engine::Peek(f, 1), expected[f - 1]) << int{f};
  // Reading the images as well shows that the fields after a resized date are found at the right
  // offsets.
  EXPECT_EQ(GetText(engine::FieldAddress(2)), "abc       ");
  EXPECT_EQ(GetText(engine::FieldAddress(3)), "12/31/60");
  EXPECT_EQ(GetInt(engine::FieldAddress(4)), 107);
  EXPECT_EQ(GetInt(engine::FieldAddress(5)), 42);
}

TEST_F(TableCopyTest, PeekAndPokeWorkOnTheFileAlone) {
  MakeFive();
  engine::GO(1);
  EXPECT_EQ(engine::Peek(0, 2), "*");
  EXPECT_EQ(engine::Peek(1, 3), "c         ");
  // A record number past the end gives empty text and raises no error.
  EXPECT_EQ(engine::Peek(1, 6), "");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(engine::Peek(4, 1), "");
  // Poke fits the text to the field's width of 10: shorter text is padded with blanks, longer text
  // is cut, here after the "9".
  engine::Poke("xyz", 1, 3);
  EXPECT_EQ(engine::Peek(1, 3), "xyz       ");
  engine::Poke("0123456789ABC", 1, 3);
  EXPECT_EQ(engine::Peek(1, 3), "0123456789");
  EXPECT_EQ(engine::Peek(2, 3), "    3.00");
  engine::Poke("", 0, 3);
  EXPECT_EQ(engine::Peek(0, 3), " ");
  // Peeking and poking record 3 must leave the cursor on record 1 with its image intact.
  EXPECT_EQ(engine::RecNo(), 1);
  EXPECT_EQ(Name(), "a         ");
  EXPECT_EQ(engine::CurrentWorkArea()->State, 1);
}

// A table of several 64 KiB blocks with every kind of field, notes on some
// records, deleted records, and texts another writer may leave: numbers with
// trailing blanks or asterisks, a number too large for its image, a date
// that reads as no date, a logical letter of no meaning, note numbers with
// leading zeros or past the memo file's end.
class BlockCopyTest : public TableCopyTest {
 protected:
  static constexpr std::int32_t kRecords = 5000;
  void SetUp() override {
    TableCopyTest::SetUp();
    // Supplies the memo routines; without a copy hook, copying a table with notes ends in error
    // 220.
    engine::MemoInit();
  }
  void TearDown() override {
    platform::ClearFileFault();
    for (int i = 1; i <= engine::kCopyArea; ++i) {  // while the memo module closes the notes
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    TableCopyTest::TearDown();
    engine::FreeMemoLines(true);
  }
  void MakeMixed() {
    ASSERT_TRUE(Create(Path("mixed.dbf"), Fields({{"NAME", 'C', 7, 0}, {"AMT", 'N', 8, 2}, {"QTY", 'N', 10, 0},
                                                   {"DAY", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}})));
    Open("mixed.dbf");
    for (std::int32_t i = 1; i <= kRecords; ++i) {
      *static_cast<std::uint8_t*>(engine::FieldAddress(0)) = i % 7 == 0;
      SetText(engine::FieldAddress(1), "r" + std::to_string(i));
      SetReal(engine::FieldAddress(2), i * 1.25);
      SetInt(engine::FieldAddress(3), i);
      SetText(engine::FieldAddress(4), i % 5 == 0 ? "  /  /  " : "12/31/93");
      *static_cast<std::uint8_t*>(engine::FieldAddress(5)) = static_cast<std::uint8_t>(i % 2);
      // Every third record gets a note of varying length. Record 699 adds 699 letters to its text,
      // so some notes run past one 512-byte block.
      SetInt(engine::FieldAddress(6),
             i % 3 == 0 ? engine::WriteMemoString("note of record " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 700), 'x')) : 0);
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
    const struct { std::uint8_t field; std::int32_t record; const char* text; } odd[] = {
        {2, 10, "  12    "}, {2, 2100, "********"}, {3, 11, "9999999999"}, {3, 4000, "    +00017"},
        {4, 12, "19  ..  "}, {4, 13, "2024AB01"}, {4, 14, "00000000"}, {5, 15, "X"}, {5, 16, "y"},
        {6, 3, "000000001"}, {6, 6, "     99999"}, {6, 9, "    3     "}, {1, 17, "\x82t\xe9"},
    };
    // Poke puts these texts into the file as they stand; storing them through the field images
    // would turn them into the engine's own form.
    for (const auto& o : odd) engine::Poke(o.text, o.field, o.record);
  }
  // The copy made record by record: the same records, through a condition
  // that always holds.
  static bool Always() { return true; }
  void CopyByRecords(const std::string& name) {
    // A conditional copy starts at the current record, and the copy before it leaves the source at
    // its end.
    engine::GoTop();
    engine::CopyTo(Path(name), Always);
  }
};

TEST_F(BlockCopyTest, CopyWritesTheBytesOfTheRecordByRecordCopy) {
  MakeMixed();
  for (bool deletedOn : {false, true}) {
    engine::DeletedOn = deletedOn;
    engine::CopyTo(Path("blocks.dbf"), nullptr);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_TRUE(engine::dEOF());
    EXPECT_EQ(engine::RecNo(), kRecords + 1);
    CopyByRecords("records.dbf");
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    SCOPED_TRACE(deletedOn);
    std::string blocks = ReadBytes(Path("blocks.dbf"));
    // Six field descriptors and the header make 7 times 32 bytes, plus a terminator; a record is 1
    // + 7 + 8 + 10 + 8 + 1 + 10 = 45 bytes; one end byte follows. With deleted records skipped,
    // 5000 - 714 = 4286 remain, giving 225 + 192870 + 1 = 193096.
    EXPECT_EQ(blocks.size(), 32 * 7 + 1 + 45 * static_cast<std::size_t>(kRecords - (deletedOn ? kRecords / 7 : 0)) + 1);
    EXPECT_TRUE(blocks == ReadBytes(Path("records.dbf")));
    EXPECT_TRUE(ReadBytes(Path("blocks.dbt")) == ReadBytes(Path("records.dbt")));
  }
  // The odd texts are written in the engine's form, the others kept.
  base::CurrentArea = 2;
  Open("blocks.dbf");
  // The last pass skipped deleted records, so source record n is found at n minus n / 7: record 10
  // at 9, record 4000 at 4000 - 571 = 3429.
  EXPECT_EQ(engine::Peek(2, 9), "    0.00");   // record 10
  EXPECT_EQ(engine::Peek(3, 10), "         0");
  EXPECT_EQ(engine::Peek(3, 3429), "    +00017");  // record 4000, kept
  EXPECT_EQ(engine::Peek(4, 11), "        ");
  EXPECT_EQ(engine::Peek(4, 12), "2024AB01");
  EXPECT_EQ(engine::Peek(5, 13), "F");
  EXPECT_EQ(engine::Peek(5, 14), "y");
  EXPECT_EQ(engine::Peek(6, 3), "         1");
  EXPECT_EQ(engine::Peek(6, 5), "          ");  // record 6: past the memo file's end
  EXPECT_EQ(engine::Peek(1, 15), "\x82t\xe9    ");
}

TEST_F(BlockCopyTest, ADamagedRecordEndsTheCopyAsRecordByRecord) {
  MakeMixed();
  // Field 0 may hold a blank or "*"; the "x" makes record 3000 unreadable as a record.
  engine::Poke("x", 0, 3000);
  engine::CopyTo(Path("blocks.dbf"), nullptr);
  // The outcome is saved at once, because the second copy overwrites the global error state and
  // moves the source.
  const std::uint16_t code = base::ErrorCode;
  const std::string message = base::ErrorMsg;
  const std::int32_t recNo = engine::RecNo();
  CopyByRecords("records.dbf");
  EXPECT_EQ(code, 222);
  EXPECT_EQ(base::ErrorCode, code);
  EXPECT_EQ(base::ErrorMsg, message);
  EXPECT_EQ(engine::RecNo(), recNo);
  EXPECT_TRUE(ReadBytes(Path("blocks.dbf")) == ReadBytes(Path("records.dbf")));
  EXPECT_TRUE(ReadBytes(Path("blocks.dbt")) == ReadBytes(Path("records.dbt")));
  base::CurrentArea = 2;
  Open("blocks.dbf");
  // The records before the damaged one stay in the target, and its header counts them.
  EXPECT_EQ(engine::RecCount(), 2999);
}

// The mixed table's copy in a process of its own, every write to the copy's
// files failing from the DEPR_TEST_FAULT_AT-th on (a failed note write ends
// the program, as a kill would); with 0 none fails, and the number of writes
// goes to writes.txt.
DEPR_CHILD_MODE(CopyWithWriteFault) {
  table_test::StartEngine();
  engine::MemoInit();
  const std::string dir = std::getenv("DEPR_TEST_DIR");
  const int at = std::atoi(std::getenv("DEPR_TEST_FAULT_AT"));
  engine::USE(dir + "/mixed.dbf", nullptr, 0);
  // The pattern covers both the table and its memo file, but not writes.txt. For a counting run
  // the limit is set so high that it isn't reached, while the calls are still counted.
  platform::SimulateFileFault("cut.*", platform::FileAccess::Write, at == 0 ? 1000000000 : at, 39);
  engine::CopyTo(dir + "/cut.dbf", nullptr);
  if (at == 0) WriteBytes(dir + "/writes.txt", std::to_string(platform::FileFaultCalls()));
  return 0;
}

// A write that fails (a full disk, or the program killed there) at any
// point of the copy leaves a target that opens, every record its header
// counts whole, and every note such a record names whole.
TEST_F(BlockCopyTest, ACopyCutShortAtAnyWriteKeepsWholeRecordsAndNotes) {
  MakeMixed();
  // The child process opens mixed.dbf itself, so this process lets go of it first.
  engine::CloseArea();
  const std::vector<std::pair<std::string, std::string>> env = {{"DEPR_TEST_DIR", dir}};
  auto copyCutAt = [&](int at) {
    auto e = env;
    e.emplace_back("DEPR_TEST_FAULT_AT", std::to_string(at));
    testsupport::RunChildMode("CopyWithWriteFault", e);
  };
  // The run without a fault gives both the reference files and the number of writes, which sets
  // the range of the loop below.
  copyCutAt(0);
  const std::string whole = ReadBytes(Path("cut.dbf")), wholeMemo = ReadBytes(Path("cut.dbt"));
  const int writes = std::atoi(ReadBytes(Path("writes.txt")).c_str());
  ASSERT_GT(writes, 10);
  const std::size_t headerLen = 32 * 7 + 1, recLen = 45;
  // Steps through the writes so that about 40 cuts are tried: 200 writes give a step of 5, and
  // fewer than 80 give a step of 1, trying each one.
  for (int at = 1; at <= writes; at += std::max(1, writes / 40)) {
    SCOPED_TRACE(at);
    copyCutAt(at);
    std::string cut = ReadBytes(Path("cut.dbf")), memo = ReadBytes(Path("cut.dbt"));
    if (cut.size() < headerLen) continue;  // not made at all
    Open("cut.dbf");
    const std::int32_t count = engine::RecCount();
    engine::CloseArea();
    // The header must not count records that the file doesn't hold in full; extra bytes beyond the
    // counted ones are allowed.
    ASSERT_GE(cut.size(), headerLen + static_cast<std::size_t>(count) * recLen);
    for (std::int32_t n = 0; n < count; ++n) {
      const std::size_t pos = headerLen + static_cast<std::size_t>(n) * recLen;
      ASSERT_EQ(cut.substr(pos, recLen), whole.substr(pos, recLen)) << n + 1;
      // NOTE is the last field, so its number is the record's last 10 bytes. Blanks convert to 0,
      // meaning no note.
      const std::size_t block = std::strtoul(cut.substr(pos + recLen - 10, 10).c_str(), nullptr, 10);
      if (block == 0) continue;
      // A note starts at its block number times 512, block 3 at byte 1536, and runs to the 0x1A
      // mark. The byte after the mark is compared too, hence end + 2.
      const std::size_t end = wholeMemo.find('\x1a', block * 512);
      ASSERT_GE(memo.size(), end + 2) << n + 1;
      EXPECT_EQ(memo.substr(block * 512, end + 2 - block * 512), wholeMemo.substr(block * 512, end + 2 - block * 512));
    }
  }
}

}  // namespace

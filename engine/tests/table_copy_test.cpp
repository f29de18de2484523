/*
 * Runs engine::CopyTo, and the stored-field access of Peek and Poke, against real .dbf files in a
 * temporary directory. The copy tests append rows to a source table, open it in area 1, copy it,
 * then read the target back or compare file bytes. Engine calls act on the global current area, so
 * a target is opened in another area to keep the source open. Failures are left in base::ErrorCode
 * and base::ErrorMsg and are checked right after the step that sets them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/tests/table_test_util.h"
#include "platform/keyboard.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace {

using namespace table_test;

class TableCopyTest : public EngineTest {
 protected:
  void MakeFive() {
    MakeSmall("five.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                           {true, "d", 4, 4}, {false, "e", 5, 5}});
    Open("five.dbf");
  }
  // Names of the records of a table, '*' before deleted ones; reopens nothing.
  std::string Names(const std::string& name) {
    // Area 20 keeps the caller's table open, since USE closes whatever the current area holds. The
    // named table must be closed everywhere, or USE refuses it.
    std::uint8_t saved = base::CurrentArea;
    base::CurrentArea = 20;
    engine::USE(Path(name), nullptr, 0);
    std::string out;
    for (std::int32_t i = 1; i <= engine::RecCount(); ++i) {
      std::string del = engine::Peek(0, i);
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
  // The name has no extension; the file appears as copy.DBF. With deleted records hidden, b and d
  // are skipped, which leaves "ace".
  engine::CopyTo(Path("copy"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_TRUE(engine::dEOF());
  EXPECT_EQ(base::CurrentArea, 1);
  EXPECT_EQ(engine::Areas[engine::kCopyArea], nullptr);
  EXPECT_EQ(Names("copy.DBF"), "ace");
  engine::DeletedOn = false;
  engine::CopyTo(Path("all.dbf"), nullptr);
  EXPECT_EQ(Names("all.dbf"), "a*bc*de");
}

bool Never() { return false; }
// Reads the record image, not the file, so an unwritten change to the field affects the result.
bool UpToC() { return GetText(engine::FieldAddress(1))[0] <= 'c'; }

TEST_F(TableCopyTest, ConditionCopiesFromTheCurrentRecordWhileItHolds) {
  MakeFive();
  engine::GO(2);
  // 'B' sorts before 'c', so the changed record passes; c passes too, and d ends the copy before e
  // is looked at. Record a lies before the starting point, hence "*Bc".
  SetText(engine::FieldAddress(1), "B");  // not written: copied as it is in the image
  engine::CopyTo(Path("cond.dbf"), UpToC);
  EXPECT_EQ(Names("cond.dbf"), "*Bc");
  // A condition that fails at once still creates the target, as a table with no records.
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
  // The spelling differs only in case, yet it must match the open file; the message gives the name
  // as it is on disk.
  engine::CopyTo(Path("OTHER.DBF"), nullptr);
  EXPECT_EQ(base::ErrorCode, 214);
  EXPECT_EQ(base::ErrorMsg, "File: " + Path("other.dbf") + " is already in use. [CopyTo]");
  engine::CopyTo(Path("five"), nullptr);
  EXPECT_EQ(base::ErrorCode, 214);
  // Both tables are closed before their bytes are compared, so anything written on closing would
  // show up as well.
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
  // The answer is queued first because CopyTo asks and reads it within the call. Declining is not
  // an error and leaves the file's bytes alone.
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
  // The expected text is exactly 18 cells, counting its trailing blank. Reading from column 1
  // shows that the final count stands where the output began.
  for (int c = 1; c <= 18; ++c) row += static_cast<char>(platform::CellChar(platform::GetCell(c, 3)));
  EXPECT_EQ(row, "3 Records copied. ");
}

std::int32_t copyCalls = 0;
// Stands in for the memo module: block 3 becomes 103, while 0, meaning no note, stays 0. The new
// number is only returned; block is a reference and is left unchanged.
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
  // The image's two-digit year was stored as 2060. Putting 1960 into record 1 shows that the copy
  // takes the stored eight digits; going through the image would lose the century.
  engine::Poke("19601231", 3, 1);  // a date of the last century
  engine::CopyTo(Path("nocopy.dbf"), nullptr);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Memo unit MEMO not linked into program. [CopyTo(" + Path("nocopy.dbf") + ")]");
  engine::MemoHooks.CopyMemo = FakeCopyMemo;
  engine::CopyTo(Path("withmemo.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // One call for each record, including the one whose block is 0.
  EXPECT_EQ(copyCalls, 3);
  EXPECT_TRUE(std::filesystem::exists(Path("withmemo.dbt")));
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
  // The table must be closed before its header is edited as raw bytes, and reopened to take up the
  // new types.
  engine::USE("", nullptr, 0);
  std::string bytes = ReadBytes(Path("odd.dbf"));
  // A .dbf header has 32 bytes, then 32 per field with the type at offset 11. Fields 1 and 3
  // therefore have their types at 32 + 11 and 96 + 11.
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
  // After the deletion flag the source widths are 6, 10, 12, 10, 5 and the target's 8, 10, 8, 10,
  // 5. NAME moves from offset 7 to 9 and NOTE from 29 to 27, so copying the record as one block
  // would misplace them.
  const char* expected[] = {"199312  ", "abc       ", "19601231", "       107", "   42"};
  for (std::uint8_t f = 1; f <= 5; ++f) EXPECT_EQ(engine::Peek(f, 1), expected[f - 1]) << int{f};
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
  // Record 6 of 5 and field 4 of 3 both give an empty string, and the missing record raises no
  // error.
  EXPECT_EQ(engine::Peek(1, 6), "");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(engine::Peek(4, 1), "");
  engine::Poke("xyz", 1, 3);
  EXPECT_EQ(engine::Peek(1, 3), "xyz       ");
  // Thirteen characters are cut to the field's width of 10; the AMOUNT check below shows that
  // nothing spilled into the next field.
  engine::Poke("0123456789ABC", 1, 3);
  EXPECT_EQ(engine::Peek(1, 3), "0123456789");
  EXPECT_EQ(engine::Peek(2, 3), "    3.00");
  engine::Poke("", 0, 3);
  EXPECT_EQ(engine::Peek(0, 3), " ");
  // Peek and Poke on records 2 and 3 must leave record 1 current and its image as it was.
  EXPECT_EQ(engine::RecNo(), 1);
  EXPECT_EQ(Name(), "a         ");
  EXPECT_EQ(engine::CurrentWorkArea()->State, 1);
}

}  // namespace

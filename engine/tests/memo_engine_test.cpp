// The memo module behind the engine's memo slots: USE opens the memo file,
// closing the area closes it, CopyTo copies the notes.
#include "memo_test_util.h"
#include "table_test_util.h"

#include "engine/memo_copy.h"
#include "engine/memo_edit.h"
#include "engine/memo_init.h"
#include "engine/memo_pack.h"

namespace {

using memo_test::SetTableLines;
using memo_test::TableLines;
using Lines = std::vector<std::string>;

// Runs the memo module with real tables in place of hand-made areas. A test writes notes through
// MakeNotes, which leaves the table open in the current area, and reads them by record number
// through NoteOf.
class MemoEngineTest : public table_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The hooks must be filled before a table is created or opened, since the engine reaches the
    // memo file through them.
    engine::MemoInit();
  }
  void TearDown() override {
    // CloseArea works on the current area, so each one is made current in turn. A test may leave
    // tables open in several areas, and a failed assertion may leave more.
    for (int i = 1; i <= engine::kCopyArea; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    engine::FreeMemoLines(true);
    base::MemoFieldHook = nullptr;
    EngineTest::TearDown();
  }
  // Writes one record for each entry. An empty list of lines gives address 0, a record without a
  // note; otherwise the note is written first, because its block number has to be in the field
  // when Append stores the record.
  void MakeNotes(const std::string& name, const std::vector<Lines>& notes) {
    ASSERT_TRUE(table_test::Create(Path(name), table_test::Fields({{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}})));
    Open(name);
    for (const Lines& n : notes) {
      std::int32_t block = 0;
      if (!n.empty()) {
        SetTableLines(n);
        block = engine::WriteMemo();
      }
      table_test::SetInt(engine::FieldAddress(2), block);
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
  }
  // Gives the lines of a record's note, or the error message in angle brackets as a single line,
  // so a failed read shows its reason in the comparison.
  Lines NoteOf(std::int32_t rec) {
    engine::GO(rec);
    base::ErrorCode = 0;
    if (!engine::ReadMemo(table_test::GetInt(engine::FieldAddress(2)))) return {"<" + base::ErrorMsg + ">"};
    return TableLines();
  }
};

TEST_F(MemoEngineTest, InitFillsTheSlotsInOrder) {
  EXPECT_EQ(engine::MemoHooks.PackMemoFile, &engine::PackMemoFile);
  EXPECT_EQ(engine::MemoHooks.OpenMemoFile, &engine::OpenMemoFile);
  EXPECT_EQ(engine::MemoHooks.CloseMemoFile, &engine::CloseMemoFile);
  EXPECT_EQ(engine::MemoHooks.CopyMemo, &engine::CopyMemo);
  EXPECT_EQ(engine::MemoHooks.CreateMemoFile, &engine::CreateMemoFile);
  EXPECT_EQ(engine::MemoHooks.WriteMemoString, &engine::WriteMemoString);
  EXPECT_EQ(base::MemoFieldHook, &engine::EditMemo);
}

TEST_F(MemoEngineTest, UseOpensTheMemoFileAndCloseReleasesIt) {
  MakeNotes("NOTES", {{"hello"}});
  engine::WorkArea* area = engine::CurrentWorkArea();
  ASSERT_NE(area->Memo, nullptr);
  EXPECT_EQ(area->Memo->Name, Path("NOTES.DBT"));
  EXPECT_EQ(NoteOf(1), (Lines{"hello", ""}));
  engine::USE("", nullptr, 0);
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  Open("NOTES");
  EXPECT_EQ(NoteOf(1), (Lines{"hello", ""}));
}

TEST_F(MemoEngineTest, MissingMemoFileOfAMemoTableIsReported) {
  MakeNotes("NOTES", {{"hello"}});
  engine::USE("", nullptr, 0);
  // The table is closed before its memo file is removed. Its M field remains, so opening it still
  // calls for the file.
  std::filesystem::remove(Path("NOTES.DBT"));
  engine::USE(Path("NOTES"), nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 2);
  EXPECT_EQ(base::ErrorMsg, Path("NOTES.DBT") + " [USE or PACK]");
  // The test accepts both an area left open without a memo file and no area at all. In the first
  // case, editing a note must fail with 1019 and leave the address alone.
  if (engine::CurrentWorkArea()) {
    EXPECT_EQ(engine::CurrentWorkArea()->Memo, nullptr);
    std::int32_t block = 1;
    base::ErrorCode = 0;
    engine::EditMemo(block, "");
    EXPECT_EQ(base::ErrorCode, 1019);
    EXPECT_EQ(block, 1);
  }
}

TEST_F(MemoEngineTest, CopyToCopiesEveryNoteAndABadBlockBecomesNoNote) {
  MakeNotes("SOURCE", {{"one"}, {}, {"three", "lines", "here"}, {"four"}});
  // Five blanks and five digits fill the 10 characters of field 2 in record 4.
  engine::Poke("     99999", 2, 4);  // past the memo file's end
  engine::GO(1);
  engine::CopyTo(Path("TARGET"), nullptr);
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // The copy is opened in area 2, so the source stays open in area 1 for the last check.
  base::CurrentArea = 2;
  Open("TARGET");
  ASSERT_EQ(engine::RecCount(), 4);
  EXPECT_EQ(NoteOf(1), (Lines{"one", ""}));
  EXPECT_EQ(NoteOf(2), (Lines{""}));
  EXPECT_EQ(NoteOf(3), (Lines{"three", "lines", "here", ""}));
  EXPECT_EQ(table_test::Stored(2, 4), "          ");  // no note: blanks
  base::CurrentArea = 1;
  EXPECT_EQ(table_test::Stored(2, 4), "     99999");  // the source keeps its own
}

}  // namespace

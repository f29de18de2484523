// The table engine with the real index and memo modules behind its slots:
// a walk in key order, a key that changes with Replace, an append, a pack
// that rebuilds the index and the memo file, a copy with its memos.
#include <gtest/gtest.h>

#include <string>

#include "engine/index_build.h"
#include "engine/index_init.h"
#include "engine/index_orders.h"
#include "engine/memo_copy.h"
#include "engine/memo_file.h"
#include "engine/memo_init.h"
#include "engine/memo_lines.h"
#include "engine/tests/table_test_util.h"

namespace {

using namespace table_test;

// Account first, then name, both at full width: 2 + 8 = 10 characters, as in "10drill   ". Rows
// therefore sort by account, and by name within one account.
std::string Key() {
  return GetText(engine::FieldAddress(2)) + GetText(engine::FieldAddress(1));
}

class EngineIntegrationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Index4Init();
    engine::MemoInit();
    engine::IndexProgressOff();
    ASSERT_TRUE(Create(Path("assets.dbf"), Fields({{"NAME", 'C', 8, 0}, {"ACCT", 'C', 2, 0}, {"NOTE", 'M', 10, 0}})));
    Open("assets.dbf");
    struct Asset { const char* name; const char* acct; const char* note; } rows[] = {
        {"lathe", "20", "oiled monthly"}, {"van", "10", ""}, {"desk", "30", "oak"},
        {"drill", "10", "spare bits"},    {"copier", "20", ""},
    };
    for (const Asset& r : rows) {
      // Filled up to the field's 8 characters, so nothing of the previous row's name can remain,
      // such as the end of "lathe" behind "van".
      SetText(engine::FieldAddress(1), std::string(r.name) + std::string(8 - std::string(r.name).size(), ' '));
      SetText(engine::FieldAddress(2), r.acct);
      // The memo text is written first because the record stores the number this call returns.
      SetInt(engine::FieldAddress(3), engine::WriteMemoString(r.note));
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
    engine::INDEX_ON(Key, Path("assets.ind"));
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    engine::SET_INDEX_TO(Key, Path("assets.ind"), 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  void TearDown() override {
    // Closes the areas while the index module is still running, including the second one that the
    // copy test opens.
    for (int i = 1; i <= engine::kCopyArea; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    engine::Index4Exit();
    EngineTest::TearDown();
  }
  std::string Walk() {
    std::string out;
    engine::GoTop();
    while (!engine::dEOF()) {
      std::string name = GetText(engine::FieldAddress(1));
      // Cuts the name at its first blank. A name filling all 8 characters has none, and substr
      // then takes it whole.
      out += name.substr(0, name.find(' ')) + " ";
      engine::SKIP(1);
    }
    return out;
  }
  std::string Note() {
    engine::ReadMemo(GetInt(engine::FieldAddress(3)));
    // The line is copied into a string before the memo lines are freed.
    std::string out(engine::MemoLine(1));
    engine::FreeMemoLines(true);
    return out;
  }
};

TEST_F(EngineIntegrationTest, WalkReplaceAppendAndPackKeepTheIndexInStep) {
  EXPECT_EQ(Walk(), "drill van copier lathe desk ");
  engine::GoTop();  // drill
  // The key changes from "10drill" to "40drill", so the row moves from first to last in the walk.
  SetText(engine::FieldAddress(2), "40");
  engine::Replace();
  EXPECT_EQ(Walk(), "van copier lathe desk drill ");
  SetText(engine::FieldAddress(1), "boiler  ");
  SetText(engine::FieldAddress(2), "05");
  SetInt(engine::FieldAddress(3), 0);
  engine::Append();
  EXPECT_EQ(Walk(), "boiler van copier lathe desk drill ");
  engine::Set_Deleted_On();
  engine::GoTop();
  engine::SKIP(1);  // van
  engine::DeleteRec();
  // Counts visible rows only: van is hidden now, so two steps lead over copier to lathe.
  engine::SKIP(2);  // lathe
  engine::DeleteRec();
  EXPECT_EQ(Walk(), "boiler copier desk drill ");
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // Six rows less the two deleted. The notes read below show that the packed records still lead to
  // their own memo texts.
  EXPECT_EQ(engine::RecCount(), 4);
  EXPECT_EQ(Walk(), "boiler copier desk drill ");
  engine::GoBottom();
  EXPECT_EQ(Note(), "spare bits");
  engine::SKIP(-1);
  EXPECT_EQ(Note(), "oak");
}

TEST_F(EngineIntegrationTest, CopyToCarriesTheMemosInKeyOrder) {
  engine::CopyTo(Path("copy.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // The copy is opened without an index, so this walk follows its physical order and shows that
  // the rows were written in key order: drill is record 1 and desk record 5.
  base::CurrentArea = 2;
  Open("copy.dbf");
  EXPECT_EQ(Walk(), "drill van copier lathe desk ");
  engine::GO(1);
  EXPECT_EQ(Note(), "spare bits");
  engine::GO(5);
  EXPECT_EQ(Note(), "oak");
}

}  // namespace

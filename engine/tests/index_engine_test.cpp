// The index module under the real table engine: navigation in key order,
// FIND, Replace and Append keeping the index in step, reopening, and Pack
// rebuilding it.
#include "engine/tests/index_engine_fixture.h"

namespace {

// Keeps the key at 10 characters whatever the length of the text read.
std::string NameKey() {
  std::string s = table_test::GetText(engine::FieldAddress(1));
  s.resize(10, ' ');
  return s;
}

class IndexEngine : public index_test::IndexEngineTest {
 protected:
  std::vector<std::string> Walk() {
    std::vector<std::string> v;
    engine::GoTop();
    // The limit of 100 ends the walk even if a broken index kept leading back to rows already
    // seen.
    while (!engine::dEOF() && v.size() < 100) {
      v.push_back(Name());
      engine::SKIP(1);
    }
    return v;
  }
};

TEST_F(IndexEngine, TableWalksFindsAndUpdatesInKeyOrder) {
  MakeSmall("NAMES.DBF", {{false, "DELTA", 1, 1}, {false, "ALPHA", 2, 2}, {false, "CHARLIE", 3, 3},
                          {false, "BRAVO", 4, 4}});
  Open("NAMES.DBF");
  engine::INDEX_ON(NameKey, "NAMES");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(Name(), "ALPHA");  // opening leaves the first key current
  EXPECT_EQ(Walk(), (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE", "DELTA"}));

  // Part of a key is enough: "CH" finds CHARLIE.
  engine::FIND("CH");
  EXPECT_TRUE(engine::KeyFound);
  EXPECT_EQ(Name(), "CHARLIE");
  engine::FIND("ECHO");
  EXPECT_FALSE(engine::KeyFound);
  EXPECT_TRUE(engine::dEOF());
  // A failed search leaves the table at its end, and one step back from there reaches the last
  // key.
  engine::SKIP(-1);
  EXPECT_EQ(Name(), "DELTA");

  // GO takes the record number, not the place in key order: BRAVO was the fourth row written. As
  // ZULU it moves from second to last.
  engine::GO(4);  // BRAVO
  table_test::SetText(engine::FieldAddress(1), "ZULU");
  engine::Replace();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  table_test::SetText(engine::FieldAddress(1), "ECHO");
  engine::Append();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(Walk(), (std::vector<std::string>{"ALPHA", "CHARLIE", "DELTA", "ECHO", "ZULU"}));

  // Closed and opened again: in step with the table.
  engine::USE("", nullptr, 0);
  Open("NAMES.DBF");
  engine::SET_INDEX_TO(NameKey, "NAMES", 1);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(Walk(), (std::vector<std::string>{"ALPHA", "CHARLIE", "DELTA", "ECHO", "ZULU"}));

  // A pack rebuilds the index from the packed table.
  engine::FIND("DELTA");
  engine::DeleteRec();
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::RecCount(), 4);
  EXPECT_EQ(Walk(), (std::vector<std::string>{"ALPHA", "CHARLIE", "ECHO", "ZULU"}));
  // Reads the index file itself, since a correct walk alone would not prove that its tree is
  // sound: the tree must hold exactly the 4 packed records.
  index_test::FileTree t = index_test::ReadTree(Path("NAMES.IND"));
  std::string why;
  index_test::CheckTree(t, t.header, 4, &why);
  EXPECT_EQ(why, "");
}

TEST_F(IndexEngine, IndexOfAnotherTableIsRefusedAndNothingChanges) {
  MakeSmall("FOUR.DBF", {{false, "A", 1, 1}, {false, "B", 2, 2}, {false, "C", 3, 3}, {false, "D", 4, 4}});
  MakeSmall("THREE.DBF", {{false, "X", 1, 1}, {false, "Y", 2, 2}, {false, "Z", 3, 3}});
  Open("FOUR.DBF");
  engine::INDEX_ON(NameKey, "FOUR");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  engine::USE("", nullptr, 0);
  // Both files are read before the attempt, so the comparison at the end shows that the refusal
  // wrote to neither.
  std::string table = table_test::ReadBytes(Path("THREE.DBF"));
  std::string index = table_test::ReadBytes(Path("FOUR.IND"));
  Open("THREE.DBF");
  // The index counts 4 records and the table has 3, which is how the mismatch is noticed.
  engine::SET_INDEX_TO(NameKey, "FOUR", 1);
  EXPECT_EQ(base::ErrorCode, 222);
  EXPECT_NE(base::ErrorMsg.find("Record count mismatch between "), std::string::npos) << base::ErrorMsg;
  EXPECT_FALSE(base::IndexHooks.IndexActive());
  // With no index active the table is still usable and starts at its first record in physical
  // order.
  engine::GoTop();
  EXPECT_EQ(Name(), "X");
  engine::USE("", nullptr, 0);
  EXPECT_EQ(table_test::ReadBytes(Path("THREE.DBF")), table);
  EXPECT_EQ(table_test::ReadBytes(Path("FOUR.IND")), index);
}

}  // namespace

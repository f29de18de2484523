/*
 * Moves through small tables with GoTop, GoBottom, SKIP and GO, and checks after a move the record
 * number, the end flags and the error raised. Tests build a table in the fixture's directory, open
 * it in the current area and then switch on what shapes the walk: hidden deleted records, a
 * filter, a relation or an index. Relations and the index are callbacks that work on globals
 * (relationCalls, keyFound, ix), so a test sets the ones it checks before the engine can call
 * back. Errors are read from base::ErrorCode and base::ErrorMsg.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/tests/table_test_util.h"

namespace {

using namespace table_test;

// Six records a..f; records 2 and 4 deleted when asked.
class NavigationTest : public EngineTest {
 protected:
  // The first value of a row is its deleted flag, so withDeleted leaves a, c, e and f visible
  // under Set_Deleted_On, while GO still counts records 1 to 6.
  void MakeSix(bool withDeleted) {
    MakeSmall("six.dbf", {{false, "a", 1, 1}, {withDeleted, "b", 2, 2}, {false, "c", 3, 3},
                          {withDeleted, "d", 4, 4}, {false, "e", 5, 5}, {false, "f", 6, 6}});
    Open("six.dbf");
  }
  std::string At() { return TrimTrailing(Name()); }
  static std::string TrimTrailing(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(NavigationTest, AnEmptyTableStaysWhereItIs) {
  MakeSmall("none.dbf", {});
  Open("none.dbf");
  engine::GoTop();
  engine::GoBottom();
  EXPECT_EQ(engine::RecNo(), 0);
  EXPECT_TRUE(engine::dEOF() && engine::dBOF());
  engine::SKIP(1);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Database \"" + Path("none.dbf") + "\" is past EOF. [SKIP]");
  // Backward from the same place gives a different message: "is empty" instead of "past EOF".
  engine::SKIP(-1);
  EXPECT_EQ(base::ErrorMsg, "Database \"" + Path("none.dbf") + "\" is empty. [SKIP]");
  engine::GO(1);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Invalid record number = 1 Database \"" + Path("none.dbf") + "\" [GO]");
}

TEST_F(NavigationTest, AllRecordsHiddenEndsPastTheEndFromEitherSide) {
  MakeSmall("gone.dbf", {{true, "a", 1, 1}, {true, "b", 2, 2}});
  Open("gone.dbf");
  engine::Set_Deleted_On();
  for (auto move : {engine::GoTop, engine::GoBottom}) {
    move();
    // The place past the end is the record count plus one, here 2 + 1, and GoBottom ends there too
    // instead of at the top.
    EXPECT_EQ(engine::RecNo(), 3);
    EXPECT_TRUE(engine::dEOF());
    EXPECT_FALSE(engine::dBOF());
    EXPECT_EQ(Name(), std::string(10, ' '));
  }
}

TEST_F(NavigationTest, SkipWalksForwardPastTheEndAndBackToTheTop) {
  MakeSix(true);
  engine::Set_Deleted_On();
  engine::GoBottom();
  EXPECT_EQ(At(), "f");
  engine::SKIP(1);
  EXPECT_EQ(engine::RecNo(), 7);
  EXPECT_TRUE(engine::dEOF());
  EXPECT_EQ(base::ErrorCode, 0);
  // The step from f to 7 raised nothing; only a further step, begun past the end, is error 212.
  engine::SKIP(1);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(base::ErrorMsg, "Database \"" + Path("six.dbf") + "\" is past EOF. [SKIP]");
  engine::SKIP(-1);
  EXPECT_EQ(At(), "f");
  // Three visible steps from f: e, c, a, passing over the deleted d and b. Landing exactly on the
  // first record does not set dBOF; the next step back does.
  engine::SKIP(-3);
  EXPECT_EQ(At(), "a");
  EXPECT_FALSE(engine::dBOF());
  engine::SKIP(-1);
  EXPECT_EQ(At(), "a");
  EXPECT_TRUE(engine::dBOF());
  engine::SKIP(-1);
  // The test resets nothing after the 212 above, so the moves in between must have cleared it.
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_TRUE(engine::dBOF());
}

bool NotDFilter() {
  std::string s = GetText(engine::FieldAddress(1));
  return s[0] != 'd';
}

TEST_F(NavigationTest, SkipCountsOnlyVisibleRecords) {
  MakeSmall("six.dbf", {{false, "a", 1, 1}, {true, "b", 2, 2}, {false, "c", 3, 3},
                        {false, "d", 4, 4}, {false, "e", 5, 5}, {false, "f", 6, 6}});
  Open("six.dbf");
  engine::Set_Deleted_On();
  engine::Set_Filter_To(NotDFilter);
  engine::GoTop();
  // With b deleted and d filtered out, the three steps from a are c, e and f, which is record 6.
  engine::SKIP(3);
  EXPECT_EQ(engine::RecNo(), 6);
  engine::SKIP(0);
  EXPECT_EQ(engine::RecNo(), 6);
}

TEST_F(NavigationTest, GoReachesHiddenRecordsAndRefusesOthers) {
  MakeSix(true);
  engine::Set_Deleted_On();
  engine::GO(2);
  EXPECT_EQ(At(), "b");
  engine::GO(0);
  EXPECT_EQ(base::ErrorCode, 212);
  EXPECT_EQ(engine::RecNo(), 7);
  EXPECT_TRUE(engine::dEOF());
  EXPECT_EQ(At(), "b");  // the image keeps the record
  engine::GO(7);
  EXPECT_EQ(base::ErrorMsg, "Invalid record number = 7 Database \"" + Path("six.dbf") + "\" [GO]");
}

TEST_F(NavigationTest, ANewFilterLeavesTheCurrentRecordUntilTheNextMove) {
  MakeSix(false);
  engine::GO(4);
  engine::Set_Filter_To(NotDFilter);
  EXPECT_EQ(engine::RecNo(), 4);
  // Record 4 is the filtered d: the step back reaches 3, and the step forward then passes over 4
  // to 5.
  engine::SKIP(-1);
  engine::SKIP(1);
  EXPECT_EQ(engine::RecNo(), 5);
}

// Relations: area 1 is six.dbf, area 2 other.dbf.
int relationCalls = 0;
void FollowInOther() {
  ++relationCalls;
  // RecNo answers for the selected area, so it is read before the switch. A number beyond the
  // other table's count falls back to record 1.
  std::int32_t n = engine::RecNo();
  engine::Select(2);
  engine::GO(n <= engine::RecCount() ? n : 1);
  engine::Select(1);
}
void MoveOwnArea() {
  ++relationCalls;
  if (engine::RecNo() < engine::RecCount()) engine::GO(engine::RecNo() + 1);
}
void BackToOne() {
  engine::Select(1);
  engine::GO(1);
  engine::Select(2);
}

TEST_F(NavigationTest, ARelationMovesItsAreaAfterEveryMove) {
  MakeSix(false);
  MakeSmall("other.dbf", {{false, "x1", 0, 0}, {false, "x2", 0, 0}, {false, "x3", 0, 0}});
  engine::Select(2);
  Open("other.dbf");
  engine::Select(1);
  relationCalls = 0;
  engine::Set_Relation_To(FollowInOther);
  // Setting the relation already runs it once, before any move.
  EXPECT_EQ(relationCalls, 1);
  engine::SKIP(2);
  EXPECT_EQ(base::ErrorCode, 0);
  engine::Select(2);
  EXPECT_EQ(engine::RecNo(), 3);
  engine::Select(1);
  EXPECT_EQ(engine::RecNo(), 3);
}

TEST_F(NavigationTest, ARelationThatMovesItsOwnAreaIsACycle) {
  MakeSix(false);
  engine::Set_Relation_To(MoveOwnArea);
  EXPECT_EQ(base::ErrorCode, 224);
  EXPECT_EQ(base::ErrorMsg, Path("six.dbf"));
  // Through the other area's relation: found, and the chain ends.
  MakeSmall("other.dbf", {{false, "x1", 0, 0}, {false, "x2", 0, 0}, {false, "x3", 0, 0}});
  engine::Select(2);
  Open("other.dbf");
  engine::Set_Relation_To(BackToOne);
  engine::Select(1);
  engine::GO(3);
  engine::Set_Relation_To(FollowInOther);
  EXPECT_EQ(base::ErrorCode, 224);
  EXPECT_EQ(base::CurrentArea, 1);
}

bool keyFound = true;
void RelationThatFinds() { keyFound = false; }

TEST_F(NavigationTest, TheRelationDoesNotChangeTheCallersKeyFound) {
  MakeSix(false);
  // The engine sees the flag through this pointer. The relation clears it, so finding it true
  // afterwards shows that the caller's value was put back.
  base::IndexHooks.KeyFound = &keyFound;
  keyFound = true;
  engine::Set_Relation_To(RelationThatFinds);
  EXPECT_TRUE(keyFound);
}

// A fake index over the records in a fixed key order.
struct FakeIndex {
  // Record numbers in key order, with pos as the index into them; pos equals the size after a sync
  // that found no match.
  std::vector<std::int32_t> order;
  std::size_t pos = 0;
  bool eof = false, bof = false;
  int saves = 0, syncs = 0;
} ix;

// The order must not be empty, as the hooks read its first entry unchecked. The lambdas capture
// nothing and share their position through ix.
void InstallFakeIndex(std::vector<std::int32_t> order) {
  ix = FakeIndex();
  ix.order = std::move(order);
  base::IndexUnitPresent = true;
  auto& h = base::IndexHooks;
  h.IndexActive = [] { return true; };
  h.FindFirstRecHook = [] {
    ix.pos = 0;
    ix.eof = ix.bof = false;
    return ix.order[0];
  };
  h.FindLastRecHook = [] {
    ix.pos = ix.order.size() - 1;
    ix.eof = ix.bof = false;
    return ix.order[ix.pos];
  };
  // At the last key this sets eof and repeats the last record number. The min covers a pos left at
  // the size by a failed sync, which would read past the vector.
  h.NextKeyRecHook = [] {
    ix.bof = false;
    if (ix.pos + 1 < ix.order.size()) return ix.order[++ix.pos];
    ix.eof = true;
    return ix.order[std::min(ix.pos, ix.order.size() - 1)];
  };
  // From a pos equal to the size, one step back gives the last key.
  h.PrevKeyRecHook = [] {
    ix.eof = false;
    if (ix.pos > 0) return ix.order[--ix.pos];
    ix.bof = true;
    return ix.order[0];
  };
  h.IndexEof = [] { return ix.eof; };
  h.IndexBof = [] { return ix.bof; };
  h.SetIndexBof = [] { ix.bof = true; };
  h.SaveKeys = [] { ++ix.saves; };
  h.SyncIndexHook = [] {
    ++ix.syncs;
    std::int32_t r = engine::CurrentWorkArea()->RecNo;
    auto it = std::find(ix.order.begin(), ix.order.end(), r);
    ix.pos = static_cast<std::size_t>(it - ix.order.begin());
    ix.eof = it == ix.order.end();
    ix.bof = false;
  };
}

TEST_F(NavigationTest, WithAnIndexTheWalkFollowsKeyOrderAndItsFlags) {
  MakeSix(true);
  InstallFakeIndex({6, 4, 2, 5, 3, 1});
  engine::Set_Deleted_On();
  engine::GoTop();
  EXPECT_EQ(At(), "f");
  std::string walk;
  while (!engine::dEOF()) {
    walk += At();
    engine::SKIP(1);
  }
  // Key order is f, d, b, e, c, a; without the deleted d and b the walk reads f, e, c, a.
  EXPECT_EQ(walk, "fec" "a");
  EXPECT_EQ(engine::RecNo(), 7);
  engine::SKIP(-1);
  EXPECT_EQ(At(), "a");
  engine::GoBottom();
  EXPECT_EQ(At(), "a");
  engine::SKIP(-2);
  EXPECT_EQ(At(), "e");
  // Only f lies before e among the visible keys, so the skip stops there with dBOF set.
  engine::SKIP(-5);
  EXPECT_EQ(At(), "f");
  EXPECT_TRUE(engine::dBOF());
  int syncs = ix.syncs;
  engine::GO(2);
  // GO picks a record by number, so the index has to be brought to that record's key, once per
  // call.
  EXPECT_EQ(ix.syncs, syncs + 1);
  EXPECT_GT(ix.saves, 0);
}

TEST_F(NavigationTest, AnIndexRunningInACircleIsReportedNotFollowed) {
  MakeSix(true);
  InstallFakeIndex({2, 4});
  // Both indexed records are deleted and eof is never set, so GoTop finds neither a visible record
  // nor an end and has to stop by itself with error 222.
  base::IndexHooks.NextKeyRecHook = [] {  // never ends
    ix.pos = (ix.pos + 1) % ix.order.size();
    return ix.order[ix.pos];
  };
  engine::Set_Deleted_On();
  engine::GoTop();
  EXPECT_EQ(base::ErrorCode, 222);
}

}  // namespace

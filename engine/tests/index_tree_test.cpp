// The index tree: search, walks, insertion and removal against an ordered
// model, the balanced build, and the layouts the build must produce.
#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/tests/index_test_util.h"
#include "platform/files.h"
#include "platform/memory.h"

using namespace index_test;

namespace {

class IndexTree : public IndexFixture {};

// Zero padding to seven digits makes byte order agree with numeric order: Key8(1500) is "K0001500"
// and sorts before Key8(2000). For 0 to 9999999 the key is eight characters long, so the tests can
// treat numbers as keys.
std::string Key8(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%07d", i);
  return b;
}

// A multimap keeps equal keys in the order they were inserted. That is also the tree's order,
// where a new key goes to the right of its equals, so the two lists can be compared record by
// record.
std::vector<std::int32_t> ModelOrder(const std::multimap<std::string, std::int32_t>& m) {
  std::vector<std::int32_t> v;
  for (auto& [k, r] : m) v.push_back(r);
  return v;
}

// The seed is fixed, so a failure comes back at the same step with the same operations.
TEST_F(IndexTree, RandomOperationsAgreeWithAnOrderedModel) {
  std::mt19937 rng(20261227);
  // Matches the three characters of randomKey; the table is still empty when the index is created.
  T().blankWidth = 3;
  auto randomKey = [&] {
    std::string k(3, 'A');
    // Three letters in three places give 27 possible keys, so long runs of equal keys build up
    // over the 4000 steps.
    for (char& c : k) c = static_cast<char>('A' + rng() % 3);  // many equal keys
    return k;
  };
  engine::INDEX_ON(FakeKey, "RAND");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string file = Path("RAND.IND");
  std::multimap<std::string, std::int32_t> model;
  // Iterators of a multimap stay valid while other entries come and go. Keeping one per record
  // lets modelErase take out exactly that record; erasing by key would drop all its equals too.
  std::map<std::int32_t, std::multimap<std::string, std::int32_t>::iterator> where;
  auto modelInsert = [&](const std::string& k, std::int32_t r) { where[r] = model.insert({k, r}); };
  auto modelErase = [&](std::int32_t r) {
    // The model's entry goes first, because its iterator is held in the entry of "where" that is
    // erased next.
    model.erase(where[r]);
    where.erase(r);
  };
  std::vector<std::int32_t> removed;  // records whose key a removal took out
  // Picks among records that still have a key in the index. It needs a non-empty "where", since
  // the remainder by its size would otherwise divide by zero.
  auto randomIndexed = [&] {
    auto it = where.begin();
    std::advance(it, static_cast<long>(rng() % where.size()));
    return it->first;
  };

  for (int step = 0; step < 4000; ++step) {
    // Of 100 values, 40 append, 30 replace, 8 remove, 12 find and 10 walk.
    int op = static_cast<int>(rng() % 100);
    std::string what;
    // With fewer than three keys the step is an append whatever was drawn, so the branches below
    // have records to pick and removals can't empty the tree.
    if (op < 40 || model.size() < 3) {
      std::string k = randomKey();
      Append(k);
      modelInsert(k, FakeRecCount());
      what = "append";
    } else if (op < 70) {
      std::int32_t r = randomIndexed();
      GoRecord(r);
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      std::string k = randomKey();
      // Read before ReplaceCurrent overwrites the key in the table.
      std::string old = T().keys[static_cast<std::size_t>(r - 1)];
      std::int64_t sizeBefore = static_cast<std::int64_t>(std::filesystem::file_size(file));
      ReplaceCurrent(k);
      // A changed key leaves its place and goes behind its new equals. An unchanged one keeps its
      // place among its equals, so the model must not move it either.
      if (k != old) {
        modelErase(r);
        modelInsert(k, r);
      }
      // The replacement takes one node out and puts one in, so the freed node record must serve
      // the new key.
      EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), sizeBefore) << "replace grew the file";
      what = "replace";
    } else if (op < 78) {
      // Removal of an arbitrary node, its record then taken out of the
      // model; the next insertion reuses the freed node record.
      std::int32_t r = randomIndexed();
      GoRecord(r);
      std::int64_t sizeBefore = static_cast<std::int64_t>(std::filesystem::file_size(file));
      engine::IndexEntryVoid([] { engine::DeleteNode(1); });
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      modelErase(r);
      // The record stays in the table with its key unchanged; just its index entry is gone. From
      // here on the table has more records than the tree has nodes in use.
      removed.push_back(r);
      std::string k = randomKey();
      Append(k);
      modelInsert(k, FakeRecCount());
      EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), sizeBefore) << "freed node not reused";
      what = "remove";
    } else if (op < 90) {
      std::string prefix = randomKey().substr(0, 1 + rng() % 3);
      base::IndexHooks.FindHook(prefix);
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      // A key that starts with the prefix is never below it, so the first key not below the prefix
      // is the first match if there is one. With AAC, BAB and BCA, the prefix B gives BAB. Among
      // equal keys it is the one inserted earliest.
      auto it = model.lower_bound(prefix);
      bool expect = it != model.end() && it->first.compare(0, prefix.size(), prefix) == 0;
      ASSERT_EQ(*base::IndexHooks.KeyFound, expect) << prefix;
      // A hit moves the table to the record found; a miss leaves it one past the last record.
      if (expect) EXPECT_EQ(T().cur, it->second) << "FIND " << prefix;
      else EXPECT_EQ(T().cur, FakeRecCount() + 1);
      what = "find";
    } else {
      std::vector<std::int32_t> fwd = WalkForward();
      ASSERT_EQ(fwd, ModelOrder(model));
      // Backward must be the exact reverse, equal keys included, which exercises the climb through
      // the parent links in both directions.
      std::vector<std::int32_t> back = WalkBackward();
      std::vector<std::int32_t> rev(fwd.rbegin(), fwd.rend());
      ASSERT_EQ(back, rev);
      what = "walk";
    }
    ASSERT_EQ(base::ErrorCode, 0) << what << ": " << base::ErrorMsg;
    std::string why;
    FileTree tree = ReadTree(file);
    // The checker gets the header held in memory, and the lines after it compare that with the one
    // on disk. RecCount is held against the table's records and not the nodes, so records whose
    // key was removed still count.
    std::vector<std::int32_t> order = CheckTree(tree, Ctl()->Header, FakeRecCount(), &why);
    // Stops at the first bad step, as later differences would just follow from this one.
    ASSERT_EQ(why, "") << "after " << what << " at step " << step;
    // The header on disk is in step too (counts, first and last records).
    ASSERT_EQ(tree.header.RecCount, FakeRecCount()) << "after " << what << " at step " << step;
    ASSERT_EQ(tree.header.FirstRec, Ctl()->Header.FirstRec) << "after " << what << " at step " << step;
    ASSERT_EQ(tree.header.LastRec, Ctl()->Header.LastRec) << "after " << what << " at step " << step;
    ASSERT_EQ(order, ModelOrder(model)) << "after " << what << " at step " << step;
  }

  // Each removal above took a record's key out for good, so the file holds
  // fewer nodes than the table has records. With those keys put back, it
  // opens again in step after closing; as it was, it is refused.
  ASSERT_FALSE(removed.empty());
  // Copied before the removed keys go back in, to be restored below as a file with too few nodes.
  std::string shortFile = ReadBytes(file);
  for (std::int32_t r : removed) {
    std::int32_t n = r;
    // FakeKey reads the current record, so the table must stand on it before the key is inserted.
    // InsertKey is called directly because the record already exists and AppendKeys is for a new
    // one.
    FakeGo(n);
    engine::IndexEntryVoid([] { engine::InsertKey(FakeKey(), 1); });
    modelInsert(T().keys[static_cast<std::size_t>(r - 1)], r);
  }
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  engine::SET_INDEX_TO(FakeKey, "", 1);
  // Opened anew, so the walk below follows links read from the file and not those the insertions
  // left in memory.
  engine::SET_INDEX_TO(FakeKey, "RAND", 1);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(WalkForward(), ModelOrder(model));
  engine::SET_INDEX_TO(FakeKey, "", 1);
  // Written back while the index is closed, so that the next open meets the short file.
  WriteBytes(file, shortFile);
  engine::SET_INDEX_TO(FakeKey, "RAND", 1);
  EXPECT_EQ(base::ErrorCode, 222);
}

TEST_F(IndexTree, BuiltTreeAndOneByOneInsertionWalkTheSameOrder) {
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  // 600 keys drawn from 150 values, about four records to a value, so the order among equal keys
  // is put to the test as well.
  for (int i = 0; i < 600; ++i) keys.push_back(Key8(static_cast<int>(rng() % 150)));
  engine::INDEX_ON(FakeKey, "ONEBYONE");  // over the empty table
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  for (const std::string& k : keys) Append(k);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::vector<std::int32_t> inserted = WalkForward();
  engine::CloseIndexes();

  engine::INDEX_ON(FakeKey, "BUILT");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::vector<std::int32_t> built = WalkForward();
  // The build sorts equal keys by record number, while insertion puts a later record behind its
  // equals. With 600 records appended in number order, both rules give the same walk.
  EXPECT_EQ(built, inserted);
  EXPECT_EQ(built.size(), keys.size());
  engine::CloseIndexes();

  // Both files are opened again, so the order is confirmed from what was written and not from the
  // state the build or the insertions left behind.
  for (const char* name : {"ONEBYONE", "BUILT"}) {
    engine::SET_INDEX_TO(FakeKey, name, 1);
    ASSERT_EQ(base::ErrorCode, 0) << name << ": " << base::ErrorMsg;
    EXPECT_EQ(WalkForward(), built) << name;
    std::string why;
    CheckTree(ReadTree(Path(std::string(name) + ".IND")), Ctl()->Header, FakeRecCount(), &why);
    EXPECT_EQ(why, "") << name;
    engine::CloseIndexes();
  }
}

TEST_F(IndexTree, AppendsInKeyOrderHangUnderTheRightEndOfTheTree) {
  std::vector<std::string> keys;
  // 17 and 40 have no common factor, so each of 1000 to 1039 comes up once, out of order: 1000,
  // 1017, 1034, 1011 and so on.
  for (int i = 0; i < 40; ++i) keys.push_back(Key8(1000 + (i * 17) % 40));
  Fill(keys);
  engine::INDEX_ON(FakeKey, "GROW");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string file = Path("GROW.IND");
  // The right end of the built tree: the node reached by Right links.
  FileTree t = ReadTree(file);
  // Node 1 is the root, and a Right link of 0 ends the descent.
  std::int32_t end = 1;
  while (t.nodes[static_cast<std::size_t>(end)].Right != 0) end = t.nodes[static_cast<std::size_t>(end)].Right;
  auto appendUnderEnd = [&](const std::string& k) {
    Append(k);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    FileTree now = ReadTree(file);
    // Slot 0 holds the header, so a node's number is its index and the newest node is the last
    // one. This needs an index with no freed node waiting, or the new key would land in that one.
    std::int32_t node = static_cast<std::int32_t>(now.nodes.size()) - 1;
    EXPECT_EQ(now.nodes[static_cast<std::size_t>(node)].RecNo, FakeRecCount());
    EXPECT_EQ(now.nodes[static_cast<std::size_t>(node)].Parent, end) << k;
    EXPECT_EQ(now.nodes[static_cast<std::size_t>(end)].Right, node) << k;
    // The node just added has no right child, so it is where the next key that isn't lower must
    // hang.
    end = node;
  };
  // The keys run 2000, 2000, 2001, 2001 and so on. The second of a pair is not less than the end's
  // key, so it goes right as well.
  for (int i = 0; i < 300; ++i) appendUnderEnd(Key8(2000 + i / 2));  // pairs of equal keys
  // A key below the last goes into the tree, not under the right end.
  Append(Key8(1500));
  // The last record's key moved to the front: the right end moves up.
  GoRecord(FakeRecCount() - 1);
  // The table now has 341 records: 40 built, 300 appended and the K0001500 above. Record 340
  // therefore holds K0002149, the highest key, and becomes the lowest with K0000001. An end
  // remembered from before this change no longer holds.
  ReplaceCurrent(Key8(1));
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  t = ReadTree(file);
  end = 1;
  while (t.nodes[static_cast<std::size_t>(end)].Right != 0) end = t.nodes[static_cast<std::size_t>(end)].Right;
  // The replacement used up the node it freed, so these appends again add nodes at the end of the
  // file, as appendUnderEnd expects.
  for (int i = 0; i < 5; ++i) appendUnderEnd(Key8(3000 + i));
  std::string why;
  std::vector<std::int32_t> order = CheckTree(ReadTree(file), Ctl()->Header, FakeRecCount(), &why);
  EXPECT_EQ(why, "");
  EXPECT_EQ(order, WalkForward());
}

// The tree a plain descent from the root gives: each key hangs where the
// walk left of lower keys and right of keys not above it ends.
void ModelInsert(FileTree& t, const std::string& key, std::int32_t rec) {
  engine::IndexNode leaf;
  leaf.SetKey(key);
  leaf.RecNo = rec;
  // The next free index, which is also the number a file without freed nodes gives its next node.
  leaf.NodeNo = static_cast<std::int32_t>(t.nodes.size());
  std::int32_t n = 1;
  for (;;) {
    engine::IndexNode& at = t.nodes[static_cast<std::size_t>(n)];
    // A reference into the parent, so that setting it below hangs the leaf there. An equal key
    // isn't less, so it takes the right link.
    std::int32_t& link = std::string_view(key) < at.KeyView() ? at.Left : at.Right;
    if (link == 0) {
      link = leaf.NodeNo;
      leaf.Parent = n;
      break;
    }
    n = link;
  }
  // Comes after the loop because growing the vector may move the nodes, which would leave "at" and
  // "link" dangling.
  t.nodes.push_back(leaf);
}

// Returns the first difference, or an empty text when the trees match node for node. Sizes are
// compared first so that both can be indexed alike, and slot 0 is passed over because it decodes
// the header's bytes as a node.
std::string TreeDifference(const FileTree& want, const FileTree& got) {
  if (want.nodes.size() != got.nodes.size())
    return "node count " + std::to_string(got.nodes.size()) + ", expected " + std::to_string(want.nodes.size());
  for (std::size_t i = 1; i < want.nodes.size(); ++i) {
    const engine::IndexNode& a = want.nodes[i];
    const engine::IndexNode& b = got.nodes[i];
    if (a.RecNo != b.RecNo || a.Left != b.Left || a.Right != b.Right || a.Parent != b.Parent ||
        a.KeyView() != b.KeyView())
      return "node " + std::to_string(i) + " differs";
  }
  return "";
}

// Equal walks are not enough here: the appended nodes must have the same numbers and links as a
// plain descent gives, whatever shortcut the engine takes to find the place.
TEST_F(IndexTree, AppendsBelowAHigherKeyHangWhereADescentFromTheRootPutsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> built;  // the table when the index is built
    std::vector<std::string> appended;
  };
  std::vector<std::string> ascending, upToTheBound, twoStreams, withSteps;
  for (int i = 0; i < 120; ++i) ascending.push_back(Key8(1000 + i));
  // Each value comes three times, from 4990 to 5009. Appends 30 to 32 equal the table's own 5000
  // and must go to its right, and those after them lie beyond it.
  for (int i = 0; i < 60; ++i) upToTheBound.push_back(Key8(4990 + i / 3));  // 5000 is in the table
  // Even steps give 1000, 1002 and so on, below the table's 8000; odd ones give 9001, 9003 and so
  // on, above it. Neighbouring appends thus belong in different parts of the tree.
  for (int i = 0; i < 80; ++i) twoStreams.push_back(Key8(i % 2 ? 9000 + i : 1000 + i));
  // Every tenth key falls back: after 2008 comes 969, then 2010. A place remembered from the last
  // append is wrong for it.
  for (int i = 0; i < 80; ++i) withSteps.push_back(Key8(i % 10 == 9 ? 1000 + i - 40 : 2000 + i));
  std::vector<Case> cases = {
      {"ascending below the highest key", {Key8(500), Key8(8000), Key8(3000)}, ascending},
      {"equal keys up to and past a key of the table", {Key8(5000), Key8(100), Key8(7000)}, upToTheBound},
      {"below the highest key and past it in turn", {Key8(5000), Key8(2), Key8(8000)}, twoStreams},
      {"now and then a key below the last", {Key8(5000), Key8(1), Key8(2500), Key8(6000)}, withSteps},
  };
  for (const char* options : {"", " NOCACHE"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + options);
      engine::CloseIndexes();
      Fill(c.built);
      engine::INDEX_ON(FakeKey, std::string("BELOW") + options);
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      std::string file = Path("BELOW.IND");
      // The model starts as the built tree itself, so the comparison is about the appends and not
      // about the build's layout.
      FileTree model = ReadTree(file);
      for (std::size_t i = 0; i < c.appended.size(); ++i) {
        Append(c.appended[i]);
        ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
        ModelInsert(model, c.appended[i], FakeRecCount());
        ASSERT_EQ(TreeDifference(model, ReadTree(file)), "") << "after appending " << c.appended[i] << " (" << i << ")";
        if (i == c.appended.size() / 2) {
          // A changed key takes a node out and puts one in; the appends after
          // it hang where a descent puts them too.
          GoRecord(1);
          ReplaceCurrent(Key8(1500));
          ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
          // Read afresh because ModelInsert has no counterpart for taking a node out.
          model = ReadTree(file);
        }
      }
      std::string why;
      FileTree t = ReadTree(file);
      CheckTree(t, Ctl()->Header, FakeRecCount(), &why);
      EXPECT_EQ(why, "");
      EXPECT_EQ(t.header.FirstRec, Ctl()->Header.FirstRec);
      EXPECT_EQ(t.header.LastRec, Ctl()->Header.LastRec);
    }
  }
}

TEST_F(IndexTree, AnAppendBelowAHigherKeyReadsNoMoreOfTheFileAsTheChainGrows) {
  // Without the node cache every node read is a read of the file.
  Fill({Key8(5000), Key8(9000), Key8(1)});
  // The appended keys 6000 to 7999 lie between the table's 5000 and 9000, so each hangs to the
  // right of the one before, in a chain that ends 2000 nodes long.
  engine::INDEX_ON(FakeKey, "CHAINED NOCACHE");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::uint64_t most = 0;
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t before = platform::FileOperations();
    Append(Key8(6000 + i));
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    // The largest count is kept and not an average, so one append that walked the chain would
    // show. The first two are left out of the measure.
    if (i >= 2) most = std::max(most, platform::FileOperations() - before);
  }
  // The remembered leaf, the two nodes written, the header: a few operations
  // whatever the chain's length (a walk down it would take thousands).
  EXPECT_LE(most, 8u);
  EXPECT_EQ(WalkForward().size(), 2003u);
}

TEST_F(IndexTree, NodesAreHeldInMemoryWhileTheFileFitsTheBudgetAndNotWithNocache) {
  std::vector<std::string> keys;
  // 7919 shares no factor with 3000, so each key from 0 to 2999 comes up once, in scattered order.
  for (int i = 0; i < 3000; ++i) keys.push_back(Key8((i * 7919) % 3000));
  Fill(keys);
  engine::MakeIndex(FakeKey, "HELD");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // A node record takes 21 bytes and the key, here 29. With the header record that makes 3001 * 29
  // = 87029 bytes, more than the smallest budget below.
  std::size_t fileBytes = static_cast<std::size_t>(std::filesystem::file_size(Path("HELD.IND")));
  struct Case {
    const char* options;
    std::size_t budget;
    bool held;
  };
  // 60000 bytes leave room for the node cache of 256 nodes, not for the file.
  for (Case c : {Case{"", 64u << 20, true}, Case{" NOCACHE", 64u << 20, false}, Case{"", 60000, false}}) {
    SCOPED_TRACE(std::string(c.options) + " budget " + std::to_string(c.budget));
    platform::SetMaxAvail(c.budget);
    engine::SET_INDEX_TO(FakeKey, std::string("HELD") + c.options, 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(engine::HeldNodeBytes() >= fileBytes, c.held);
    // A held index was read whole at the open: a walk over every key reads
    // nothing more.
    std::uint64_t opened = platform::FileOperations();
    EXPECT_EQ(WalkForward().size(), keys.size());
    // Compares two truths: a held index must do no file operation during the walk, and one that
    // isn't held must do some.
    EXPECT_EQ(platform::FileOperations() == opened, c.held);
    // This first round isn't measured. It gives any cache its chance to fill, so the second round
    // shows what still has to be read; 3000 nodes can't all stay in a cache of 256.
    for (const std::string& k : keys) base::IndexHooks.FindHook(k);
    std::uint64_t before = platform::FileOperations();
    for (const std::string& k : keys) {
      base::IndexHooks.FindHook(k);
      ASSERT_TRUE(*base::IndexHooks.KeyFound) << k;
    }
    // Held nodes are read once; the others every time they are wanted.
    EXPECT_EQ(platform::FileOperations() == before, c.held);
    engine::CloseIndexes();
    EXPECT_EQ(engine::HeldNodeBytes(), 0u);  // back to the budget
  }
  platform::SetMaxAvail(64u << 20);
}

TEST_F(IndexTree, HeldNodesAreWrittenThroughAndTheFileIsTheSameAsWithoutThem) {
  std::vector<std::string> built;
  for (int i = 0; i < 400; ++i) built.push_back(Key8((i * 37) % 400));
  std::map<std::string, std::string> files;
  // The budget is the file and a little: the appends outgrow it half-way and
  // the index goes on without holding its nodes.
  struct Case {
    const char* options;
    std::size_t budget;
  };
  // The file starts at 401 * 29 = 11629 bytes. Of the 900 steps 600 append, so it ends at 1001 *
  // 29 = 29029, past the budget of 20000 but far below the large one.
  for (Case c : {Case{"", 64u << 20}, Case{" NOCACHE", 64u << 20}, Case{"", 20000}}) {
    SCOPED_TRACE(std::string(c.options) + " budget " + std::to_string(c.budget));
    engine::CloseIndexes();
    Fill(built);
    // One entry joins "files" per round, so the names run W0, W1, W2.
    std::string name = "W" + std::to_string(files.size());
    engine::MakeIndex(FakeKey, name);
    // Lowered after the build, so the three files start out alike and the budget affects just the
    // open index.
    platform::SetMaxAvail(c.budget);
    engine::SET_INDEX_TO(FakeKey, name + c.options, 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    const bool nocache = std::string(c.options) == " NOCACHE";
    EXPECT_EQ(engine::HeldNodeBytes() > 0, !nocache);
    // The same seed in each round gives the same operations, without which the files could not be
    // compared byte for byte.
    std::mt19937 rng(11);
    for (int step = 0; step < 900; ++step) {
      if (step % 3 == 2) {
        GoRecord(static_cast<std::int32_t>(1 + rng() % static_cast<unsigned>(FakeRecCount())));
        ReplaceCurrent(Key8(static_cast<int>(rng() % 2000)));
      } else {
        Append(Key8(static_cast<int>(rng() % 2000)));
      }
      ASSERT_EQ(base::ErrorCode, 0) << "step " << step << ": " << base::ErrorMsg;
    }
    EXPECT_EQ(engine::HeldNodeBytes() > 0, !nocache && c.budget > 20000);  // outgrown
    std::string why;
    CheckTree(ReadTree(Path(name + ".IND")), Ctl()->Header, FakeRecCount(), &why);
    EXPECT_EQ(why, "");
    std::vector<std::int32_t> walked = WalkForward();
    engine::CloseIndexes();
    platform::SetMaxAvail(64u << 20);
    files[c.options + std::to_string(c.budget)] = ReadBytes(Path(name + ".IND"));
    // Reopened without held nodes, so this walk reads the file and must agree with the one made
    // before closing.
    engine::SET_INDEX_TO(FakeKey, name + " NOCACHE", 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    EXPECT_EQ(WalkForward(), walked);
  }
  ASSERT_EQ(files.size(), 3u);
  for (const auto& [what, bytes] : files) EXPECT_EQ(bytes, files.begin()->second) << what;
}

// Entry i of "nodes" describes node i + 1, as slot 0 of the file is the header.
struct LayoutCase {
  std::vector<std::string> keys;
  // node number -> key it holds, record it holds
  std::vector<std::pair<std::string, std::int32_t>> nodes;
};

// Nodes are numbered level by level from the root, and the record beside a key is its place in the
// table: E comes first there, so node 6 holds E with record 1. In the second case the middle of
// the five sorted keys is the second B, yet the first B becomes the root, because an equal key may
// not stand to the left.
TEST_F(IndexTree, BuildLaysOutTheBalancedTree) {
  std::vector<LayoutCase> cases = {
      // Keys A to G in any record order: D, B, F, A, C, E, G.
      {{"E", "A", "G", "C", "B", "F", "D"},
       {{"D", 7}, {"B", 5}, {"F", 6}, {"A", 2}, {"C", 4}, {"E", 1}, {"G", 3}}},
      // A, B, B, B, C: the first B at the root, A left, the rest in a chain.
      {{"A", "B", "B", "B", "C"}, {{"B", 2}, {"A", 1}, {"B", 3}, {"B", 4}, {"C", 5}}},
  };
  for (const LayoutCase& c : cases) {
    Fill(c.keys);
    T().blankWidth = 1;
    engine::MakeIndex(FakeKey, "LAYOUT");
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    FileTree t = ReadTree(Path("LAYOUT.IND"));
    ASSERT_EQ(t.nodes.size(), c.nodes.size() + 1);
    for (std::size_t i = 0; i < c.nodes.size(); ++i) {
      EXPECT_EQ(std::string(t.nodes[i + 1].KeyView()), c.nodes[i].first) << "node " << i + 1;
      EXPECT_EQ(t.nodes[i + 1].RecNo, c.nodes[i].second) << "node " << i + 1;
    }
    std::string why;
    // No index is open here, so the file's own header stands in for the one in memory.
    std::vector<std::int32_t> order = CheckTree(t, t.header, FakeRecCount(), &why);
    EXPECT_EQ(why, "");
  }
  // Ten equal keys: a chain down the right links, numbered 1 to 10.
  Fill(std::vector<std::string>(10, "SAME"));
  engine::MakeIndex(FakeKey, "CHAIN");
  FileTree t = ReadTree(Path("CHAIN.IND"));
  ASSERT_EQ(t.nodes.size(), 11u);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(t.nodes[static_cast<std::size_t>(i)].RecNo, i);
    EXPECT_EQ(t.nodes[static_cast<std::size_t>(i)].Left, 0);
    EXPECT_EQ(t.nodes[static_cast<std::size_t>(i)].Right, i < 10 ? i + 1 : 0);
  }
  engine::SET_INDEX_TO(FakeKey, "CHAIN", 1);
  base::IndexHooks.FindHook("SAME");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  // The search must end on the first of the equals, the head of the chain, and not on one further
  // down.
  EXPECT_EQ(Ctl()->Cur.NodeNo, 1);
  EXPECT_EQ(T().cur, 1);
}

// A global, since the hook function takes no argument through which it could pass a count.
int SpinnerSteps = 0;
void CountSpinnerStep() { ++SpinnerSteps; }

TEST_F(IndexTree, TheSpinnerTurnsOncePerSortPassAndOncePerNodeWritten) {
  Fill({"B", "A"});  // one pass of the exchange loop, two nodes
  T().blankWidth = 1;
  base::TableHooks.SpinnerStep = CountSpinnerStep;
  SpinnerSteps = 0;
  engine::MakeIndex(FakeKey, "SPIN");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // One sort pass and two nodes written: 1 + 2.
  EXPECT_EQ(SpinnerSteps, 3);
}

TEST_F(IndexTree, EmptyAndOneRecordTablesGiveTwoRecordFiles) {
  T().blankWidth = 8;
  engine::MakeIndex(FakeKey, "EMPTY");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::string b = ReadBytes(Path("EMPTY.IND"));
  // Even without keys the file has the header record and node 1, each 8 + 21 = 29 bytes long. Node
  // 1 then holds record 0, which CheckTree takes as no key.
  ASSERT_EQ(b.size(), 2u * 29);
  EXPECT_EQ(b.substr(0, 2), "1K");
  FileTree t = ReadTree(Path("EMPTY.IND"));
  EXPECT_EQ(t.header.FirstRec, 0);
  EXPECT_EQ(t.header.LastRec, 0);
  EXPECT_EQ(t.header.RecCount, 0);
  EXPECT_EQ(t.header.KeyLen, 8);
  EXPECT_EQ(t.nodes[1].RecNo, 0);
  EXPECT_EQ(t.nodes[1].NodeNo, 1);
  EXPECT_EQ(std::string(t.nodes[1].KeyView()), std::string(8, '\0'));
  // Node 1 starts at byte 29 and the length sits at offset 20 in it, so this is byte 49. It says 8
  // although the node holds no record.
  EXPECT_EQ(static_cast<unsigned char>(b[29 + 20]), 8u);  // the key's length byte

  Fill({"ONLYONE1"});
  engine::MakeIndex(FakeKey, "ONE");
  t = ReadTree(Path("ONE.IND"));
  ASSERT_EQ(t.nodes.size(), 2u);
  EXPECT_EQ(t.nodes[1].RecNo, 1);
  EXPECT_EQ(t.header.FirstRec, 1);
  EXPECT_EQ(t.header.LastRec, 1);
  EXPECT_EQ(std::string(t.nodes[1].KeyView()), "ONLYONE1");
}

// The tie rule shows once record numbers pass 65535. The low 16 bits of 70000 are 4464, so record
// 3 still comes first; those of 65539 are 3, so it comes before record 10.
TEST_F(IndexTree, EqualKeysSortByTheLow16BitsOfTheRecordNumber) {
  std::vector<std::string> keys;
  for (int i = 1; i <= 70000; ++i) keys.push_back(Key8(i));
  // Keys starting with P and Q sort above all the K ones, which puts the two tied pairs in the
  // last four places of the walk.
  keys[3 - 1] = keys[70000 - 1] = "P0000000";
  keys[10 - 1] = keys[65539 - 1] = "Q0000000";
  Fill(keys);
  engine::INDEX_ON(FakeKey, "TIES");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::vector<std::int32_t> order = WalkForward();
  ASSERT_EQ(order.size(), 70000u);
  std::vector<std::int32_t> tail(order.end() - 4, order.end());
  EXPECT_EQ(tail, (std::vector<std::int32_t>{3, 70000, 65539, 10}));
}

int SortFileSeen = 0;
// Runs from inside the build through ProgressHook, the one moment when the sort file can be seen,
// since it is gone again when MakeIndex returns.
void WatchSortFile() {
  if (std::filesystem::exists(engine::kSortFileName)) ++SortFileSeen;
  EXPECT_TRUE(engine::IndexBuildInProgress);
}

TEST_F(IndexTree, LittleMemorySpillsIntoTheSortFileAndBuildsTheSameTree) {
  std::mt19937 rng(99);
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back(Key8(static_cast<int>(rng() % 5000)));
  Fill(keys);
  std::uint64_t before = platform::FileOperations();
  engine::MakeIndex(FakeKey, "AMPLE");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // With room for the whole file the tree goes out in large blocks, not a
  // write for each of its 20000 nodes.
  EXPECT_LT(platform::FileOperations() - before, 100u);
  // Three buffers hold 3 * 1058 = 3174 entries, far fewer than the 20000 keys, so most of them
  // have to go through the sort file.
  platform::SetMaxAvail(50000);  // 3 buffers of 1058 entries
  SortFileSeen = 0;
  base::ProgressHook = WatchSortFile;
  engine::MakeIndex(FakeKey, "LITTLE");
  // Taken off at once, so that the next build doesn't run the watcher.
  base::ProgressHook = nullptr;
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // Shows that the build really spilled; otherwise equal files would prove nothing about the sort
  // file.
  EXPECT_GT(SortFileSeen, 0);
  EXPECT_FALSE(std::filesystem::exists(engine::kSortFileName));
  EXPECT_FALSE(engine::IndexBuildInProgress);
  EXPECT_EQ(ReadBytes(Path("LITTLE.IND")), ReadBytes(Path("AMPLE.IND")));

  platform::SetMaxAvail(2000);  // no room for a single page
  engine::MakeIndex(FakeKey, "NOROOM");
  EXPECT_EQ(base::ErrorCode, 217);
  // A build that fails for want of memory leaves no index file behind.
  EXPECT_FALSE(std::filesystem::exists(Path("NOROOM.IND")));
}

TEST_F(IndexTree, BuildOfMoreThanTwoToTheTwentyKeysIsComplete) {
  constexpr int kCount = (1 << 20) + 50000;
  std::vector<std::string> keys;
  keys.reserve(kCount);
  // The product reaches about 8.7 billion, past 32 bits, hence the LL. 7919 shares no factor with
  // kCount, so the keys are all different.
  for (int i = 0; i < kCount; ++i) keys.push_back(Key8(static_cast<int>((i * 7919LL + 13) % kCount)));
  Fill(keys);
  engine::INDEX_ON(FakeKey, "HUGE");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::int32_t n = base::IndexHooks.FindFirstRecHook();
  std::string last;
  int seen = 0;
  for (;;) {
    const std::string& k = keys[static_cast<std::size_t>(n - 1)];
    // Strictly rising keys mean that none comes twice, so reaching kCount below proves that none
    // is lacking either.
    ASSERT_LT(last, k) << "at key " << seen;
    last = k;
    ++seen;
    std::int32_t m = base::IndexHooks.NextKeyRecHook();
    if (base::IndexHooks.IndexEof()) break;
    n = m;
  }
  EXPECT_EQ(seen, kCount);
}

TEST_F(IndexTree, SoundexCodes) {
  struct Case {
    const char* word;
    const char* code;
  };
  // In Tymczak the neighbours c and z share one 2, while the a before k lets the 2 come again. In
  // Ashcraft the h parts s from c, so both count: A226. Short codes are filled up with zeros, and
  // the first character is kept even when it is a digit.
  for (Case c : {Case{"Robert", "R163"}, {"Rupert", "R163"}, {"Tymczak", "T522"}, {"Ashcraft", "A226"},
                 {"Lee", "L000"}, {"1ab", "1100"}})
    EXPECT_EQ(engine::SoundexCode(c.word), c.code) << c.word;
}

TEST_F(IndexTree, DescendingIndexWalksFromTheHighestKey) {
  Fill({"B", "D", "A", "C"});
  T().blankWidth = 1;
  engine::INDEX_ON(FakeKey, "DESC DESCENDING");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // The keys run D, C, B, A, which are records 2, 4, 1, 3.
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{2, 4, 1, 3}));
  EXPECT_EQ(base::IndexHooks.FindFirstRecHook(), 2);
  base::IndexHooks.FindHook("C");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 4);
  int one = 1;
  EXPECT_FALSE(base::IndexHooks.IsAscending(one));
}

TEST_F(IndexTree, FindMatchesPrefixesUnlessExactKeys) {
  Fill({"AC1", "AB2", "AB1"});
  T().blankWidth = 3;
  engine::INDEX_ON(FakeKey, "PREFIX");
  base::IndexHooks.FindHook("AB");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 3);  // AB1
  engine::ExactKeys = true;
  base::IndexHooks.FindHook("AB");
  EXPECT_FALSE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 4);  // the end of the table
  base::IndexHooks.FindHook("AB1");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  // The flag belongs to the engine and not to the fixture, so the test puts it back itself.
  engine::ExactKeys = false;

  // An empty key moves nothing.
  GoRecord(2);
  base::IndexHooks.FindHook("");
  // Reported as not found, yet the table stays on record 2, where an ordinary miss would leave it
  // on 4.
  EXPECT_FALSE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 2);

  // A missing key leaves the end; one step back is the last key.
  base::IndexHooks.FindHook("ZZ");
  EXPECT_FALSE(*base::IndexHooks.KeyFound);
  EXPECT_TRUE(base::IndexHooks.IndexEof());
  EXPECT_EQ(base::IndexHooks.PrevKeyRecHook(), 1);  // AC1
}

TEST_F(IndexTree, FindLandsOnTheFirstVisibleOfEqualKeys) {
  // Built one by one so the search meets a later equal key first.
  T().blankWidth = 2;
  engine::INDEX_ON(FakeKey, "EQUAL");
  // MM ends up in records 1, 2, 4 and 6, with AA and ZZ as neighbours on either side.
  for (const char* k : {"MM", "MM", "AA", "MM", "ZZ", "MM"}) Append(k);
  base::IndexHooks.FindHook("MM");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 1);
  T().hideDeleted = true;
  T().deleted[0] = true;
  base::IndexHooks.FindHook("MM");
  EXPECT_TRUE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 2);
  // Now every MM is hidden while its key is still in the tree. The search must pass all four and
  // report a miss, and must not settle on ZZ in record 5.
  for (int r : {1, 2, 4, 6}) T().deleted[static_cast<std::size_t>(r - 1)] = true;
  base::IndexHooks.FindHook("MM");
  EXPECT_FALSE(*base::IndexHooks.KeyFound);
  EXPECT_EQ(T().cur, 7);
  EXPECT_TRUE(base::IndexHooks.IndexEof());
}

// Searches start at node 1, so the root can't simply be unlinked: the remaining key B moves into
// node 1, and node 2 becomes the free one.
TEST_F(IndexTree, RemovingTheRootKeepsNodeOneTheRoot) {
  Fill({"A", "B"});
  T().blankWidth = 1;
  engine::INDEX_ON(FakeKey, "ROOT");  // node 1 = A (record 1), node 2 = B
  FileTree before = ReadTree(Path("ROOT.IND"));
  ASSERT_EQ(before.nodes[1].RecNo, 1);
  ASSERT_EQ(before.nodes[1].Right, 2);
  GoRecord(1);
  engine::IndexEntryVoid([] { engine::DeleteNode(1); });
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  FileTree after = ReadTree(Path("ROOT.IND"));
  EXPECT_EQ(after.nodes[1].RecNo, 2);
  EXPECT_EQ(std::string(after.nodes[1].KeyView()), "B");
  EXPECT_EQ(after.nodes[1].Left, 0);
  EXPECT_EQ(after.nodes[1].Right, 0);
  EXPECT_EQ(Ctl()->FreeNode, 2);
  // The table still has two records, but record 2 has the sole key left, so it is both first and
  // last.
  EXPECT_EQ(Ctl()->Header.FirstRec, 2);
  EXPECT_EQ(Ctl()->Header.LastRec, 2);
}

TEST_F(IndexTree, ReplacingKeysNeverGrowsTheFile) {
  Fill({"M"});
  T().blankWidth = 1;
  engine::INDEX_ON(FakeKey, "REPL");
  std::size_t size = ReadBytes(Path("REPL.IND")).size();
  ReplaceCurrent("Q");  // the only record: node 1 rewritten in place
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(ReadBytes(Path("REPL.IND")).size(), size);
  EXPECT_EQ(std::string(ReadTree(Path("REPL.IND")).nodes[1].KeyView()), "Q");

  // Two keys: moving the first so that it stays first keeps LastRec.
  Append("Z");
  // Measured again, because the append has rightly added a node.
  size = ReadBytes(Path("REPL.IND")).size();
  GoRecord(1);
  // Q becomes B, still below Z, so record 1 stays first and record 2 last although the node was
  // taken out and put back.
  ReplaceCurrent("B");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(Ctl()->Header.FirstRec, 1);
  EXPECT_EQ(Ctl()->Header.LastRec, 2);
  EXPECT_EQ(ReadBytes(Path("REPL.IND")).size(), size);
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{1, 2}));
}

std::string SevenChars() { return "1234567"; }

// The control keeps its key length of 8 while its key function now returns 7 characters. Each call
// must notice this before it touches the tree, and the message names the operation it came from.
TEST_F(IndexTree, KeyOfTheWrongLengthFailsEveryMaintenanceCall) {
  Fill({"AAAAAAAA", "BBBBBBBB"});
  engine::INDEX_ON(FakeKey, "LEN");
  ASSERT_EQ(base::ErrorCode, 0);
  // The same index reached with a key function of 7 characters.
  Ctl()->KeyMaker = SevenChars;
  base::IndexHooks.SaveKeys();
  EXPECT_EQ(base::ErrorCode, 216);
  EXPECT_NE(base::ErrorMsg.find("Expected Length=   8"), std::string::npos) << base::ErrorMsg;
  EXPECT_NE(base::ErrorMsg.find("[REPLACE/APPEND]"), std::string::npos);
  base::IndexHooks.ReplaceKeys();
  EXPECT_EQ(base::ErrorCode, 216);
  // The record is added by hand and not through Append, which would also call SaveKeys; here
  // AppendKeys is to fail by itself.
  T().keys.push_back("CCCCCCCC");
  T().deleted.push_back(false);
  T().cur = 3;
  base::IndexHooks.AppendKeys();
  EXPECT_EQ(base::ErrorCode, 216);
  base::IndexHooks.SyncIndexHook();
  EXPECT_EQ(base::ErrorCode, 216);
  EXPECT_NE(base::ErrorMsg.find(" [GO]"), std::string::npos);
}

}  // namespace

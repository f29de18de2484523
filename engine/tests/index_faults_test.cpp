// The index module under the real table engine when things go wrong: damaged
// files refused or walked to their end (never endlessly), errors met during a
// walk passed on as the index module's own, appends whose insert is cut off,
// builds that fail, and option words inside a path.
#include <algorithm>
#include <csignal>

#include "base/byte_order.h"
#include "base/exit_chain.h"
#include "engine/tests/index_engine_fixture.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

constexpr int kRecords = 40;
constexpr std::size_t kNode = 31;  // key length 10 + 21

std::string NameKey() {
  std::string s = table_test::GetText(engine::FieldAddress(1));
  s.resize(10, ' ');
  return s;
}

std::string KeyOf(int i) {
  char b[8];
  std::snprintf(b, sizeof b, "K%02d", i);
  return b;
}

void PutLE32(std::string& b, std::size_t at, std::int32_t v) {
  base::PutLeInt32(reinterpret_cast<std::uint8_t*>(&b[at]), v);
}

class IndexFaults : public index_test::IndexEngineTest {
 protected:
  // NAMES.DBF with kRecords keys in scattered order, open in the current area.
  void MakeNames() {
    std::vector<Row> rows;
    for (int i = 0; i < kRecords; ++i) rows.push_back({false, KeyOf((i * 17) % kRecords), 1.0 * i, i});
    MakeSmall("NAMES.DBF", rows);
    Open("NAMES.DBF");
  }
  // The same indexed into NAMES.IND and left open with it.
  void MakeIndexed() {
    MakeNames();
    engine::INDEX_ON(NameKey, "NAMES");
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  std::vector<std::string> Walk() {
    std::vector<std::string> v;
    engine::GoTop();
    while (!engine::dEOF() && base::ErrorCode == 0 && v.size() <= 3 * kRecords) {
      v.push_back(Name());
      engine::SKIP(1);
    }
    return v;
  }
};

// The node numbers of the tree NAMES.IND holds, by role.
struct Roles {
  std::int32_t firstNode = 0, lastNode = 0, innerLeaf = 0, otherLeaf = 0, rootLeft = 0;
};
Roles FindRoles(const index_test::FileTree& t) {
  Roles r;
  for (std::size_t n = 1; n < t.nodes.size(); ++n) {
    const engine::IndexNode& nd = t.nodes[n];
    auto num = static_cast<std::int32_t>(n);
    if (nd.RecNo == t.header.FirstRec) r.firstNode = num;
    if (nd.RecNo == t.header.LastRec) r.lastNode = num;
    if (nd.Left == 0 && nd.Right == 0 && nd.RecNo != t.header.FirstRec && nd.RecNo != t.header.LastRec) {
      if (r.innerLeaf == 0) r.innerLeaf = num;
      else r.otherLeaf = num;
    }
  }
  r.rootLeft = t.nodes[1].Left;
  return r;
}

struct Damage {
  const char* what;
  bool refusedAtOpen;  // the cheap checks at open find it
  void (*apply)(std::string& bytes, const Roles& r);
};

void SwapKeys(std::string& b, std::int32_t x, std::int32_t y) {
  for (std::size_t i = 21; i < kNode; ++i)
    std::swap(b[static_cast<std::size_t>(x) * kNode + i], b[static_cast<std::size_t>(y) * kNode + i]);
}
void Truncate(std::string& b, int eighths) {
  b.resize(b.size() * static_cast<std::size_t>(eighths) / 8);
}
std::size_t At(std::int32_t node, std::size_t field) { return static_cast<std::size_t>(node) * kNode + field; }
constexpr std::size_t kRecNo = 0, kRight = 8, kLeft = 12, kParent = 16;

TEST_F(IndexFaults, DamagedIndexesAreRefusedOrWalkedToTheirEnd) {
  const std::vector<Damage> cases = {
      {"right link of a leaf back to the root", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.innerLeaf, kRight), 1); }},
      {"right link of the last node back to the root", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.lastNode, kRight), 1); }},
      {"left link of the first node back to the root", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.firstNode, kLeft), 1); }},
      {"left link of a leaf back to the root", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.innerLeaf, kLeft), 1); }},
      {"keys of the root and its left child swapped", false, [](std::string& b, const Roles& r) { SwapKeys(b, 1, r.rootLeft); }},
      {"keys of two leaves swapped", false, [](std::string& b, const Roles& r) { SwapKeys(b, r.innerLeaf, r.otherLeaf); }},
      {"keys of the first and last nodes swapped", false, [](std::string& b, const Roles& r) { SwapKeys(b, r.firstNode, r.lastNode); }},
      {"cut to 1/8", true, [](std::string& b, const Roles&) { Truncate(b, 1); }},
      {"cut to 2/8", true, [](std::string& b, const Roles&) { Truncate(b, 2); }},
      {"cut to 3/8", true, [](std::string& b, const Roles&) { Truncate(b, 3); }},
      {"cut to 4/8", true, [](std::string& b, const Roles&) { Truncate(b, 4); }},
      {"cut to 5/8", true, [](std::string& b, const Roles&) { Truncate(b, 5); }},
      {"cut to 6/8", true, [](std::string& b, const Roles&) { Truncate(b, 6); }},
      {"cut to 7/8", true, [](std::string& b, const Roles&) { Truncate(b, 7); }},
      {"links of the root zero", false, [](std::string& b, const Roles&) { PutLE32(b, At(1, kLeft), 0); PutLE32(b, At(1, kRight), 0); }},
      {"parent link of a leaf zero", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.innerLeaf, kParent), 0); }},
      {"record of a leaf zero", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.innerLeaf, kRecNo), 0); }},
      {"record of a leaf past the table", false, [](std::string& b, const Roles& r) { PutLE32(b, At(r.innerLeaf, kRecNo), kRecords + 5); }},
      {"first record zero", true, [](std::string& b, const Roles&) { PutLE32(b, 2, 0); }},
      {"last record zero", true, [](std::string& b, const Roles&) { PutLE32(b, 6, 0); }},
      {"first record past the table", true, [](std::string& b, const Roles&) { PutLE32(b, 2, kRecords + 1); }},
  };
  MakeIndexed();
  engine::CloseIndexes();
  std::string good = table_test::ReadBytes(Path("NAMES.IND"));
  Roles roles = FindRoles(index_test::ReadTree(Path("NAMES.IND")));
  ASSERT_NE(roles.otherLeaf, 0);
  ASSERT_NE(roles.rootLeft, 0);
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::string bytes = good;
    d.apply(bytes, roles);
    table_test::WriteBytes(Path("NAMES.IND"), bytes);
    // Every error met is the index module's 222 (or, for a record whose key
    // the damaged tree lost, GO's "not in index"); never record 0.
    auto check = [&](const char* op) {
      if (base::ErrorCode == 0) return;
      bool lostKey = base::ErrorCode == 212 && base::ErrorMsg.find("not in index") != std::string::npos;
      EXPECT_TRUE(base::ErrorCode == 222 || lostKey) << op << ": " << base::ErrorCode << " " << base::ErrorMsg;
    };
    engine::SET_INDEX_TO(NameKey, "NAMES", 1);
    if (d.refusedAtOpen) {
      EXPECT_EQ(base::ErrorCode, 222) << base::ErrorMsg;
    }
    check("open");
    if (base::ErrorCode != 0) continue;
    // A walk one step at a time ends at the end of the file or with 222.
    engine::GoTop();
    check("GoTop");
    int steps = 0;
    while (base::ErrorCode == 0 && !engine::dEOF() && steps <= 3 * kRecords) {
      engine::SKIP(1);
      ++steps;
    }
    check("SKIP(1)");
    EXPECT_TRUE(base::ErrorCode != 0 || engine::dEOF()) << "forward walk still going after " << steps << " steps";
    engine::GoBottom();
    check("GoBottom");
    steps = 0;
    while (base::ErrorCode == 0 && !engine::dBOF() && steps <= 3 * kRecords) {
      engine::SKIP(-1);
      ++steps;
    }
    check("SKIP(-1)");
    EXPECT_TRUE(base::ErrorCode != 0 || engine::dBOF()) << "backward walk still going after " << steps << " steps";
    for (int r = 1; r <= kRecords; ++r) {
      engine::GO(r);
      check("GO");
      engine::FIND(KeyOf(r % kRecords));
      check("FIND");
    }
    engine::CloseIndexes();
  }
}

// Damage that leaves every number within valid values: each byte of the file
// zeroed in turn, links set to other nodes of the tree, the record numbers of
// two nodes swapped. Each damaged index is refused with 222 when it is opened,
// or the walk through it stops with 222 on the first record whose key is not
// its node's (every record it stood on before that had its own key), or the
// walk is whole and right. Never a part of the table with no error.
TEST_F(IndexFaults, DamageWithinValidValuesIsRefusedOrWalkedWholeAndRight) {
  MakeIndexed();
  engine::CloseIndexes();
  const std::string good = table_test::ReadBytes(Path("NAMES.IND"));
  const Roles roles = FindRoles(index_test::ReadTree(Path("NAMES.IND")));
  const auto nodes = static_cast<std::int32_t>(good.size() / kNode) - 1;
  ASSERT_EQ(nodes, kRecords);
  std::vector<std::string> sorted;
  for (int i = 0; i < kRecords; ++i) sorted.push_back(KeyOf(i));

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  for (std::size_t at = 0; at < good.size(); ++at) {
    Case c{"byte " + std::to_string(at) + " zeroed", good};
    c.bytes[at] = 0;
    if (c.bytes != good) cases.push_back(c);
  }
  for (std::int32_t n : {1, roles.rootLeft, roles.innerLeaf, roles.firstNode, roles.lastNode})
    for (std::size_t field : {kLeft, kRight, kParent})
      for (std::int32_t to = 1; to <= nodes; ++to) {
        Case c{"field " + std::to_string(field) + " of node " + std::to_string(n) + " set to node " + std::to_string(to),
               good};
        PutLE32(c.bytes, At(n, field), to);
        if (c.bytes != good) cases.push_back(c);
      }
  for (std::int32_t x = 1; x <= nodes; ++x)
    for (std::int32_t y = x + 1; y <= nodes; ++y) {
      Case c{"records of nodes " + std::to_string(x) + " and " + std::to_string(y) + " swapped", good};
      for (std::size_t i = 0; i < 4; ++i) std::swap(c.bytes[At(x, kRecNo) + i], c.bytes[At(y, kRecNo) + i]);
      cases.push_back(c);
    }

  int refused = 0, stopped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {  // in place: every case has the file's size
      std::fstream f(Path("NAMES.IND"), std::ios::in | std::ios::out | std::ios::binary);
      f.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    engine::SET_INDEX_TO(NameKey, "NAMES", 1);
    if (base::ErrorCode != 0) {
      // The signature's two bytes give the version mismatch.
      EXPECT_TRUE(base::ErrorCode == 222 || (base::ErrorCode == 223 && c.bytes.compare(0, 2, "1K") != 0))
          << base::ErrorCode << " " << base::ErrorMsg;
      EXPECT_FALSE(base::IndexHooks.IndexActive());
      ++refused;
      continue;
    }
    std::vector<std::string> walked;
    for (engine::GoTop(); base::ErrorCode == 0 && !engine::dEOF() && walked.size() <= 2 * kRecords; engine::SKIP(1))
      walked.push_back(Name());
    if (base::ErrorCode != 0) {
      EXPECT_EQ(base::ErrorCode, 222) << base::ErrorMsg;
      EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()) &&
                  std::adjacent_find(walked.begin(), walked.end()) == walked.end())
          << walked.size() << " records before the stop";
      ++stopped;
    } else {
      EXPECT_EQ(walked, sorted);
    }
    engine::CloseIndexes();
    if (HasFailure()) break;
  }
  // Both stops were met: the checks at the open cannot find every swap.
  EXPECT_GT(refused, 0);
  EXPECT_GT(stopped, 0);
}

// A node overwritten under an open index: the move that meets it stops with
// 222, and no record 0 is read.
TEST_F(IndexFaults, ErrorsMetDuringAWalkReachTheCallerAs222) {
  struct Case {
    const char* what;
    void (*move)();
    bool firstNode;  // damage the first node in key order, else the last
    bool stays;      // the table stays on its record
  };
  const std::vector<Case> cases = {
      {"GoTop", [] { engine::GoTop(); }, true, true},
      {"GoBottom", [] { engine::GoBottom(); }, false, true},
      {"SKIP forward", [] { engine::SKIP(kRecords); }, false, false},
      {"SKIP back", [] { engine::SKIP(-kRecords); }, true, false},
  };
  MakeIndexed();
  engine::CloseIndexes();
  std::string good = table_test::ReadBytes(Path("NAMES.IND"));
  Roles roles = FindRoles(index_test::ReadTree(Path("NAMES.IND")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table_test::WriteBytes(Path("NAMES.IND"), good);
    engine::SET_INDEX_TO(NameKey, "NAMES NOCACHE", 1);
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    engine::FIND(KeyOf(kRecords / 2));
    ASSERT_TRUE(engine::KeyFound);
    std::int32_t stood = engine::RecNo();
    {  // the node says it is another one
      std::fstream f(Path("NAMES.IND"), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(At(c.firstNode ? roles.firstNode : roles.lastNode, 4)));
      f.write("\x7F\x7F\x7F\x00", 4);
    }
    c.move();
    EXPECT_EQ(base::ErrorCode, 222) << base::ErrorMsg;
    // The table stands on a record it read (a SKIP on the last it reached).
    if (c.stays) {
      EXPECT_EQ(engine::RecNo(), stood);
    }
    EXPECT_GE(engine::RecNo(), 1);
    EXPECT_LE(engine::RecNo(), kRecords);
    EXPECT_FALSE(Name().empty());
    engine::CloseIndexes();
  }
}

// The leaf of an append cannot be written (the disk is full): the tree is
// left as it was and counts one record less than the table, whose last
// record it lacks; the next open puts that record's key in.
TEST_F(IndexFaults, AppendWhoseLeafCannotBeWrittenIsFinishedByTheNextOpen) {
  MakeIndexed();
  std::string before = table_test::ReadBytes(Path("NAMES.IND"));
  ASSERT_LT(table_test::ReadBytes(Path("NAMES.DBF")).size() + 30, before.size());
  table_test::SetText(engine::FieldAddress(1), "K99");
  // The index's first write of the append, its new leaf, fails.
  platform::SimulateFileFault("NAMES.IND", platform::FileAccess::Write, 1, 101);
  engine::Append();
  std::uint16_t code = base::ErrorCode;
  engine::USE("", nullptr, 0);
  platform::ClearFileFault();
  EXPECT_EQ(code, 101);
  EXPECT_EQ(table_test::ReadBytes(Path("NAMES.IND")), before);
  Open("NAMES.DBF");
  EXPECT_EQ(engine::RecCount(), kRecords + 1);
  engine::SET_INDEX_TO(NameKey, "NAMES", 1);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  std::vector<std::string> walked = Walk();
  ASSERT_EQ(walked.size(), static_cast<std::size_t>(kRecords + 1));
  EXPECT_EQ(walked.back(), "K99");
  index_test::FileTree t = index_test::ReadTree(Path("NAMES.IND"));
  std::string why;
  index_test::CheckTree(t, t.header, kRecords + 1, &why);
  EXPECT_EQ(why, "");
}

bool RaiseInKey = false;
std::string SignallingKey() {
  if (RaiseInKey) {
    RaiseInKey = false;
    std::raise(SIGTERM);  // recorded; acted on at the next safe point
  }
  return NameKey();
}

// SIGTERM during an append's insert: the program ends once every index holds
// the key and counts it, and the next start opens the index in step.
TEST_F(IndexFaults, SignalDuringTheInsertWaitsUntilTheIndexIsWhole) {
  GTEST_FLAG_SET(death_test_style, "fast");
  MakeNames();
  engine::INDEX_ON(SignallingKey, "NAMES");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  auto child = [] {
    platform::SetExitRunner(base::RunExitChain);
    platform::InstallSignalHandlers();
    table_test::SetText(engine::FieldAddress(1), "K15X");
    RaiseInKey = true;
    engine::Append();
    std::_Exit(3);  // not reached: the signal ends the program
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(128 + SIGTERM), "");
  engine::USE("", nullptr, 0);
  Open("NAMES.DBF");
  ASSERT_EQ(engine::RecCount(), kRecords + 1);
  engine::SET_INDEX_TO(NameKey, "NAMES", 1);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  index_test::FileTree t = index_test::ReadTree(Path("NAMES.IND"));
  std::string why;
  EXPECT_EQ(index_test::CheckTree(t, t.header, kRecords + 1, &why).size(), static_cast<std::size_t>(kRecords + 1));
  EXPECT_EQ(why, "");
}

// A build that fails with a full disk (the writes of its work files fail
// from the k-th on, for every k up to its last) reports the disk's 101: not
// the missing file's 2, not success over the old index, not Pack's corrupt
// old index.
TEST_F(IndexFaults, FailedBuildKeepsItsOwnError) {
  MakeIndexed();
  struct Case {
    const char* what;
    bool oldIndex;  // the old index stays as it was
    void (*run)();
  };
  const std::vector<Case> cases = {
      {"INDEX_ON of a new index", false, [] { engine::INDEX_ON(NameKey, "FRESH"); }},
      {"INDEX_ON over an old index", true, [] { engine::INDEX_ON(NameKey, "NAMES"); }},
      {"Pack's rebuild", true, [] {
         engine::GO(3);
         engine::DeleteRec();
         engine::Pack();
       }},
  };
  for (const Case& c : cases) {
    for (int k = 1;; ++k) {
      SCOPED_TRACE(std::string(c.what) + ", work file writes fail from write " + std::to_string(k));
      engine::SET_INDEX_TO(NameKey, "NAMES", 1);
      if (base::ErrorCode == 222) {  // a pack that failed after packing the table: rebuilt as the programs do
        base::ErrorCode = 0;
        engine::INDEX_ON(NameKey, "NAMES");
      }
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      const std::int64_t indexSize = static_cast<std::int64_t>(table_test::ReadBytes(Path("NAMES.IND")).size());
      // The index build's work files ("NAMES.IND-1a2b3c.$$$").
      platform::SimulateFileFault("*.IND-*.$$$", platform::FileAccess::Write, k, 101);
      c.run();
      const int writes = platform::FileFaultCalls();
      platform::ClearFileFault();
      if (writes < k) {  // no write failed: built
        EXPECT_GT(k, 1);
        EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
        engine::CloseIndexes();
        std::filesystem::remove(Path("FRESH.IND"));
        break;
      }
      EXPECT_EQ(base::ErrorCode, 101) << base::ErrorMsg;
      base::ErrorCode = 0;
      EXPECT_FALSE(base::IndexHooks.IndexActive());  // nor the old index opened over the failure
      EXPECT_FALSE(std::filesystem::exists(Path("FRESH.IND")));
      if (c.oldIndex) {
        EXPECT_EQ(static_cast<std::int64_t>(table_test::ReadBytes(Path("NAMES.IND")).size()), indexSize);
      }
      engine::CloseIndexes();
    }
  }
}

// Option words are read after the file name only: a directory whose name
// holds one of them is part of the path.
TEST_F(IndexFaults, OptionWordsInsideThePathArePartOfTheName) {
  std::filesystem::create_directory(Path("Old Descending Data"));
  std::filesystem::create_directory(Path("Old Data"));
  MakeIndexed();
  engine::INDEX_ON(NameKey, Path("Old Descending Data") + "/names");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_TRUE(std::filesystem::exists(Path("Old Descending Data/names.IND")));
  int one = 1;
  EXPECT_TRUE(base::IndexHooks.IsAscending(one));
  EXPECT_EQ(Walk().front(), KeyOf(0));
  base::IndexHooks.REINDEX();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_TRUE(std::filesystem::is_empty(Path("Old Data")));
  EXPECT_EQ(Walk().front(), KeyOf(0));

  struct Case {
    std::string given;
    std::string file;  // relative to the test's directory
    bool noCache, soundex, descending;
  };
  const std::vector<Case> cases = {
      {"Old Descending Data/x", "Old Descending Data/x.IND", false, false, false},
      {"Old Descending Data/x DESCENDING", "Old Descending Data/x.IND", false, false, true},
      {"Old Descending Data/x.ind nocache  descending ", "Old Descending Data/x.ind", true, false, true},
      {"Soundex Nocache/y SOUNDEX NOCACHE", "Soundex Nocache/y.IND", true, true, false},
      {"a SOUNDEX b", "a SOUNDEX b.IND", false, false, false},
      {"z.ind DESCENDING SOUNDEX", "z.ind", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    engine::IndexName nm = engine::ParseIndexName(c.given);
    EXPECT_EQ(nm.DiskPath, Path(c.file));
    EXPECT_EQ(nm.NoCache, c.noCache);
    EXPECT_EQ(nm.Soundex, c.soundex);
    EXPECT_EQ(nm.Descending, c.descending);
  }
}

}  // namespace

// Index orders, opening checks, damaged files, the error unwinding and the
// header counts kept in step.
#include <cstdio>
#include <sys/stat.h>

#include "base/byte_order.h"
#include "base/str_utils.h"
#include "engine/index_init.h"
#include "engine/tests/index_test_util.h"
#include "platform/files.h"

using namespace index_test;

namespace {

// Fixture for tests that run the index module over an in-memory fake table. Keys and deletion
// marks are held in 0-based vectors, while record numbers, as in T().cur and the walks, count from
// 1.
class IndexOrders : public IndexFixture {
 protected:
  // Fills n records with keys in falling order, so key order is the reverse of record order. With
  // n = 4, record 1 holds R0000004 and record 4 holds R0000001, and a forward walk gives 4, 3, 2,
  // 1.
  void FillNumbered(int n) {
    std::vector<std::string> keys;
    for (int i = n; i >= 1; --i) {
      char b[16];
      // Zero padding makes text order agree with numeric order and gives 8-character keys, the
      // length kNode below counts on.
      std::snprintf(b, sizeof b, "R%07d", i);
      keys.push_back(b);
    }
    Fill(keys);
  }
  std::vector<std::string> DirEntries() {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order; sorting lets two listings be
    // compared with ==.
    std::sort(v.begin(), v.end());
    return v;
  }
};

// Rotates the key left by one character, so ABC becomes BCA: the order follows the second
// character and the key length stays the same.
std::string SecondChar() {
  std::string k = FakeKey();
  return k.substr(1) + k.substr(0, 1);
}
// Rotates the key left by two, so ABC becomes CAB. A key shorter than two characters would make
// substr throw.
std::string ThirdChar() {
  std::string k = FakeKey();
  return k.substr(2) + k.substr(0, 2);
}

TEST_F(IndexOrders, OrderOutOfRangeAndEmptyName) {
  FillNumbered(3);
  engine::SET_INDEX_TO(FakeKey, "X", 0);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Index Order parameter out of range [Set_Index_To(<>,X,0)]");
  // 17 lies past the other end of the range. The order is put into the message as it was given.
  engine::SET_INDEX_TO(FakeKey, "X", 17);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_NE(base::ErrorMsg.find("(<>,X,17)]"), std::string::npos);

  engine::INDEX_ON(FakeKey, "  ");
  EXPECT_EQ(base::ErrorCode, 220);
  engine::INDEX_ON(FakeKey, "NUM");
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(engine::CurrentOrder(), 1);
  engine::SET_INDEX_TO(FakeKey, "", 1);
  EXPECT_EQ(base::ErrorCode, 0);
  // INDEX_ON had made NUM order 1; with no index left open the current order is 0.
  EXPECT_EQ(engine::CurrentOrder(), 0);
  EXPECT_FALSE(base::IndexHooks.IndexActive());
}

TEST_F(IndexOrders, SameFileTwiceIsRefusedAndTheAreaStays) {
  FillNumbered(3);
  engine::INDEX_ON(FakeKey, "assets");
  ASSERT_EQ(base::ErrorCode, 0);
  base::CurrentArea = 2;
  // The index was made as "assets" but is asked for here in capitals and by its full path, so the
  // clash is found only if names are matched without regard to case.
  std::string full = base::UpperAscii(dir + "/ASSETS.IND");
  engine::SET_INDEX_TO(FakeKey, full, 1);
  EXPECT_EQ(base::ErrorCode, 220);
  // Messages show the file as it is named on disk.
  const std::string shown = dir + "/assets.IND";
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(base::ErrorMsg.rfind("Index file already open: " + shown, 0), 0u) << base::ErrorMsg;
  EXPECT_EQ(base::CurrentArea, 2);
  engine::MakeIndex(FakeKey, "ASSETS");
  // The same clash has its own code in each operation: 220 when opening, 214 when building.
  EXPECT_EQ(base::ErrorCode, 214);
  EXPECT_EQ(base::ErrorMsg, shown + "  [MakeIndex/INDEX_ON]");
  EXPECT_EQ(base::CurrentArea, 2);
}

TEST_F(IndexOrders, OpeningOrderOneSkipsHiddenRecords) {
  Fill({"B", "A", "C"});
  T().blankWidth = 1;
  engine::MakeIndex(FakeKey, "HIDE");
  T().hideDeleted = true;
  // The vector is 0-based, so deleted[1] marks record 2. The index was built before hiding was
  // turned on and still holds its key, which the open has to step over.
  T().deleted[1] = true;  // A, the first key
  engine::SET_INDEX_TO(FakeKey, "HIDE", 1);
  ASSERT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(T().cur, 1);  // B
}

TEST_F(IndexOrders, SetOrderToExchangesAgainstTheOpenedArrangement) {
  Fill({"ABC", "CAB", "BCA"});
  T().blankWidth = 3;
  // MakeIndex builds the file without leaving it open, whereas INDEX_ON opens it as order 1. That
  // is why SECOND and THIRD are then opened as orders 2 and 3.
  engine::MakeIndex(SecondChar, "SECOND");
  engine::MakeIndex(ThirdChar, "THIRD");
  engine::INDEX_ON(FakeKey, "FIRST");
  engine::SET_INDEX_TO(SecondChar, "SECOND", 2);
  engine::SET_INDEX_TO(ThirdChar, "THIRD", 3);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // Slot 0 is a filler, so that opened[n] is the control first opened as order n.
  engine::IndexControl* opened[4] = {nullptr, Ctl(1), Ctl(2), Ctl(3)};
  engine::SET_ORDER_TO(2);
  EXPECT_EQ(Ctl(1), opened[2]);
  EXPECT_EQ(Ctl(2), opened[1]);
  // The exchange starts from the opened arrangement 1,2,3 and gives 3,2,1. Exchanging on top of
  // the previous call's 2,1,3 would give 3,1,2 instead.
  engine::SET_ORDER_TO(3);
  EXPECT_EQ(Ctl(1), opened[3]);
  EXPECT_EQ(Ctl(2), opened[2]);
  EXPECT_EQ(Ctl(3), opened[1]);
  // The current order is reported by its opened number, though its control now stands in slot 1.
  EXPECT_EQ(engine::CurrentOrder(), 3);
  // THIRD orders by the third character first: BCA, CAB, ABC.
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{3, 2, 1}));

  // At the end of the table the new order keeps the table at the end.
  base::IndexHooks.FindHook("ZZZ");
  // ZZZ sorts after every key, so the search runs off the end: with three records, that is
  // position 4.
  EXPECT_EQ(T().cur, 4);
  engine::SET_ORDER_TO(1);
  EXPECT_EQ(T().cur, 4);
  EXPECT_TRUE(base::IndexHooks.IndexEof());
  EXPECT_EQ(Ctl(1), opened[1]);

  // Order 5 is within the range but has no index, which gives 221; 17 is outside the range and
  // gives 220.
  engine::SET_ORDER_TO(5);
  EXPECT_EQ(base::ErrorCode, 221);
  EXPECT_EQ(base::ErrorMsg, "Index not open.. (DBF=/data/ASSETS.DBF) [SET_ORDER_TO(5)]");
  engine::SET_ORDER_TO(17);
  EXPECT_EQ(base::ErrorCode, 220);
}

TEST_F(IndexOrders, MissingFileReturnsCodeTwoAndTheNextOperationWorks) {
  FillNumbered(4);
  engine::SET_INDEX_TO(FakeKey, "NOSUCH", 1);
  EXPECT_EQ(base::ErrorCode, 2);
  EXPECT_EQ(base::ErrorMsg.rfind("Unable to open index: ", 0), 0u);
  EXPECT_FALSE(base::IndexHooks.IndexActive());
  // The work order must be back at 1 after the failure, or the INDEX_ON below would start from a
  // wrong order.
  EXPECT_EQ(engine::WorkOrder, 1);
  engine::INDEX_ON(FakeKey, "NOSUCH");
  // A successful operation also clears the code 2 left by the failed open.
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{4, 3, 2, 1}));
}

TEST_F(IndexOrders, ReadOnlyIndexIsRefusedAndLeftAlone) {
  FillNumbered(4);
  engine::MakeIndex(FakeKey, "RO");
  std::string file = Path("RO.IND");
  std::string bytes = ReadBytes(file);
  ::chmod(file.c_str(), 0444);
  engine::SET_INDEX_TO(FakeKey, "RO", 1);
  EXPECT_EQ(base::ErrorCode, 5);
  // Building over the file is refused as the open was; the comparison below shows that neither
  // changed a byte.
  engine::MakeIndex(FakeKey, "RO");
  EXPECT_EQ(base::ErrorCode, 5);
  EXPECT_EQ(ReadBytes(file), bytes);
  ::chmod(file.c_str(), 0644);
}

// The index of a table open only for reading is only read: a read-only file
// opens, walks in key order and is left as it was.
TEST_F(IndexOrders, ReadOnlyIndexOfATableOpenForReadingOpens) {
  FillNumbered(4);
  engine::MakeIndex(FakeKey, "RO");
  std::string file = Path("RO.IND");
  std::string bytes = ReadBytes(file);
  ::chmod(file.c_str(), 0444);
  // Makes the index module see the table as open for reading, the one difference from the test
  // above.
  base::TableHooks.ReadOnlyTable = [] { return true; };
  engine::SET_INDEX_TO(FakeKey, "RO", 1);
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{4, 3, 2, 1}));
  // Closed before the bytes are compared, so that a write made by the close would show too.
  engine::CloseIndexes();
  // The hook is global and would otherwise carry over into later tests.
  base::TableHooks.ReadOnlyTable = nullptr;
  EXPECT_EQ(ReadBytes(file), bytes);
  ::chmod(file.c_str(), 0644);
}

int Calls = 0;
// Gives a 3-character key for the first 20 calls and a 9-character key from the 21st on. With 40
// records to read, the change falls inside the build.
std::string ChangingLength() {
  ++Calls;
  return Calls > 20 ? "LONGERKEY" : "KEY";
}

TEST_F(IndexOrders, FailedBuildLeavesTheOldIndexAndNoTemporaryFile) {
  FillNumbered(40);
  engine::MakeIndex(FakeKey, "KEEP");
  std::string old = ReadBytes(Path("KEEP.IND"));
  std::vector<std::string> entries = DirEntries();
  // The counter is global; left above 20 it would give long keys from the start, with no change of
  // length to detect.
  Calls = 0;
  engine::MakeIndex(ChangingLength, "KEEP");
  EXPECT_EQ(base::ErrorCode, 216);
  EXPECT_EQ(base::ErrorMsg, "Illegal key length detected while sorting keys [Index_On]");
  EXPECT_EQ(ReadBytes(Path("KEEP.IND")), old);
  EXPECT_EQ(DirEntries(), entries);
  EXPECT_FALSE(engine::IndexBuildInProgress);
  EXPECT_EQ(T().cur, 1);  // the table is back on its record
}

// -1 means the hook has not run yet; a count is never negative.
int TempFilesBefore = -1, TempFilesAfter = -1;
int CountTempFiles() {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.path().extension() == ".$$$") ++n;
  return n;
}
// Stands for the exit procedure of a program halted in the middle of a build.
void ExitMidBuild() {
  // The progress hook is called repeatedly during a build; the first call does the work and later
  // ones must not overwrite its counts.
  if (TempFilesBefore >= 0) return;
  TempFilesBefore = CountTempFiles();
  engine::EraseLeftoverBuildFiles();
  TempFilesAfter = CountTempFiles();
}

TEST_F(IndexOrders, ExitProcedureErasesTheFilesOfAnInterruptedBuild) {
  // 30000 keys of 8 characters are 240000 bytes, far more than the 50000 allowed below.
  FillNumbered(30000);
  platform::SetMaxAvail(50000);  // the keys spill into the sort file
  base::ProgressHook = ExitMidBuild;
  engine::MakeIndex(FakeKey, "HALTED");
  base::ProgressHook = nullptr;
  EXPECT_EQ(TempFilesBefore, 2);  // the sort file and the new tree
  EXPECT_EQ(TempFilesAfter, 0);
  // With its files erased under it, the build has to end in an error and leave no index behind.
  EXPECT_NE(base::ErrorCode, 0);
  EXPECT_EQ(CountTempFiles(), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("HALTED.IND")));
}

TEST_F(IndexOrders, AppendsKeepTheHeaderCountOnDisk) {
  FillNumbered(5);
  engine::INDEX_ON(FakeKey, "COUNT");
  // Keys A1000000 to A1000006 have the same 8 characters as the numbered ones; 5 records and 7
  // appends make the 12 checked below.
  for (int i = 0; i < 7; ++i) Append("A" + std::to_string(1000000 + i));
  ASSERT_EQ(base::ErrorCode, 0);
  // Without a close: the file's header already holds the table's count.
  FileTree t = ReadTree(Path("COUNT.IND"));
  EXPECT_EQ(t.header.RecCount, 12);
  std::string why;
  CheckTree(t, t.header, 12, &why);
  EXPECT_EQ(why, "");

  // After the exit procedure the file opens in step.
  engine::Index4Exit();
  engine::Index4Init();
  engine::SET_INDEX_TO(FakeKey, "COUNT", 1);
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;

  // The last record appended without its key (an append cut short): the
  // open puts the key in. Two records behind: the counts disagree.
  engine::CloseIndexes();
  // Added to the table directly, past the index. A0999999 sorts before A1000000, so once the open
  // has inserted it, record 13 comes first in the walk.
  T().keys.push_back("A0999999");
  T().deleted.push_back(false);
  engine::SET_INDEX_TO(FakeKey, "COUNT", 1);
  EXPECT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(WalkForward().front(), 13);
  t = ReadTree(Path("COUNT.IND"));
  CheckTree(t, t.header, 13, &why);
  EXPECT_EQ(why, "");
  engine::CloseIndexes();
  for (const char* k : {"ZZZZZZZ1", "ZZZZZZZ2"}) {
    T().keys.push_back(k);
    T().deleted.push_back(false);
  }
  engine::SET_INDEX_TO(FakeKey, "COUNT", 1);
  // The table now has 15 records against the 13 counted in the file. A gap of one is filled at the
  // open, a gap of two is refused.
  EXPECT_EQ(base::ErrorCode, 222);
  EXPECT_EQ(base::ErrorMsg, "Index file corrupted. \r\nRecord count mismatch between " + Path("COUNT.IND") + " and /data/ASSETS.DBF");
  EXPECT_FALSE(base::IndexHooks.IndexActive());
}

int HookCalls = 0;
void CountingHook() { ++HookCalls; }

TEST_F(IndexOrders, ErrorsUnwindToTheEntryWithTheStatePutBack) {
  FillNumbered(6);
  engine::INDEX_ON(FakeKey, "UNWIND");
  GoRecord(3);
  // Replaces the remembered key with one the tree does not hold, so ReplaceKeys fails in the
  // middle of its work.
  Ctl()->SavedKey = "NOTTHERE";
  base::IndexHooks.ReplaceKeys();
  EXPECT_EQ(base::ErrorCode, 254);
  EXPECT_EQ(base::ErrorMsg.rfind("Stored Key NOTTHERE not found. ", 0), 0u);
  EXPECT_EQ(engine::WorkOrder, 1);
  EXPECT_FALSE(engine::IndexOnlyFind);
  EXPECT_FALSE(engine::NearestMode);
  // The engine's slots return 0 from an abandoned operation.
  engine::CloseIndexes();
  EXPECT_EQ(base::IndexHooks.NextKeyRecHook(), 0);
  EXPECT_EQ(base::IndexHooks.FindFirstRecHook(), 0);
  EXPECT_EQ(base::ErrorCode, 221);
  // With errors shown and an error hook, the hook is the display, once.
  base::ShowErrors = true;
  base::ErrorHook = CountingHook;
  HookCalls = 0;
  // Order 0 is out of range, an easy way to raise exactly one error.
  engine::SET_INDEX_TO(FakeKey, "UNWIND", 0);
  base::ErrorHook = nullptr;
  base::ShowErrors = false;
  EXPECT_EQ(HookCalls, 1);
  EXPECT_EQ(base::ErrorCode, 220);
}

TEST_F(IndexOrders, ReindexRebuildsEveryOrderAndKeepsTheSelection) {
  Fill({"ABC", "CAB", "BCA"});
  T().blankWidth = 3;
  engine::MakeIndex(SecondChar, "SECOND");
  engine::INDEX_ON(FakeKey, "FIRST");
  engine::SET_INDEX_TO(SecondChar, "SECOND", 2);
  engine::SET_ORDER_TO(2);
  // The table shrinks under its indexes (as a pack does), then rebuilds.
  T().keys.pop_back();
  T().deleted.pop_back();
  T().cur = 1;
  base::IndexHooks.REINDEX();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::CurrentOrder(), 2);
  EXPECT_EQ(Ctl(1)->Header.RecCount, 2);
  EXPECT_EQ(Ctl(2)->Header.RecCount, 2);
  // Rotated, ABC gives BCA and CAB gives ABC, so record 2 comes first.
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{2, 1}));  // by the second character
  engine::SET_ORDER_TO(1);
  EXPECT_EQ(WalkForward(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(IndexOrders, ADosFailureOnANodeReadGivesTheDosCode) {
  FillNumbered(300);
  engine::INDEX_ON(FakeKey, "DOSERR NOCACHE");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // Closed behind the module's back: its control still holds the handle, and the next node read
  // through it fails.
  platform::FileClose(Ctl()->Handle);  // the handle fails from here on: 6
  base::IndexHooks.FindHook("R0000150");
  EXPECT_EQ(base::ErrorCode, 6);
  EXPECT_EQ(base::ErrorMsg, "Error reading index file: " + Ctl()->DiskPath);
}

// One way to spoil a good index file, with the first error code expected from using it.
struct Damage {
  const char* what;
  std::uint16_t code;
  void (*apply)(std::string& bytes);
};

// Node n starts at n * kNode, the header taking the place of node 0. Within a node, the node's own
// number is at 4, the right link at 8 and the left link at 12; so 3 * kNode + 4 = 91 is the number
// stored in node 3.
constexpr std::size_t kNode = 29;  // key length 8 + 21
// Overwrites four bytes in little-endian order whatever the host's; at + 4 must not pass the end
// of the string.
void PutLE32(std::string& b, std::size_t at, std::int32_t v) {
  base::PutLeInt32(reinterpret_cast<std::uint8_t*>(&b[at]), v);
}

TEST_F(IndexOrders, DamagedFilesAreRefusedWithoutCrashOrHang) {
  std::vector<Damage> cases = {
      {"bad signature", 223, [](std::string& b) { b[0] = 'X'; }},
      {"count past the table", 222, [](std::string& b) { PutLE32(b, 13, 9999); }},
      {"truncated to a header", 222, [](std::string& b) { b.resize(30); }},
      {"truncated inside the header", 222, [](std::string& b) { b.resize(10); }},
      {"empty file", 222, [](std::string& b) { b.clear(); }},
      {"key length past 100", 222, [](std::string& b) { b[10] = static_cast<char>(200); }},
      {"root link past the file", 222, [](std::string& b) { PutLE32(b, kNode + 12, 99999); }},
      {"negative link", 222, [](std::string& b) { PutLE32(b, kNode + 8, -5); }},
      {"cycle of left links", 222, [](std::string& b) { PutLE32(b, 2 * kNode + 12, 1); }},
      {"node holding another number", 222, [](std::string& b) { PutLE32(b, 3 * kNode + 4, 7); }},
      {"cut inside the last node", 222, [](std::string& b) { b.resize(b.size() - 5); }},
  };
  FillNumbered(15);
  engine::MakeIndex(FakeKey, "GOOD");
  std::string good = ReadBytes(Path("GOOD.IND"));
  for (const Damage& d : cases) {
    std::string bytes = good;
    d.apply(bytes);
    WriteBytes(Path("BAD.IND"), bytes);
    std::uint16_t first = 0;
    // Keeps the first error met, since a later operation may clear the code or set another. Some
    // damage shows at the open, some not until a node is reached.
    auto note = [&] {
      if (first == 0) first = base::ErrorCode;
    };
    engine::SET_INDEX_TO(FakeKey, "BAD", 1);
    note();
    if (base::IndexHooks.IndexActive()) {
      WalkForward();
      note();
      WalkBackward();
      note();
      for (int r = 1; r <= 15; ++r) {
        GoRecord(r);
        note();
        // The keys run from R0000010 to R0000015, all present in the table; r = 6 gives R0000010.
        base::IndexHooks.FindHook("R00000" + std::to_string(10 + r % 6));
        note();
      }
      // Sorts after every other key, so the insert goes down the right side of the tree.
      Append("R0000099");
      note();
    }
    EXPECT_EQ(first, d.code) << d.what << ": " << base::ErrorMsg;
    engine::CloseIndexes();
    // Takes back the record the append may have added; a table of 16 would give the next case a
    // count mismatch of its own.
    while (FakeRecCount() > 15) {
      T().keys.pop_back();
      T().deleted.pop_back();
    }
  }
}

}  // namespace

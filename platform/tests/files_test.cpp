// The file layer: lookup whatever the case, DOS codes, wildcards, temporary files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace platform {
namespace {

class Files : public ::testing::Test {
 protected:
  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  void Make(const std::string& rel, const std::string& data = "x") { std::ofstream(P(rel)) << data; }
  testsupport::TempDir tmp_{"depr-plat-files-"};
  std::string dir_ = tmp_.path;
};

TEST_F(Files, ExistingNamesAreFoundWhateverTheirCase) {
  ASSERT_EQ(::mkdir(P("Data").c_str(), 0755), 0);
  Make("Data/Assets.DBF", "abc");
  EXPECT_EQ(ResolvePath(P("Data/Assets.DBF")), P("Data/Assets.DBF"));
  EXPECT_EQ(ResolvePath(P("DATA/ASSETS.DBF")), P("Data/Assets.DBF"));
  EXPECT_EQ(ResolvePath(P("data\\assets.dbf")), P("Data/Assets.DBF"));
  // A new name keeps its spelling; its directory is the one that exists.
  EXPECT_EQ(ResolvePath(P("DATA/NewFile.Ind")), P("Data/NewFile.Ind"));
  EXPECT_EQ(ResolvePath(P("nodir/x.dbf")), P("nodir/x.dbf"));
  std::string data;
  EXPECT_EQ(ReadWholeFile(P("data/Assets.dbf"), data), 0);
  EXPECT_EQ(data, "abc");
  // The exact name wins over a case-insensitive one.
  Make("Data/ASSETS.DBF", "other");
  EXPECT_EQ(ResolvePath(P("Data/ASSETS.DBF")), P("Data/ASSETS.DBF"));
  EXPECT_EQ(ResolvePath(P("Data/Assets.DBF")), P("Data/Assets.DBF"));
  EXPECT_TRUE(FileExists(P("DATA/assets.dbf")));
  EXPECT_FALSE(FileExists(P("Data")));  // a directory is not a file
  // A long path is never cut.
  std::string deep = "d";
  for (int i = 0; i < 12; ++i) deep += "/LongDirectoryName" + std::to_string(i);
  ASSERT_EQ(std::system(("mkdir -p '" + P(deep) + "'").c_str()), 0);
  Make(deep + "/F.TXT");
  EXPECT_GT(P(deep).size(), 80u);
  EXPECT_TRUE(FileExists(P(deep + "/f.txt")));
}

TEST_F(Files, ErrorsAreDosCodes) {
  int h = -1;
  EXPECT_EQ(FileOpen(P("missing.dbf"), OpenMode::Read, h), 2);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(FileOpen(P("nodir/missing.dbf"), OpenMode::Read, h), 3);
  EXPECT_EQ(FileCreate(P("nodir/new.dbf"), h), 3);
  EXPECT_EQ(FileErase(P("missing.dbf")), 2);
  EXPECT_EQ(FileRename(P("missing.dbf"), P("other.dbf")), 2);
  EXPECT_EQ(FileClose(-1), 6);
  std::size_t got = 0;
  char buf[4];
  EXPECT_EQ(FileRead(-1, buf, 4, got), 6);
  EXPECT_EQ(FileWrite(-1, buf, 4), 6);
  ASSERT_EQ(::mkdir(P("sub").c_str(), 0755), 0);
  EXPECT_EQ(FileOpen(P("sub"), OpenMode::Read, h), 5);
  EXPECT_EQ(FileErase(P("sub")), 5);
  // Writing where the disk is full is a write fault.
  int full = -1;
  if (FileOpen("/dev/full", OpenMode::Write, full) == 0) {
    EXPECT_EQ(FileWrite(full, "abc", 3), 101);
    FileClose(full);
  }
  const int table[][2] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5}, {EROFS, 5},
                          {EBADF, 6},  {ENOSPC, 101}};
  for (const auto& t : table) EXPECT_EQ(DosErrorFromErrno(t[0]), t[1]) << t[0];
  // A read-only file: refused for writing unless the process may write anyway.
  Make("ro.dbf");
  ASSERT_EQ(::chmod(P("ro.dbf").c_str(), 0444), 0);
  EXPECT_TRUE(IsReadOnly(P("RO.DBF")));
  EXPECT_FALSE(IsReadOnly(P("sub/../ro.dbf.none")));
  if (::geteuid() != 0) {
    EXPECT_EQ(FileOpen(P("ro.dbf"), OpenMode::ReadWrite, h), 5);
  }
}

// A handle open for reading only refuses writes as access denied (5); a
// handle that is not open at all is an invalid handle (6).
TEST_F(Files, WritesThroughAReadOnlyHandleAreAccessDenied) {
  Make("ro.dat", "0123456789");
  int ro = -1;
  ASSERT_EQ(FileOpen(P("ro.dat"), OpenMode::Read, ro), 0);
  int closed = -1;
  ASSERT_EQ(FileOpen(P("ro.dat"), OpenMode::Read, closed), 0);
  ASSERT_EQ(FileClose(closed), 0);
  struct Case {
    const char* what;
    int handle;
    int expected;
  };
  for (const Case& c : {Case{"read-only", ro, 5}, Case{"closed", closed, 6}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileWrite(c.handle, "abc", 3), c.expected);
    EXPECT_EQ(FileTruncate(c.handle, 2), c.expected);
  }
  FileClose(ro);
  std::string data;
  EXPECT_EQ(ReadWholeFile(P("ro.dat"), data), 0);
  EXPECT_EQ(data, "0123456789");
}

// The writer's lock: one open holds it, another is refused with 32 until the
// holder's handle is closed; reading and writing through an open without
// the lock is not stopped by it (it is advisory).
TEST_F(Files, OneOpenAtATimeHoldsTheLock) {
  Make("t.dbf", "0123");
  int first = -1, second = -1;
  ASSERT_EQ(FileOpen(P("t.dbf"), OpenMode::ReadWrite, first), 0);
  ASSERT_EQ(FileOpen(P("t.dbf"), OpenMode::ReadWrite, second), 0);
  EXPECT_EQ(FileLockExclusive(first), 0);
  EXPECT_EQ(FileLockExclusive(first), 0);  // held already
  EXPECT_EQ(FileLockExclusive(second), 32);
  char buf[4];
  std::size_t got = 0;
  EXPECT_EQ(FileRead(second, buf, 4, got), 0);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(FileClose(first), 0);
  EXPECT_EQ(FileLockExclusive(second), 0);
  EXPECT_EQ(FileClose(second), 0);
  EXPECT_EQ(FileLockExclusive(-1), 6);
}

TEST_F(Files, ReadWriteSeekSizeTruncateCommit) {
  int h = -1;
  ASSERT_EQ(FileCreate(P("Rec.Dat"), h), 0);
  EXPECT_EQ(FileWrite(h, "0123456789", 10), 0);
  EXPECT_EQ(FileCommit(h), 0);
  std::int64_t size = 0, pos = 0;
  EXPECT_EQ(FileSize(h, size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(FileSeek(h, 4), 0);
  EXPECT_EQ(FileTell(h, pos), 0);
  EXPECT_EQ(pos, 4);
  char buf[16] = {};
  std::size_t got = 0;
  EXPECT_EQ(FileRead(h, buf, 16, got), 0);  // short at the end
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(std::string(buf, got), "456789");
  EXPECT_EQ(FileSeek(h, -1), 131);
  EXPECT_EQ(FileTruncate(h, 3), 0);
  EXPECT_EQ(FileSize(h, size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(FileClose(h), 0);
  // Created as spelled; opened again under another case and replaced by create.
  EXPECT_EQ(ResolvePath(P("rec.dat")), P("Rec.Dat"));
  ASSERT_EQ(FileCreate(P("REC.DAT"), h), 0);
  FileClose(h);
  EXPECT_FALSE(FileExists(P("REC.DAT")) && ResolvePath(P("REC.DAT")) == P("REC.DAT"));
  std::string data = "?";
  EXPECT_EQ(ReadWholeFile(P("Rec.Dat"), data), 0);
  EXPECT_EQ(data, "");
  EXPECT_GT(FreeSpace(P("Rec.Dat")), 0);
  EXPECT_GT(FreeSpace(P("not-yet/x.dbf")), 0);
}

TEST_F(Files, PositionedTransfersLeaveThePositionAlone) {
  int h = -1;
  ASSERT_EQ(FileCreate(P("pos.dat"), h), 0);
  EXPECT_EQ(FileWrite(h, "0123456789", 10), 0);
  EXPECT_EQ(FileSeek(h, 2), 0);
  EXPECT_EQ(FileWriteAt(h, 5, "ab", 2), 0);
  char buf[16] = {};
  std::size_t got = 0;
  EXPECT_EQ(FileReadAt(h, 4, buf, 16, got), 0);  // short at the end
  EXPECT_EQ(std::string(buf, got), "4ab789");
  EXPECT_EQ(FileRead(h, buf, 3, got), 0);  // still at 2
  EXPECT_EQ(std::string(buf, got), "234");
  EXPECT_EQ(FileWriteAt(h, 12, "Z", 1), 0);  // past the end: the gap is zeros
  EXPECT_EQ(FileReadAt(h, 9, buf, 4, got), 0);
  EXPECT_EQ(std::string(buf, got), std::string("9\0\0Z", 4));
  EXPECT_EQ(FileReadAt(h, -1, buf, 1, got), 131);
  EXPECT_EQ(FileWriteAt(h, -1, buf, 1), 131);
  EXPECT_EQ(FileReadAt(-1, 0, buf, 1, got), 6);
  EXPECT_EQ(FileWriteAt(-1, 0, buf, 1), 6);
  EXPECT_EQ(FileReadAhead(-1, 0, buf, 1, got), 6);
  EXPECT_EQ(FileClose(h), 0);
  int full = -1;
  if (FileOpen("/dev/full", OpenMode::Write, full) == 0) {
    EXPECT_EQ(FileWriteAt(full, 0, "x", 1), 101);
    FileClose(full);
  }
}

// Walks forward and back through a file with FileReadAhead while the file
// changes under them through the same handle and through another one; every
// read gives what the file holds at that moment (checked against a copy kept
// here and against the file read afresh).
TEST_F(Files, ReadAheadNeverGivesBytesTheFileDoesNotHold) {
  constexpr std::size_t kRec = 211;
  constexpr int kCount = 1000;  // a little over three blocks
  std::string model;
  for (int i = 0; i < kCount; ++i) {
    std::string r = std::to_string(i);
    r.resize(kRec, static_cast<char>('a' + i % 26));
    model += r;
  }
  Make("walk.dat", model);
  int h = -1, other = -1;
  ASSERT_EQ(FileOpen(P("walk.dat"), OpenMode::ReadWrite, h), 0);
  ASSERT_EQ(FileOpen(P("walk.dat"), OpenMode::ReadWrite, other), 0);
  auto pos = [&](int i) { return static_cast<std::int64_t>(i) * static_cast<std::int64_t>(kRec); };
  auto check = [&](int i, const char* when) {
    char buf[kRec];
    std::size_t got = 0;
    ASSERT_EQ(FileReadAhead(h, pos(i), buf, kRec, got), 0) << when << " record " << i;
    std::string want = model.substr(static_cast<std::size_t>(pos(i)), kRec);
    ASSERT_EQ(std::string(buf, got), want) << when << " record " << i;
  };
  auto change = [&](int i, char c, int how) {
    std::string r(kRec, c);
    std::memcpy(model.data() + pos(i), r.data(), kRec);
    if (how == 0) {
      ASSERT_EQ(FileWriteAt(h, pos(i), r.data(), kRec), 0);
    } else if (how == 1) {
      ASSERT_EQ(FileWriteAt(other, pos(i), r.data(), kRec), 0);
    } else {
      ASSERT_EQ(FileSeek(other, pos(i)), 0);
      ASSERT_EQ(FileWrite(other, r.data(), kRec), 0);
    }
  };
  for (int i = 0; i < kCount; ++i) {
    check(i, "forward");
    if (i % 7 == 0 && i + 3 < kCount) change(i + 3, 'X', i % 3);  // ahead, inside the block
    if (i % 11 == 0 && i + 400 < kCount) change(i + 400, 'Y', i % 3);  // in a later block
    if (i % 13 == 0 && i > 0) change(i - 1, 'Z', i % 3);  // just behind
  }
  for (int i = kCount; i-- > 0;) {
    check(i, "backward");
    if (i % 5 == 0 && i > 2) change(i - 2, 'W', i % 3);
  }
  // A change across the block's edge, half in it.
  check(10, "before the edge");
  check(11, "before the edge");
  std::string both(kRec * 2, 'E');
  ASSERT_EQ(FileWriteAt(other, pos(10) + 65536 - 100, both.data(), both.size()), 0);
  std::memcpy(model.data() + pos(10) + 65536 - 100, both.data(), both.size());
  for (int i = 12; i < 12 + 320; ++i) check(i, "across the edge");
  // Cut short: reads past the new end are short, not the old bytes.
  check(500, "before the cut");
  check(501, "before the cut");
  ASSERT_EQ(FileTruncate(other, pos(503) + 10), 0);
  model.resize(static_cast<std::size_t>(pos(503) + 10));
  check(502, "after the cut");
  char buf[kRec];
  std::size_t got = 0;
  EXPECT_EQ(FileReadAhead(h, pos(503), buf, kRec, got), 0);
  EXPECT_EQ(got, 10u);
  std::string disk;
  ASSERT_EQ(ReadWholeFile(P("walk.dat"), disk), 0);
  EXPECT_EQ(disk, model);
  // A closed handle fails at once, whatever was read ahead for it.
  check(100, "before the close");
  check(101, "before the close");
  EXPECT_EQ(FileClose(h), 0);
  EXPECT_EQ(FileReadAhead(h, pos(102), buf, kRec, got), 6);
  EXPECT_EQ(FileClose(other), 0);
}

// The simulated fault: from the k-th read or write of the file named on, each
// one fails with the code given and leaves the file as it was; other files
// and the other kind of transfer go on.
TEST_F(Files, SimulatedFaultsFailTheNamedFilesTransfersFromTheKthOn) {
  struct Case {
    const char* what;
    const char* name;  // the fault's file name
    FileAccess access;
    int from;
    int code;
    std::vector<int> want;  // the results of the five transfers of the kind
    std::string file;       // what the file holds afterwards
  };
  // The writes: "A" at 0, "B" at the handle's position (0), "C" at 2, the
  // truncation to 8 bytes, "D" at the position (1); after the fault is
  // cleared, "9" at 9.
  const Case cases[] = {
      {"writes from the first", "DATA.DBF", FileAccess::Write, 1, 101, {101, 101, 101, 101, 101}, "0123456789"},
      {"writes from the third", "data.dbf", FileAccess::Write, 3, 101, {0, 0, 101, 101, 101}, "B123456789"},
      {"writes past the last", "Data.Dbf", FileAccess::Write, 6, 101, {0, 0, 0, 0, 0},
       std::string("BDC34567\0" "9", 10)},
      {"reads from the second, any name", "*.DBF", FileAccess::Read, 2, 30, {0, 30, 30, 30, 30}, "0123456789"},
      {"reads of another file", "OTHER.DBF", FileAccess::Read, 1, 30, {0, 0, 0, 0, 0}, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make("Data.dbf", "0123456789");
    Make("side.dat", "abc");
    int h = -1, side = -1;
    ASSERT_EQ(FileOpen(P("Data.dbf"), OpenMode::ReadWrite, h), 0);
    ASSERT_EQ(FileOpen(P("side.dat"), OpenMode::ReadWrite, side), 0);
    SimulateFileFault(c.name, c.access, c.from, c.code);
    std::vector<int> got;
    char buf[4] = {};
    std::size_t n = 0;
    if (c.access == FileAccess::Write) {
      got.push_back(FileWriteAt(h, 0, "A", 1));
      got.push_back(FileWrite(h, "B", 1));
      got.push_back(FileWriteAt(h, 2, "C", 1));
      got.push_back(FileTruncate(h, 8));
      got.push_back(FileWrite(h, "D", 1));
    } else {
      got.push_back(FileReadAt(h, 0, buf, 2, n));
      got.push_back(FileRead(h, buf, 2, n));
      got.push_back(FileReadAhead(h, 0, buf, 2, n));
      got.push_back(FileReadAhead(h, 2, buf, 2, n));
      got.push_back(FileReadAt(h, 4, buf, 2, n));
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(FileFaultCalls(), c.name == std::string("OTHER.DBF") ? 0 : 5);
    // The other file, and the other kind of transfer, are not touched by it.
    EXPECT_EQ(FileWriteAt(side, 0, "x", 1), 0);
    EXPECT_EQ(FileReadAt(side, 0, buf, 1, n), 0);
    EXPECT_EQ(c.access == FileAccess::Write ? FileReadAt(h, 0, buf, 1, n) : FileWriteAt(h, 9, "9", 1), 0);
    ClearFileFault();
    EXPECT_EQ(FileWriteAt(h, 9, "9", 1), 0);
    EXPECT_EQ(FileReadAt(h, 0, buf, 1, n), 0);
    FileClose(h);
    FileClose(side);
    std::string data;
    ASSERT_EQ(ReadWholeFile(P("Data.dbf"), data), 0);
    EXPECT_EQ(data, c.file);  // only the writes before the fault changed it
  }
}

TEST_F(Files, RenameReplacesTheTargetAndEraseRemoves) {
  Make("a.tmp", "new");
  Make("Target.DBF", "old");
  EXPECT_EQ(FileRename(P("A.TMP"), P("TARGET.DBF")), 0);  // replaces the existing file
  std::string data;
  EXPECT_EQ(ReadWholeFile(P("target.dbf"), data), 0);
  EXPECT_EQ(data, "new");
  EXPECT_FALSE(FileExists(P("a.tmp")));
  EXPECT_EQ(FileRename(P("Target.DBF"), P("target.dbf")), 0);  // a change of case only
  EXPECT_EQ(ResolvePath(P("TARGET.DBF")), P("target.dbf"));
  EXPECT_EQ(FileErase(P("TARGET.dbf")), 0);
  EXPECT_FALSE(FileExists(P("target.dbf")));
}

TEST_F(Files, TemporaryFilesAreNewFilesBesideTheTarget) {
  ASSERT_EQ(::mkdir(P("Idx").c_str(), 0755), 0);
  Make("Idx/Assets.IND");
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    std::string name;
    int h = -1;
    ASSERT_EQ(CreateTempBeside(P("idx/assets.ind"), ".$$$", name, h), 0);
    EXPECT_GE(h, 0);
    EXPECT_EQ(name.rfind(P("Idx/"), 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".$$$");
    std::int64_t size = -1;
    EXPECT_EQ(FileSize(h, size), 0);
    EXPECT_EQ(size, 0);
    FileClose(h);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
  std::string name;
  int h = -1;
  EXPECT_EQ(CreateTempBeside(P("nodir/x.ind"), ".$$$", name, h), 3);
}

// A work file is named for its target's whole name; the work files of the
// same target an interrupted run left are erased, nobody else's.
TEST_F(Files, WorkFilesEraseTheLeftoversOfTheirTargetOnly) {
  ASSERT_EQ(::mkdir(P("Idx").c_str(), 0755), 0);
  Make("Idx/Assets.IND");
  const std::vector<std::string> leftovers = {"Assets.IND-0a1b2c.$$$", "Assets.IND-999999.$$$"};
  const std::vector<std::string> others = {
      "Assets-0a1b2c.$$$",      // a temporary file of another kind
      "Assets.DBT-0a1b2c.$$$",  // the memo file's work file
      "Assets.IND-0A1B2C.$$$", "Assets.IND-0a1b2.$$$", "Assets.IND-0a1b2c.$$$.keep", "Other.IND-0a1b2c.$$$",
      "xAssets.IND-0a1b2c.$$$"};
  for (const std::string& n : leftovers) Make("Idx/" + n);
  for (const std::string& n : others) Make("Idx/" + n);
  std::string name;
  int h = -1;
  ASSERT_EQ(CreateWorkFile(P("idx/assets.ind"), name, h), 0);
  FileClose(h);
  EXPECT_EQ(name.rfind(P("Idx/Assets.IND-"), 0), 0u) << name;
  EXPECT_EQ(name.size(), P("Idx/Assets.IND-").size() + 6 + 4) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".$$$");
  for (const std::string& n : leftovers) EXPECT_FALSE(std::filesystem::exists(P("Idx/" + n))) << n;
  for (const std::string& n : others) EXPECT_TRUE(std::filesystem::exists(P("Idx/" + n))) << n;
  EXPECT_TRUE(std::filesystem::exists(name));  // names matched by exact case here
  // The next one erases this one in turn.
  std::string next;
  ASSERT_EQ(CreateWorkFile(P("idx/assets.ind"), next, h), 0);
  FileClose(h);
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_TRUE(std::filesystem::exists(next));
}

TEST(DosWildcards, MatchLikeDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "ASSETS.DBF", true},   {"*.*", "README", true},       {"*.*", ".hidden", true},
      {"*.DBF", "assets.dbf", true}, {"*.DBF", "assets.dbt", false}, {"*.DBF", "ASSETS", false},
      {"A?.DBF", "AB.DBF", true},    {"A?.DBF", "A.DBF", true},     {"A?.DBF", "ABC.DBF", false},
      {"*", "ANYTHING.TXT", true},   {"ASSETS.*", "ASSETS", true},   {"ASSETS.*", "ASSETS.IND", true},
      {"AS*S.DBF", "ASSETS.DBF", true}, {"AS*S.DBF", "ASSET.DBF", false}, {"????????.???", "DATE.LST", true},
      {"EDITOR.HLP", "editor.hlp", true}, {"", "X", false}, {"A*B*C*D*E*F*G*H*", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
      {"?", "", true}, {"??", "ABC", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesDosWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(Files, FindFirstAndNextListMatchingNames) {
  Make("B.DBF", "12345");
  Make("a.dbf");
  Make("c.txt");
  ASSERT_EQ(::mkdir(P("Sub.DBF").c_str(), 0755), 0);
  SearchRec rec;
  std::vector<std::string> found;
  for (int rc = FindFirst(P("*.dbf"), false, rec); rc == 0; rc = FindNext(rec)) found.push_back(rec.name);
  EXPECT_EQ(found, (std::vector<std::string>{"a.dbf", "B.DBF"}));
  EXPECT_EQ(FindNext(rec), 18);
  found.clear();
  for (int rc = FindFirst(P("*.DBF"), true, rec); rc == 0; rc = FindNext(rec))
    found.push_back(rec.name + (rec.directory ? "/" : ""));
  EXPECT_EQ(found, (std::vector<std::string>{"a.dbf", "B.DBF", "Sub.DBF/"}));
  ASSERT_EQ(FindFirst(P("b.*"), false, rec), 0);
  EXPECT_EQ(rec.size, 5);
  EXPECT_EQ(FindFirst(P("*.XYZ"), false, rec), 18);
  EXPECT_EQ(FindFirst(P("nodir/*.*"), false, rec), 3);
}

}  // namespace
}  // namespace platform

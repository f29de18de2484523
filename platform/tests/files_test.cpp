// The file layer: lookup whatever the case, DOS codes, wildcards, temporary files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace platform {
namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/depr-plat-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string P(const std::string& rel) const { return dir_ + "/" + rel; }
  void Make(const std::string& rel, const std::string& data = "x") { std::ofstream(P(rel)) << data; }
  std::string dir_;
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

/*
 * Opens tables through engine::USE and checks how a spec is resolved, which opens are refused, and
 * what the work area holds afterwards. Each test starts with Stock.DBF and a copy in sub, inside a
 * temporary directory that is also the current directory, so short relative specs work. The usual
 * path is to set base::CurrentArea, call USE, then check the error state and the area; a refused
 * open must leave that area empty. The later tests cover Select, the memo and index hooks, and
 * engine shutdown.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/tests/table_test_util.h"
#include "platform/memory.h"

namespace {

using namespace table_test;

class UseTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: MakeSmall appends through the engine, which has to be
    // started.
    EngineTest::SetUp();
    MakeSmall("Stock.DBF", {{false, "a", 1, 1}, {false, "b", 2, 2}});
    std::filesystem::create_directory(Path("sub"));
    std::filesystem::copy_file(Path("Stock.DBF"), Path("sub/stock.dbf"));
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // The process leaves the temporary directory before the fixture, and the directory with it,
    // goes away.
    std::filesystem::current_path(oldCwd);
    EngineTest::TearDown();
  }
  std::filesystem::path oldCwd;
};

TEST_F(UseTest, SpecGivesTheNameAliasAndFullPath) {
  // Specs ignore case and extra blanks, accept a drive letter and backslashes, and need no
  // extension. The alias defaults to the file name, is put in upper case and is cut to 10
  // characters: averyverylongalias gives AVERYVERYL. The cases share one area, so each USE closes
  // the table before it.
  struct Case { const char* spec; const char* alias; std::string path; } cases[] = {
      {" stock  alias   st ", "ST", Path("Stock.DBF")},
      {"stock", "STOCK", Path("Stock.DBF")},
      {"STOCK.dbf", "STOCK", Path("Stock.DBF")},
      {"c:sub\\stock.dbf", "STOCK", Path("sub/stock.dbf")},
      {"sub/STOCK alias averyverylongalias", "AVERYVERYL", Path("sub/stock.dbf")},
  };
  for (const Case& c : cases) {
    engine::USE(c.spec, nullptr, 0);
    ASSERT_EQ(base::ErrorCode, 0) << c.spec << ": " << base::ErrorMsg;
    EXPECT_EQ(engine::CurrentAlias(), c.alias) << c.spec;
    EXPECT_EQ(engine::CurrentDbfName(), c.path) << c.spec;
    EXPECT_EQ(engine::RecNo(), 1);
    EXPECT_EQ(Name(), "a         ");
  }
}

TEST_F(UseTest, ATableOpenInAnotherAreaIsRefused) {
  engine::USE("stock", nullptr, 0);
  base::CurrentArea = 2;
  engine::USE("STOCK.DBF alias other", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 214);
  EXPECT_EQ(base::ErrorMsg, "File: " + Path("Stock.DBF") + " is already in use. [USE]");
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  EXPECT_NE(engine::Areas[1], nullptr);
  // A link has a different path but leads to the same file, so comparing path text alone would not
  // catch it.
  std::filesystem::create_symlink(Path("Stock.DBF"), Path("link.dbf"));
  engine::USE("link", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 214);
  base::CurrentArea = 1;
  engine::USE("stock", nullptr, 0);  // the same area: closed first, opened again
  EXPECT_EQ(base::ErrorCode, 0);
  engine::USE("", nullptr, 0);
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
}

// Runs body in another process (a second program on the same tables) and
// gives its exit status.
int InAnotherProgram(const std::function<int()>& body) {
  // Buffered output is flushed before the fork; otherwise the child would inherit a copy and could
  // print it a second time.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The areas this process inherited are the first program's: let go of
    // them without writing anything.
    engine::CloseDatabases();
    // _Exit keeps the child from returning into the test runner and from running exit handlers and
    // static destructors that belong to the parent.
    std::_Exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives 100 plus its number, for instance 111 for signal 11, which
  // stays clear of the small codes the bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A table open for writing in one program: a second program that would
// write it is refused (sharing violation, 32) and may not replace it, while a
// program that only reads it opens it; once the first closes it, the second
// may write.
TEST_F(UseTest, ASecondWriterIsRefusedAndReadersAreNot) {
  const std::string path = Path("Stock.DBF");
  const std::string before = ReadBytes(path);
  engine::USE("stock", nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // Failed expectations in the child would not reach the parent's test results, so each check
  // returns its own number and the parent compares the exit status with 0.
  int status = InAnotherProgram([&path, &before] {
    engine::USE("stock", nullptr, 0);
    if (base::ErrorCode != 32) return 1;
    if (base::ErrorMsg != "Failure to open " + path + ": another program is writing to it. [OpenDbf]") return 2;
    if (engine::CurrentWorkArea() != nullptr) return 3;
    std::vector<engine::FieldDescriptor> fields = Fields({{"OTHER", 'C', 4, 0}});
    engine::WorkArea scratch;
    engine::CreateDbf(scratch, path, 1, fields);
    if (base::ErrorCode != 32 || ReadBytes(path) != before) return 4;
    // This changes the mode in the child's memory only; the parent still has the table open for
    // writing.
    engine::FileOpenMode = platform::OpenMode::Read;
    engine::USE("stock", nullptr, 0);
    if (base::ErrorCode != 0 || engine::RecCount() != 2) return 5;
    engine::GO(2);
    if (base::ErrorCode != 0) return 6;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // Closing here ends the parent's hold on the table, which the second child needs in order to
  // write.
  engine::USE("", nullptr, 0);
  status = InAnotherProgram([] {
    engine::USE("stock", nullptr, 0);
    if (base::ErrorCode != 0) return 1;
    engine::Append();
    return base::ErrorCode == 0 ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  engine::USE("stock", nullptr, 0);
  // The two original records plus the child's one. The child ended through _Exit without closing
  // the table, and its record is counted all the same.
  EXPECT_EQ(engine::RecCount(), 3);
}

TEST_F(UseTest, BufferAndSizeAreChecked) {
  // The image takes 22 bytes: a deletion flag, 11 for NAME with its length byte, 6 for the real
  // and 4 for the integer. A size of 21 is therefore one short.
  std::uint8_t buf[kSmallImage + 1];
  engine::USE("stock", buf, kSmallImage - 1);
  EXPECT_EQ(base::ErrorCode, 216);
  EXPECT_EQ(base::ErrorMsg, "Database record/buffer size mismatch: " + Path("Stock.DBF") +
                                " [USE]\n\rRecord Size=22, Buffer Size=21");
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  // Null and 0 together ask for an image owned by the engine. Giving just one of buffer and size
  // is refused, as this call and the next show.
  engine::USE("stock", nullptr, 5);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Buffer is NIL or size is zero, attempting to open STOCK  [USE]");
  engine::USE("stock", buf, 0);
  EXPECT_EQ(base::ErrorCode, 220);
  engine::USE("stock", buf, kSmallImage);
  ASSERT_EQ(base::ErrorCode, 0);
  // The engine works directly in the caller's memory, so record 1's name can be read at buf + 1,
  // just after the deletion flag.
  EXPECT_EQ(engine::CurrentWorkArea()->UserBuf, buf);
  EXPECT_FALSE(engine::CurrentWorkArea()->OwnsBuf);
  EXPECT_EQ(GetText(buf + 1), "a         ");
}

TEST_F(UseTest, AnAliasInUseIsRefusedAndTheAreaLeftEmpty) {
  engine::USE("stock alias st", nullptr, 0);
  base::CurrentArea = 2;
  // This is a different file, so the check for open tables lets it through and the alias alone
  // causes the refusal.
  engine::USE("sub/stock alias st", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Alias name \"ST\" already in use. [USE]");
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
}

TEST_F(UseTest, VirtualFilesAndMissingTablesFail) {
  engine::USE("stock virtual file", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 1101);
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  engine::USE("nothere", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 2);
  EXPECT_EQ(base::ErrorMsg, "Failure to open " + Path("nothere.DBF") + " [OpenDbf]");
}

TEST_F(UseTest, ShortMemoryIsRefusedWithTheAreaLeftEmpty) {
  // Less than the 22 bytes of the record image, so the open fails and the message names the table.
  platform::SetMaxAvail(20);
  engine::USE("stock", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Not enough memory to open " + Path("Stock.DBF"));
  // 100 bytes would hold the image, yet the open still fails; this time the message gives the call
  // with its arguments instead of the file.
  platform::SetMaxAvail(100);
  engine::USE("sub/stock", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "[USE(SUB/STOCK,<@Buffer>,<size>)]");
  EXPECT_EQ(engine::CurrentWorkArea(), nullptr);
  // The limit is global to the process, so it is raised again here. The open that follows shows
  // that the failed ones left the area usable.
  platform::SetMaxAvail(std::size_t{1} << 30);
  engine::USE("stock", nullptr, 0);
  EXPECT_EQ(base::ErrorCode, 0);
}

TEST_F(UseTest, LongMixedCasePathsAreFoundAndNeverCut) {
  const std::string deep = "A_Directory_Name_Far_Longer_Than_DOS_Ever_Allowed/And_Another_Of_Forty_Characters_Or_More";
  std::filesystem::create_directories(Path(deep));
  std::filesystem::copy_file(Path("Stock.DBF"), Path(deep + "/Stock.Dbf"));
  std::string lower = deep;
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  engine::USE(lower + "/STOCK alias deep", nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::CurrentDbfName(), Path(deep + "/Stock.Dbf"));
  EXPECT_EQ(engine::RecCount(), 2);
  // The target keeps the case it was given and gains .DBF, so opening it as copy must find
  // Copy.DBF.
  engine::CopyTo(deep + "/Copy", nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  base::CurrentArea = 2;
  engine::USE(deep + "/copy", nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  EXPECT_EQ(engine::CurrentDbfName(), Path(deep + "/Copy.DBF"));
  EXPECT_EQ(engine::RecCount(), 2);
  engine::USE(deep + "/nothere", nullptr, 0);
  EXPECT_EQ(base::ErrorMsg, "Failure to open " + Path(deep + "/nothere.DBF") + " [OpenDbf]");
}

TEST_F(UseTest, AnEmptyTableOpensAtTheEndWithAClearedImage) {
  MakeSmall("none.dbf", {});
  Open("none.dbf");
  // With no records, the record number is 0 and both ends are reported at once.
  EXPECT_EQ(engine::RecNo(), 0);
  EXPECT_TRUE(engine::dEOF());
  EXPECT_TRUE(engine::dBOF());
  EXPECT_EQ(Name(), std::string(10, ' '));
}

TEST_F(UseTest, SelectPicksTheFirstFreeAreaAndRefusesOthers) {
  engine::Select(1);
  engine::USE("stock", nullptr, 0);
  engine::Select(2);
  engine::USE("sub/stock alias two", nullptr, 0);
  engine::Select(0);
  EXPECT_EQ(base::CurrentArea, 3);
  // Select refuses 34 and keeps the current area, although tests that set base::CurrentArea
  // directly use higher ones.
  engine::Select(34);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Invalid workarea selected = [Select(34)]");
  EXPECT_EQ(base::CurrentArea, 3);
  engine::Select(255);  // at most the first two digits of the number
  EXPECT_EQ(base::ErrorMsg, "Invalid workarea selected = [Select(25)]");
  // Areas 3 to 33 borrow area 1's pointer just to look occupied. They must be cleared before
  // CloseDatabases, or the same table would be closed through every one of them.
  for (std::size_t i = 3; i <= 33; ++i) engine::Areas[i] = engine::Areas[1];  // all in use
  engine::Select(0);
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "No free workarea available [Select(0)]");
  EXPECT_EQ(base::CurrentArea, 3);
  for (std::size_t i = 3; i <= 33; ++i) engine::Areas[i] = nullptr;
  engine::CloseDatabases();
  EXPECT_EQ(base::CurrentArea, 1);
  for (std::size_t i = 1; i <= 33; ++i) EXPECT_EQ(engine::Areas[i], nullptr);
}

TEST_F(UseTest, CheckDbInUseNamesTheRoutineAndArea) {
  engine::Select(5);
  EXPECT_TRUE(engine::CheckDbInUse("GoTop"));
  EXPECT_EQ(base::ErrorCode, 215);
  EXPECT_EQ(base::ErrorMsg, "No database in use [GoTop]  WorkArea = 5");
  engine::USE("stock", nullptr, 0);
  // Zeroed so that the next check can show that a call with a table open sets no error.
  base::ErrorCode = 0;
  EXPECT_FALSE(engine::CheckDbInUse("GoTop"));
  EXPECT_EQ(base::ErrorCode, 0);
}

// These stand at namespace scope because the hook lambdas capture nothing and could not reach
// local variables.
std::string memoOpened;
int memoClosed = 0, indexesClosed = 0;

TEST_F(UseTest, MemoAndIndexSlotsAreCalledAtOpenAndClose) {
  ASSERT_TRUE(Create(Path("notes.dbf"), Fields({{"NAME", 'C', 5, 0}, {"NOTE", 'M', 10, 0}})));
  engine::MemoHooks.OpenMemoFile = [](const std::string& t) { memoOpened = t; };
  engine::MemoHooks.CloseMemoFile = [] { ++memoClosed; };
  base::IndexUnitPresent = true;
  base::IndexHooks.IndexActive = [] { return true; };
  base::IndexHooks.CloseIndexesHook = [] { ++indexesClosed; };
  engine::USE("NOTES", nullptr, 0);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  // The memo hook receives the table's full path without its extension.
  EXPECT_EQ(memoOpened, Path("notes"));
  engine::USE("", nullptr, 0);
  EXPECT_EQ(memoClosed, 1);
  EXPECT_EQ(indexesClosed, 1);
  engine::USE("stock", nullptr, 0);  // no memo file: the memo slots are not called
  engine::USE("", nullptr, 0);
  EXPECT_EQ(memoClosed, 1);
}

TEST_F(UseTest, TheExitProcedureClosesEveryAreaWithItsHeader) {
  engine::USE("stock", nullptr, 0);
  engine::Append();
  // Set directly, since Select does not go this high. The alias is needed because the default,
  // STOCK, is already taken by area 1.
  base::CurrentArea = 35;
  engine::USE("sub/stock alias copy", nullptr, 0);
  engine::TableEngineExit();
  for (std::size_t i = 1; i <= 35; ++i) EXPECT_EQ(engine::Areas[i], nullptr);
  EXPECT_EQ(base::CurrentArea, 1);
  // The record count in a .dbf header starts at byte 4, low byte first: 2 records and the appended
  // one make 3.
  EXPECT_EQ(ReadBytes(Path("Stock.DBF"))[4], 3);
  // The engine is started again because TearDown still calls into it to close the areas.
  engine::TableEngineInit();
}

}  // namespace

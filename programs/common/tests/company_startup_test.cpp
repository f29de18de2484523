// The shared start-up: the company number of the command line, the index
// keys, and the start-up of each program on a sample company, run in a child
// process each (it ends the program on every refusal): which tables stand in
// which work areas with their indexes, the relation, the boxes and the
// indexing lines, and which ends leave the company's files untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/national.h"
#include "engine/index_orders.h"
#include "engine/navigation.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "programs/common/asset_depreciation.h"
#include "programs/common/company_startup.h"
#include "tests/support/temp_dir.h"
#include "tests/support/file_bytes.h"

namespace {

TEST(CompanyNumber, OnlyAWholeNumberFromOneCounts) {
  struct Case {
    const char* arg;
    int number;
  } cases[] = {
      {"1", 1},   {"2", 2},     {"  2", 2},     {"0007", 7},    {"65535", 65535},
      {"2x", 0},  {"x2", 0},    {"2 ", 0},      {"", 0},        {"   ", 0},
      {"-1", 0},  {"+1", 0},    {"1.0", 0},     {"65536", 0},   {"99999999999", 0},
      {"0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(programs::CompanyNumberOf(c.arg), c.number) << '"' << c.arg << '"';
}

TEST(IndexKeys, AccountUpperCasedNumberAsStored) {
  struct Case {
    const char* account;
    const char* number;
    const char* assetKey;
  } cases[] = {
      {"a1", "   12 ", "A1   12 "},
      {"A1", "   12 ", "A1   12 "},
      {"A1", "    12", "A1    12"},  // shifted one place: another key
      {" 7", "10011", " 710011 "},   // a short number is padded to its width
      {"", "", "        "},
  };
  base::CountryCode = 0;
  for (const Case& c : cases) {
    programs::Asset.AssetAccount = c.account;
    programs::Asset.AssetNumber = c.number;
    EXPECT_EQ(programs::AssetKey(), c.assetKey) << c.account << "/" << c.number;
    EXPECT_EQ(programs::AssetKey().size(), 8u);
    EXPECT_EQ(programs::AccountKeyOf(programs::Asset), std::string(c.assetKey).substr(0, 2));
    programs::Master.AssetAccount = c.account;
    EXPECT_EQ(programs::MasterKey(), std::string(c.assetKey).substr(0, 2));
  }
}

namespace fs = std::filesystem;
using programs::ProgramKind;

std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out[e.path().filename().string()] = s.str();
  }
  return out;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string cmd = std::string(DEPR_BINARY_DIR) + "/tools/make_company " + dir_.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // A test that starts over calls TearDown and SetUp: a new company.
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove(Dump());
  }
  // The company's directory, and the screen dump beside it.
  fs::path Dump() const { return tmp_.Path("startup.screen"); }

  // Runs the start-up of kind with the argument (nullptr: none) in a child,
  // with the keys given; after a start-up that gets through, check runs and
  // its result becomes the exit code (42 when it holds).
  void Start(ProgramKind kind, const char* arg, const char* keys, bool (*check)()) {
    fs::current_path(dir_);
    setenv("DEPR_HEADLESS", "1", 1);
    setenv("DEPR_SCREEN_DUMP", Dump().c_str(), 1);
    setenv("DEPR_KEYS", keys, 1);
    std::string prog = "program";
    char* argv[] = {prog.data(), const_cast<char*>(arg), nullptr};
    programs::InitModules(kind);
    platform::StartPresenter(platform::PresenterKind::Headless);
    programs::SetupProgram(arg ? 2 : 1, argv);
    // The report opens its tables after asking which one to print.
    if (kind == ProgramKind::Report) programs::OpenFiles();
    base::EndProgram(check && check() ? 42 : 1);
  }
  testsupport::TempDir tmp_{"startup_"};
  fs::path dir_ = tmp_.Path("company");
};

// Whether a condition of a check holds; when it does not, the child says
// which one on its standard error, which the death test shows beside the
// exit code it did not expect.
bool Holds(bool condition, const std::string& what) {
  if (!condition) std::fprintf(stderr, "start-up check failed: %s\n", what.c_str());
  return condition;
}

// Area n holds the table named (upper-cased file name) with an open index.
bool AreaHolds(int n, const char* file, bool indexed) {
  const std::string area = "area " + std::to_string(n);
  engine::WorkArea* a = engine::Areas[static_cast<std::size_t>(n)];
  if (!Holds(a != nullptr, area + " holds a table")) return false;
  const std::string name = fs::path(a->Path).filename().string();
  if (!Holds(name == file, area + " holds " + file + ", not " + name)) return false;
  engine::Select(static_cast<std::uint8_t>(n));
  return Holds((engine::CurrentOrder() != 0) == indexed,
               area + (indexed ? " has its index open" : " has no index open"));
}

bool CalcAreas() {
  if (!AreaHolds(1, "ASSETS.DBF", true) || !AreaHolds(2, "MASTER.DBF", true)) return false;
  if (!Holds(engine::Areas[4] == nullptr, "area 4 is empty") ||
      !Holds(programs::CompanyNo == 1, "the company number is 1") ||
      !Holds(programs::AssetBase == "ASSETS", "the asset table's base name is ASSETS"))
    return false;
  // The relation: each move of the asset area finds the asset's account and
  // hands its values to the calculation; the asset area stays current.
  engine::Select(1);
  engine::GoTop();
  for (int i = 0; i < 30 && !engine::dEOF(); ++i, engine::SKIP(1)) {
    const std::string record = " at asset record " + std::to_string(i + 1);
    if (!Holds(programs::Master.AssetAccount.view() == programs::Asset.AssetAccount.view(),
               "the master follows the asset's account" + record) ||
        !Holds(programs::DeprAccount.PeriodsPerYear == programs::Master.PeriodsPerYear,
               "the calculation has the account's periods per year" + record) ||
        !Holds(base::CurrentArea == 1, "the asset area stays current" + record))
      return false;
  }
  return Holds(programs::Colors[1] == 7, "colour 1 is 7") && Holds(programs::Colors[2] == 1, "colour 2 is 1");
}

bool PostingAreas() {
  return AreaHolds(1, "ASSETS.DBF", true) && AreaHolds(2, "MASTER.DBF", true) &&
         AreaHolds(4, "CONFIG.DBF", false);
}

bool ReportOnHistoryAreas() { return AreaHolds(1, "HISTORY.DBF", true) && AreaHolds(2, "MASTER.DBF", true); }

bool RetireAreas() {
  return Holds(base::CurrentArea == 1, "area 1 is current") && AreaHolds(1, "ASSETS.DBF", true) &&
         AreaHolds(2, "HISTORY.DBF", true);
}

TEST_F(StartUp, EachProgramOpensItsTablesInItsAreas) {
  struct Case {
    const char* name;
    ProgramKind kind;
    bool history;
    bool (*check)();
    const char* indexingLine;  // shown while a missing index is built
  } cases[] = {
      {"calculation", ProgramKind::Calc, false, CalcAreas, "Indexing Fixed Assets File!  Please wait..."},
      {"posting", ProgramKind::Posting, false, PostingAreas, "Indexing Fixed Assets..."},
      {"report on the history", ProgramKind::Report, true, ReportOnHistoryAreas, "Indexing File..."},
      {"retirement", ProgramKind::Retire, false, RetireAreas, "Indexing File..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".IND") fs::remove(e.path());
    EXPECT_EXIT(
        {
          programs::ReportOnHistory = c.history;
          Start(c.kind, "1", "", c.check);
        },
        ::testing::ExitedWithCode(42), "");
    EXPECT_NE(testsupport::ReadBytes(Dump()).find(c.indexingLine), std::string::npos) << testsupport::ReadBytes(Dump());
  }
}

TEST_F(StartUp, AnIndexUnderAnotherLetterCaseIsFoundNotRebuilt) {
  EXPECT_EXIT(Start(ProgramKind::Calc, "1", "", CalcAreas), ::testing::ExitedWithCode(42), "");
  fs::rename(dir_ / "MASTER.IND", dir_ / "master.ind");
  fs::rename(dir_ / "ASSETS.IND", dir_ / "Assets.Ind");
  const auto before = Files(dir_);
  EXPECT_EXIT(Start(ProgramKind::Calc, "1", "", CalcAreas), ::testing::ExitedWithCode(42), "");
  EXPECT_EQ(Files(dir_), before);
  EXPECT_EQ(testsupport::ReadBytes(Dump()).find("Indexing"), std::string::npos) << testsupport::ReadBytes(Dump());
}

TEST_F(StartUp, RefusedStartsShowTheirBoxAndTouchNothing) {
  struct Case {
    ProgramKind kind;
    const char* arg;
    const char* remove;  // a file taken away first, or nullptr
    const char* box;
  } cases[] = {
      {ProgramKind::Calc, nullptr, nullptr, "Please run program from the menu.....Press Esc"},
      {ProgramKind::Calc, "3", nullptr, "Please run program from the menu.....Press Esc"},
      {ProgramKind::Calc, "0", nullptr, "Please run program from the menu.....Press Esc"},
      {ProgramKind::Report, "1x", nullptr, "Please run program from the menu.....Press Esc"},
      {ProgramKind::Retire, "9", nullptr, "Please run program from the menu.....Press Esc"},
      {ProgramKind::Posting, "1", "CONFIG.DBF", "CONFIG File Not Found...Press ESC"},
      {ProgramKind::Calc, "1", "MASTER.DBF", "Fixed Assets Master Not Found...Press ESC"},
      {ProgramKind::Report, "1", "ASSETS.DBF", "Assets File Not Found...Press ESC"},
      {ProgramKind::Retire, "1", "HISTORY.DBF", "Fixed Assets History Not Found...Press ESC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    EXPECT_EXIT(Start(ProgramKind::Retire, "1", "", [] { return true; }), ::testing::ExitedWithCode(42), "");
    EXPECT_EXIT(Start(ProgramKind::Calc, "1", "", [] { return true; }), ::testing::ExitedWithCode(42), "");
    if (c.remove) fs::remove(dir_ / c.remove);
    const auto before = Files(dir_);
    // Without a key the box waits (the script runs out: 3); Esc ends with 0.
    EXPECT_EXIT(Start(c.kind, c.arg, "", nullptr), ::testing::ExitedWithCode(3), "");
    EXPECT_NE(testsupport::ReadBytes(Dump()).find(c.box), std::string::npos) << testsupport::ReadBytes(Dump());
    EXPECT_EXIT(Start(c.kind, c.arg, "\\e", nullptr), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Files(dir_), before);
    TearDown();
    SetUp();
  }
}

TEST_F(StartUp, DamagedTablesStopBeforeAnythingChanges) {
  // Errors shown (calculation): the error display with the engine's code.
  // Errors not shown (report): the corrupt-file box for 222, and the error
  // display for any other code.
  struct Case {
    ProgramKind kind;
    const char* file;
    const char* bytes;  // the file's new bytes; nullptr: patch one byte
    long offset;        // of the byte patched
    char value;
    int status;         // without a key
    const char* text;
  } cases[] = {
      {ProgramKind::Calc, "ASSETS.IND", "not an index", 0, 0, 222, "Program halted."},
      {ProgramKind::Report, "ASSETS.DBF", "\x03 too short", 0, 0, 210, "Not a dBASE data file"},
      // The purchase date's width 9: a damaged table (222).
      {ProgramKind::Report, "ASSETS.DBF", nullptr, 32 + 8 * 32 + 16, 9, 3,
       "Assets file is corrupt.  Please restore from backup...Press Esc"},
      {ProgramKind::Report, "MASTER.IND", "not an index", 0, 0, 3,
       "Master index is corrupt.  Please delete and rerun program...Press Esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(Start(ProgramKind::Calc, "1", "", [] { return true; }), ::testing::ExitedWithCode(42), "");
    if (c.bytes) {
      std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
    } else {
      std::fstream f(dir_ / c.file, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(c.offset);
      f.put(c.value);
    }
    const auto before = Files(dir_);
    EXPECT_EXIT(Start(c.kind, "1", "", nullptr), ::testing::ExitedWithCode(c.status), "");
    EXPECT_NE(testsupport::ReadBytes(Dump()).find(c.text), std::string::npos) << testsupport::ReadBytes(Dump());
    EXPECT_EQ(Files(dir_), before);
    TearDown();
    SetUp();
  }
}

}  // namespace

// CONFIG.DBF is only read: a program started while another one writes the
// table (here: holds its writer's lock) still gets through its start-up.
TEST_F(StartUp, ConfigWrittenByAnotherProgramDoesNotStopTheStart) {
  int handle = -1;
  ASSERT_EQ(platform::FileOpen((dir_ / "CONFIG.DBF").string(), platform::OpenMode::ReadWrite, handle), 0);
  ASSERT_EQ(platform::FileLockExclusive(handle), 0);
  EXPECT_EXIT(Start(ProgramKind::Posting, "1", "", PostingAreas), ::testing::ExitedWithCode(42), "");
  EXPECT_EXIT(Start(ProgramKind::Calc, "1", "", CalcAreas), ::testing::ExitedWithCode(42), "");
  platform::FileClose(handle);
}

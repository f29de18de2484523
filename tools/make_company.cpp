// make_company: writes a sample company into a directory.
//
//   make_company <dir> [--assets N] [--history N]
//
// CONFIG.DBF with two companies; for each, an account master with an account
// of every depreciation method and every periods-per-year value, an asset
// table (notes empty; the memo file beside it) and a history table; and
// SELECTION.SQZ, the depreciation report's selection screen.
// Company 1 gets N assets (36 unless given), company 2 a handful. The history
// tables are empty unless --history N gives company 1 N retired assets (every
// method, some in their final period, some with notes, the 5th with a note of
// 60 lines, one price too wide for the screen, one deleted record).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/national.h"
#include "engine/dbf_file.h"
#include "engine/memo_copy.h"
#include "engine/memo_init.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/files.h"
#include "programs/common/records.h"
#include "programs/common/table_layouts.h"
#include "tools/selection_screen.h"

namespace {

// Status 1 marks a failed write, against 2 for wrong arguments. The tables are closed here because
// std::exit skips the callers' remaining code.
[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "make_company: " << what << ": " << base::ErrorCode << " " << base::ErrorMsg << "\n";
  engine::CloseDatabases();
  std::exit(1);
}

void CreateTable(const std::string& path, std::span<const programs::TableField> fields) {
  programs::CreateLayoutTable(path, fields);
  if (base::ErrorCode != 0) Fail("creating " + path);
}

// A template, so that sizeof gives the size of the actual record type. The image has to outlive
// the open table, since AppendOrFail passes no record and the engine takes the values from it.
template <typename Record>
void OpenWith(const std::string& path, Record& image) {
  engine::USE(path, &image, sizeof image);
  if (base::ErrorCode != 0) Fail("opening " + path);
}

void AppendOrFail(const std::string& what) {
  engine::Append();
  if (base::ErrorCode != 0) Fail("appending to " + what);
}

// Pads on the left and never cuts: 7 in width 2 becomes " 7", while a longer text comes back
// unchanged.
std::string RightJustified(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Month first with a two-digit year, to match the date settings made in main: 3, 9, 2024 gives
// 03/09/24.
std::string Mdy(int month, int day, int year) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month, day, year % 100);
  return buf;
}

struct Account {
  int method;
  int periods;
};

// Every method with every periods-per-year value.
std::vector<Account> Accounts() {
  // The order matters: periods change fastest, giving 20 accounts, and an entry's position plus
  // one is its account number. WriteMaster, WriteAssets and WriteHistory each call this and rely
  // on the same order. Position 7, for example, is method 1 with 12 periods, which is account 8.
  std::vector<Account> out;
  for (int method = 0; method <= 4; ++method)
    for (int periods : {1, 2, 4, 12}) out.push_back({method, periods});
  return out;
}

// Indexed by the method number, so the order must follow methods 0 to 4.
const char* const kMethodNames[] = {"No depreciation", "Straight line", "Units of production",
                                    "Sum of the years' digits", "Double declining balance"};

// Writes one master record for each entry of Accounts, numbered from 1.
void WriteMaster(const std::string& path) {
  CreateTable(path, programs::kMasterFields);
  programs::MasterRecord m;
  OpenWith(path, m);
  int n = 0;
  for (const Account& a : Accounts()) {
    ++n;
    m = programs::MasterRecord();
    m.AssetAccount = RightJustified(std::to_string(n), 2);
    m.Description = std::string(kMethodNames[a.method]) + " " + std::to_string(a.periods) + "/yr";
    m.Method = std::string(1, static_cast<char>('0' + a.method));
    m.PeriodsPerYear = a.periods;
    // Lives run from 3 to 10 years. WriteAssets repeats this formula to work out the periods left,
    // so the two must change together.
    m.LifeYears = 3 + n % 8;
    // The convention alternates and the flag below is Y on every third account, so the settings
    // mix across methods.
    m.Convention = n % 2;
    m.AcqPeriodFlag = n % 3 == 0 ? "Y" : "N";
    AppendOrFail(path);
  }
  engine::USE("", nullptr, 0);
}

// The values depend on the row index alone, so the same count gives the same table on every run.
void WriteAssets(const std::string& path, int count) {
  CreateTable(path, programs::kAssetFields);
  // Asking for no rows still leaves an empty table, which the CONFIG.DBF record names.
  if (count == 0) return;
  programs::AssetRecord r;
  OpenWith(path, r);
  const std::vector<Account> accounts = Accounts();
  static const char* const kThings[] = {"Delivery van", "Lathe", "Office desk", "Forklift", "Server rack",
                                        "Copier", "Drill press", "Warehouse shelving", "Laptop", "Boiler"};
  static const char* const kPlaces[] = {"Main office", "Plant 1", "Plant 2", "Warehouse", "Branch"};
  for (int i = 0; i < count; ++i) {
    // Starts again after 20 accounts: the default 36 assets use accounts 1 to 16 twice and 17 to
    // 20 once.
    int acct = i % static_cast<int>(accounts.size());
    const Account& a = accounts[static_cast<std::size_t>(acct)];
    // The account's life as WriteMaster stored it, where n is acct + 1. Account 8 has 3 + 8 % 8 =
    // 3 years, and with 12 periods a year PeriodsLeft becomes 36.
    int life = 3 + (acct + 1) % 8;
    // Spreads the prices and gives them varied cents: row 7 has 500 + 5433 + 0.07 = 5933.07.
    double price = 500.0 + (i * 7919 % 50000) + (i % 100) / 100.0;
    r = programs::AssetRecord();
    r.AssetAccount = RightJustified(std::to_string(acct + 1), 2);
    // Five places for the number and a sixth for the added digit, set on every fourth row: row 0
    // gives " 10011" and row 1 gives " 1002 ".
    r.AssetNumber = RightJustified(std::to_string(1001 + i), 5).substr(0, 5) + (i % 4 == 0 ? "1" : " ");
    r.Description = std::string(kThings[i % 10]) + " #" + std::to_string(i + 1);
    r.SerialNumber = "SN-" + std::to_string(100000 + i * 37);
    r.Location = kPlaces[i % 5];
    r.OtherInfo = "";
    // Units are filled in for method 2, units of production, and stay zero for the others.
    r.TotUnitsYield = a.method == 2 ? 10000 * (1 + i % 5) : 0;
    r.YieldUnitsPer = a.method == 2 ? 100 * (1 + i % 7) : 0;
    // Days stop at 28, so the date exists in any month.
    r.PurchaseDate = Mdy(1 + i % 12, 1 + i % 28, 2019 + i % 7);
    r.PurchasePrice = price;
    // A tenth of the price cut to whole units, so 5933.07 gives 593; assets that are not
    // depreciated get none.
    r.ResidualValue = a.method == 0 ? 0.0 : static_cast<double>(static_cast<long>(price / 10));
    // The asset has not been depreciated yet: book value equals price, the last date is blank, the
    // totals are zero and its whole life is left.
    r.BookValue = price;
    r.LastDepreciationDate = programs::kBlankDate;
    r.YTDDepreciation = 0.0;
    r.LastYrsDepreciation = 0.0;
    r.Notes = 0;
    r.PeriodsLeft = life * a.periods;
    r.CurrentDate = programs::kBlankDate;
    r.CurrentDepr = 0.0;
    r.UnitRate = 0.0;
    AppendOrFail(path);
  }
  engine::USE("", nullptr, 0);
}

// Retired assets: book values at or below zero, or part-depreciated ones of
// every method; notes on every third; a 60-line note on the 5th; the 7th
// has a price too wide for 13 places; the 10th is deleted.
void WriteHistory(const std::string& path, int count) {
  CreateTable(path, programs::kAssetFields);
  if (count == 0) return;
  programs::AssetRecord r;
  OpenWith(path, r);
  const std::vector<Account> accounts = Accounts();
  for (int i = 0; i < count; ++i) {
    // 7 and 20 share no factor, so any 20 rows in a row reach each account once, out of order:
    // positions 0, 7, 14, 1, 8 and so on.
    const int acct = (i * 7) % static_cast<int>(accounts.size());
    const Account& a = accounts[static_cast<std::size_t>(acct)];

    double price = 1000.0 + (i * 4391 % 90000) + (i % 100) / 100.0;
    if (i == 6) price = 987654321.09;
    r = programs::AssetRecord();
    r.AssetAccount = RightJustified(std::to_string(acct + 1), 2);
    // Numbers of one to five characters, left-aligned as typed, with or
    // without the added digit.
    const std::string number = std::to_string(7 + i * 13);
    // The padding comes before the cut, so short numbers still put the added digit in sixth place:
    // row 3 has number 46 and gives "46   2".
    r.AssetNumber = (number + "     ").substr(0, 5) + (i % 3 == 0 ? "2" : " ");
    r.Description = "Retired item #" + std::to_string(i + 1);
    r.SerialNumber = "HS-" + std::to_string(5000 + i);
    r.Location = i % 2 ? "Plant 1" : "Scrap yard";
    r.OtherInfo = i % 4 == 0 ? "Sold for parts" : "";
    r.TotUnitsYield = a.method == 2 ? 20000 + 1000 * (i % 9) : 0;
    r.YieldUnitsPer = a.method == 2 ? 250 * (1 + i % 4) : 0;
    r.PurchaseDate = Mdy(1 + i % 12, 1 + i % 28, 2001 + i % 20);
    r.PurchasePrice = price;
    r.ResidualValue = a.method == 0 ? 0.0 : static_cast<double>(static_cast<long>(price / 20));
    // Every 8th was never depreciated (book value = price), every 5th ended
    // below zero, the others at zero or part-way for units of production.
    double book = 0.0;
    // The first match wins, so row 27, which fits both the first and the second test, keeps its
    // full price. Row 4 uses method 2 with price 18564.04 and gets 6188 + 0.5 = 6188.5.
    if (i % 8 == 3) book = price;
    else if (i % 5 == 2) book = -12.34;
    else if (a.method == 2) book = static_cast<double>(static_cast<long>(price / 3)) + 0.5;
    r.BookValue = book;
    // Uses the same test as the full book value above, so a row that was never depreciated has no
    // last date either.
    r.LastDepreciationDate = i % 8 == 3 ? programs::kBlankDate : Mdy(1 + (i + 5) % 12, 28, 2020 + i % 6);
    r.YTDDepreciation = static_cast<double>(i % 50) * 10.25;
    r.LastYrsDepreciation = static_cast<double>(i % 30) * 100.5;
    // Every sixth row, from row 1, is put in its final period; the others cycle through 0 to 3.
    r.PeriodsLeft = i % 6 == 1 ? 1 : i % 4;
    r.CurrentDate = programs::kBlankDate;
    r.CurrentDepr = 0.0;
    r.UnitRate = a.method == 2 ? 0.75 + (i % 5) * 0.25 : 0.0;
    std::string note;
    // The lines are joined by CR LF with none after the last, so the note has exactly 60 lines and
    // no empty one at the end.
    if (i == 4) {
      for (int line = 1; line <= 60; ++line)
        note += "Line " + std::to_string(line) + " of the retirement note: disposal, sale and write-off." +
                (line < 60 ? "\r\n" : "");
    } else if (i % 3 == 0) {
      note = "Retired on schedule (item " + std::to_string(i + 1) + ").";
    }
    // Written before the append, because the record stores the value returned; 0 stands for no
    // note.
    r.Notes = note.empty() ? 0 : engine::WriteMemoString(note);
    if (base::ErrorCode != 0) Fail("writing a note into " + path);
    AppendOrFail(path);
    // Marks the record just appended, so it must follow the append. Row 9 also has a note, which
    // makes it a deleted record with a memo.
    if (i == 9) engine::DeleteRec();
  }
  engine::USE("", nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  long assets = 36;
  long history = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last, without its number, fails this test and ends at the usage text.
    if (arg == "--assets" && i + 1 < argc) {
      char* end = nullptr;
      assets = std::strtol(argv[++i], &end, 10);
      // Text after the digits, as in 12x, is refused. The upper limit also keeps the later cast to
      // int exact.
      if (*end != '\0' || assets < 0 || assets > 10000000) {
        std::cerr << "make_company: --assets wants a number from 0 to 10000000\n";
        return 2;
      }
    } else if (arg == "--history" && i + 1 < argc) {
      char* end = nullptr;
      history = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || history < 0 || history > 1000000) {
        std::cerr << "make_company: --history wants a number from 0 to 1000000\n";
        return 2;
      }
    } else if (dir.empty() && arg.rfind("--", 0) != 0) {
      dir = arg;
    } else {
      std::cerr << "usage: make_company <dir> [--assets N] [--history N]\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: make_company <dir> [--assets N] [--history N]\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "make_company: cannot make " << dir << ": " << ec.message() << "\n";
    return 1;
  }
  base::BaseSupportInit();
  engine::TableEngineInit();
  engine::MemoInit();
  // Errors come back in ErrorCode for the helpers to report with the step's name, instead of being
  // displayed.
  base::ShowErrors = false;
  base::DateFormat = 0;  // the images below are written month first
  base::CenturyOn = false;

  // The table names carry no extension: CONFIG.DBF stores them as they are, and .DBF is added when
  // the files are made.
  struct Company {
    const char* name;
    const char* master;
    const char* assets;
    const char* history;
    const char* fiscalEnd;
    // Company 1 gets the number asked for and company 2 at most 6, so --assets 3 gives both 3.
    long count;
    long retired;
  } companies[] = {
      {"Sample Manufacturing Co.", "MASTER", "ASSETS", "HISTORY", "12/31/26", assets, history},
      {"Sample Services Ltd.", "MASTER2", "ASSETS2", "HISTORY2", "06/30/27", assets < 6 ? assets : 6, 0},
  };
  const std::string base = dir + "/";
  CreateTable(base + "CONFIG.DBF", programs::kConfigFields);
  programs::ConfigRecord c;
  OpenWith(base + "CONFIG.DBF", c);
  for (const Company& co : companies) {
    // Starts from a fresh record, so nothing of the previous company carries over.
    c = programs::ConfigRecord();
    c.CompanyName = co.name;
    c.MasterFile = co.master;
    c.AssetFile = co.assets;
    c.HistoryFile = co.history;
    c.FiscalYearEnd = co.fiscalEnd;
    AppendOrFail("CONFIG.DBF");
  }
  // Lets go of CONFIG.DBF and its image before the company tables are opened in turn.
  engine::USE("", nullptr, 0);
  for (const Company& co : companies) {
    WriteMaster(base + co.master + ".DBF");
    WriteAssets(base + co.assets + ".DBF", static_cast<int>(co.count));
    WriteHistory(base + co.history + ".DBF", static_cast<int>(co.retired));
  }
  engine::CloseDatabases();
  int handle = -1;
  // These calls return 0 on success, and the chain stops at the first failure, so nothing is
  // written through a handle that was not opened.
  if (platform::FileCreate(base + "SELECTION.SQZ", handle) != 0 ||
      platform::FileWrite(handle, tools::SelectionScreen, tools::SelectionScreenSize) != 0 ||
      platform::FileClose(handle) != 0)
    Fail("writing " + base + "SELECTION.SQZ");
  std::cout << "make_company: wrote " << dir << " (CONFIG.DBF, 2 companies, " << assets << " assets in "
            << companies[0].assets << ".DBF, SELECTION.SQZ)\n";
  return 0;
}

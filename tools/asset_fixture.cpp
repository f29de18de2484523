// asset_fixture: writes a small company of given records into a directory,
// for the tests of the period-end programs.
//
//   asset_fixture <dir> <records-file>
//
// Each line of the records file is one record, fields separated by '|':
//   company|name|fiscal-year end|master base|asset base|history base
//   master|account|description
//   asset|A or H|account|number|description|serial|location|other|purchase date|
//        price|residual|book value|ytd|last year|current date|current depr|note[|D]
// A company line starts a company; the master and asset lines after it go
// into its tables (H: the history table). Accounts and numbers are taken as
// written (blanks count). In a note "\n" is a line end. Empty dates are the
// blank date. A last field D marks the record deleted. Lines starting with '#' and empty lines are skipped.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/national.h"
#include "engine/memo_copy.h"
#include "engine/memo_init.h"
#include "engine/record_update.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "programs/common/records.h"
#include "programs/common/table_layouts.h"

namespace {

// Closes the tables by hand because std::exit does not unwind the callers' locals. Status 1 means
// the data or a table failed; main returns 2 for a wrong call or an unreadable records file.
[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "asset_fixture: " << what << ": " << base::ErrorCode << " " << base::ErrorMsg << "\n";
  engine::CloseDatabases();
  std::exit(1);
}

// The engine calls leave their outcome in base::ErrorCode, so this follows a step before the next
// one can replace the code.
void Check(const std::string& what) {
  if (base::ErrorCode != 0) Fail(what);
}

// Empty fields are kept, because the callers tell records apart by field count and position:
// "a||b" gives three fields, and a '|' at the end adds an empty last one.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == '|') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

std::string Date(const std::string& s) { return s.empty() ? programs::kBlankDate : s; }
double Num(const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); }

// The backslash and the n are taken together and become CR LF; a backslash before another
// character, or at the very end, stays as it is.
std::string Note(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// The lines of one company, still split as read. Field 0 is the record's tag, so the data start at
// index 1.
struct Company {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> masters, assets, history;
};

// Writes one table, assets or history, from split lines. r is the record image handed to USE: each
// row fills it and Append, which takes no argument, stores what it holds.
void WriteAssets(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
  programs::CreateLayoutTable(path, programs::kAssetFields);
  Check("creating " + path);
  programs::AssetRecord r;
  engine::USE(path, &r, sizeof r);
  Check("opening " + path);
  for (const auto& f : rows) {
    // The tag is field 0 and the note field 16, which makes 17 fields; the optional D is field 17.
    if (f.size() != 17 && !(f.size() == 18 && f[17] == "D")) Fail("an asset line wants 17 fields (18 with D)");
    // Notes is set further down only for a row that has a note, so without this reset a row with
    // none would keep the previous row's note.
    r = programs::AssetRecord();
    r.AssetAccount = f[2];
    r.AssetNumber = f[3];
    r.Description = f[4];
    r.SerialNumber = f[5];
    r.Location = f[6];
    r.OtherInfo = f[7];
    r.PurchaseDate = Date(f[8]);
    r.PurchasePrice = Num(f[9]);
    r.ResidualValue = Num(f[10]);
    r.BookValue = Num(f[11]);
    r.LastDepreciationDate = programs::kBlankDate;
    r.YTDDepreciation = Num(f[12]);
    r.LastYrsDepreciation = Num(f[13]);
    r.CurrentDate = Date(f[14]);
    r.CurrentDepr = Num(f[15]);
    r.PeriodsLeft = 12;
    if (!f[16].empty()) {
      // The note goes in before Append, because the record must already hold the value this
      // returns when it is stored.
      r.Notes = engine::WriteMemoString(Note(f[16]));
      Check("writing a note into " + path);
    }
    engine::Append();
    Check("appending to " + path);
    if (f.size() == 18) {
      // Comes after Append, so that the mark falls on the record just added.
      engine::DeleteRec();
      Check("marking a record deleted in " + path);
    }
  }
  // Takes the image away from the engine before r goes out of scope.
  engine::USE("", nullptr, 0);
}

}  // namespace

// Reads the whole records file before creating a table, so a line of unknown form stops the run
// with nothing written. The field count of an asset line is checked later, in WriteAssets, when
// earlier tables already exist.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: asset_fixture <dir> <spec-file>\n";
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  std::ifstream in(argv[2]);
  if (!in) {
    std::cerr << "asset_fixture: cannot read " << argv[2] << "\n";
    return 2;
  }
  std::vector<Company> companies;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line);
    if (f[0] == "company" && f.size() == 6) {
      companies.push_back({f, {}, {}, {}});
    } else if (companies.empty()) {
      // Tested before the master and asset branches, which call back() and so need at least one
      // company.
      Fail("a record before the first company line");
    } else if (f[0] == "master" && f.size() == 3) {
      companies.back().masters.push_back(f);
    } else if (f[0] == "asset" && f.size() >= 2 && (f[1] == "A" || f[1] == "H")) {
      (f[1] == "A" ? companies.back().assets : companies.back().history).push_back(f);
    } else {
      Fail("cannot read the line: " + line);
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  base::BaseSupportInit();
  engine::TableEngineInit();
  engine::MemoInit();
  // Errors are not displayed, so that a failure comes back here in ErrorCode for Check to report.
  base::ShowErrors = false;
  base::DateFormat = 0;
  base::CenturyOn = false;
  programs::CreateLayoutTable(dir + "CONFIG.DBF", programs::kConfigFields);
  Check("creating CONFIG.DBF");
  programs::ConfigRecord c;
  engine::USE(dir + "CONFIG.DBF", &c, sizeof c);
  Check("opening CONFIG.DBF");
  for (const Company& co : companies) {
    c = programs::ConfigRecord();
    c.CompanyName = co.head[1];
    c.FiscalYearEnd = co.head[2];
    c.MasterFile = co.head[3];
    c.AssetFile = co.head[4];
    c.HistoryFile = co.head[5];
    engine::Append();
    Check("appending to CONFIG.DBF");
  }
  engine::USE("", nullptr, 0);
  for (const Company& co : companies) {
    // The company line gives base names, and the extension is added here: MASTER becomes
    // MASTER.DBF in the directory.
    const std::string master = dir + co.head[3] + ".DBF";
    programs::CreateLayoutTable(master, programs::kMasterFields);
    Check("creating " + master);
    programs::MasterRecord m;
    engine::USE(master, &m, sizeof m);
    Check("opening " + master);
    for (const auto& f : co.masters) {
      m = programs::MasterRecord();
      m.AssetAccount = f[1];
      m.Description = f[2];
      // The records file gives just the account and description; method, periods, life, convention
      // and flag are the same for all accounts.
      m.Method = "1";
      m.PeriodsPerYear = 12;
      m.LifeYears = 5;
      m.Convention = 0;
      m.AcqPeriodFlag = "N";
      engine::Append();
      Check("appending to " + master);
    }
    engine::USE("", nullptr, 0);
    WriteAssets(dir + co.head[4] + ".DBF", co.assets);
    WriteAssets(dir + co.head[5] + ".DBF", co.history);
  }
  engine::CloseDatabases();
  return 0;
}

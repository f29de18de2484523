// The start-up and the end that the five programs share: the modules started
// in their order, the company number from the command line, CONFIG.DBF and
// the company's tables opened with their indexes (a missing index is built
// first), the asset table related to the account master, the colours chosen
// by the kind of display, and the one normal way out.
//
// What differs from program to program (which tables, in which work areas,
// the texts of the missing-table boxes and of the indexing lines, whether
// errors are shown while opening, the colour set, the steps of the exit) is
// one table of data in company_startup.cpp, not code of its own.
//
// The company number must be the record number of a company in CONFIG.DBF:
// leading blanks are skipped, and anything that is not wholly a number from
// 1 to the last record gets the same box as no number at all ("Please run
// program from the menu.....Press Esc", Esc, exit code 0) before any table
// of the company is opened. Every error while a table or an index is opened
// ends the program before it changes anything: the corrupt-file box where
// the program does not show errors and the code is 222, the error display
// for every other code, and for every code where errors are shown.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "programs/common/records.h"

namespace programs {

enum class ProgramKind : std::uint8_t { Calc, Posting, Report, Retire, Browser };

// The company's records. Asset is the record of the table in area 1: the
// asset table, or the history table in the history browser and in the report
// when it reports the history; History is the retirement program's record of
// the history table (area 2).
extern ConfigRecord Config;
extern MasterRecord Master;
extern AssetRecord Asset;
extern AssetRecord History;

extern std::uint16_t CompanyNo;
// Base names of the company's tables, right-trimmed.
extern std::string MasterBase, AssetBase, HistoryBase;

// The colour numbers e1..e9 of the display kind (Colors[1] to Colors[9];
// Colors[0] unused), set by ChooseColors.
extern std::array<std::uint8_t, 10> Colors;

// The report opens the history table in area 1 instead of the asset table.
extern bool ReportOnHistory;
// The report's year-end date: the relation copies the fiscal-year end into it.
extern std::string ReportYearEnd;

// The history browser's copy of the history table was not made at start-up:
// another program was writing the copy.
extern bool CopyInUse;

// The program the start-up and the exit are run for (set by InitModules).
extern ProgramKind CurrentProgram;

// The modules' start-up routines in the order every program runs them (the
// memo module only for the programs that use notes), and the program noted
// for the rest of this module.
void InitModules(ProgramKind kind);

// The company number of a command-line argument: leading blanks skipped, the
// rest wholly digits, 1 to 65535; 0 for anything else.
std::uint16_t CompanyNumberOf(std::string_view arg);

// The company start-up: CONFIG.DBF, the command line, OpenFiles, the engine
// settings and the colours, in the order of the program's table entry. argv[1]
// is the company number; further arguments are not read. The report calls
// OpenFiles itself once it knows which table to print.
void SetupProgram(int argc, char** argv);

// Opens the program's tables with their indexes (building a missing one), in
// the order of its table entry, and relates the asset area to the master.
void OpenFiles();

// The company's fiscal-year end as the report compares it with its date.
std::string FiscalYearEndDate();

// The report's year-end run writes the table it prints: its tables are
// opened again, that one for writing (the others stay read only). Refused
// like any open when another program is writing it.
void ReopenForYearEnd();

// With the last error 222: kind "dbf" shows "<role> file is corrupt.  Please
// restore from backup...Press Esc", any other kind "<role> index is corrupt.
// Please delete and rerun program...Press Esc"; Esc ends the program with
// exit code 0. Any other code: nothing.
void CheckCorrupt(std::string_view kind, std::string_view role);

// The index keys: the account code upper-cased by the national rule (2
// characters), and for assets followed by the asset number as stored (8).
std::string MasterKey();
std::string AssetKey();
// The key the account master is searched with for the current asset.
std::string AccountKeyOf(const AssetRecord& asset);
// The asset index's key of any asset image (the account's key, then the
// asset number as stored, 6 characters).
std::string AssetKeyOf(const AssetRecord& asset);

// Where errors are not shown, an engine error still ends the program here,
// before anything is changed: through the error display. No error: nothing.
void StopOnError();

// The relation of the asset area: finds the asset's account in the master
// (area 2; a missing account leaves the master's image blank), then copies
// what the program takes from it (the calculation the account's working
// values, the report the fiscal-year end).
void RelateAccount();

// Chooses the colour set of the program by the kind of display.
void ChooseColors();
// The form colours of the chosen set: text e1 on e2, input fields e5 on e2.
void FormColorsFromSet();

// A one-character box that accepts Esc alone and then ends the program with
// exit code 0.
[[noreturn]] void EscBoxAndEnd(std::string_view text);

// The normal end of every program: its steps (the report's page, the
// retirement's pack), the tables closed, colour 7 on 0, exit code 0.
[[noreturn]] void ExitProgram();

}  // namespace programs

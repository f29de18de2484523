#include "engine/index_init.h"
#include "programs/common/company_startup.h"

#include "base/base_support.h"
#include "base/date_math.h"
#include "base/direct_video.h"
#include "base/error_codes.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/file_exists.h"
#include "base/mouse_keys.h"
#include "base/national.h"
#include "base/page_buffer.h"
#include "base/printer.h"
#include "base/scope_restore.h"
#include "base/str_utils.h"
#include "base/virtual_screens.h"
#include "engine/index_build.h"
#include "engine/index_orders.h"
#include "engine/index_search.h"
#include "engine/memo_init.h"
#include "engine/navigation.h"
#include "engine/record_update.h"
#include "engine/table_copy.h"
#include "engine/table_use.h"
#include "engine/work_area.h"
#include "platform/textwin.h"
#include "programs/common/asset_depreciation.h"
#include "screen/form_settings.h"
#include "screen/forms_init.h"
#include "screen/message_box.h"
#include "screen/windows.h"

namespace programs {

ConfigRecord Config;
MasterRecord Master;
AssetRecord Asset;
AssetRecord History;
std::uint16_t CompanyNo = 0;
std::string MasterBase, AssetBase, HistoryBase;
std::array<std::uint8_t, 10> Colors = {};
bool ReportOnHistory = false;
std::string ReportYearEnd;
ProgramKind CurrentProgram = ProgramKind::Calc;
bool CopyInUse = false;

namespace {

// ---------------------------------------------------------------------------
// The programs' start-up differences, as data.

// History is the history table read into the area-1 record; OwnHistory the
// history table in its own record, beside the assets.
enum class Table : std::uint8_t { None, Master, Assets, History, OwnHistory, ReportChoice };

// Whether a program writes a table in this run: only a table it writes is
// opened for writing, which takes the table's write lock; the others are
// opened for reading and never held up by, nor hold up, another program.
enum class Writes : std::uint8_t { Never, Always, AtYearEnd };

struct TableEntry {
  Table Which = Table::None;
  std::uint8_t Area = 0;
  const char* MissingBox = nullptr;   // nullptr: the .DBF is not tested for
  const char* IndexingText = nullptr; // the plain-screen line of a rebuild
  bool BlankLineFirst = false;        // an empty line before it
  bool Spinner = false;               // the busy spinner while it is built
  const char* Role = nullptr;         // CheckCorrupt's role (errors not shown)
  bool TopOfPrevious = false;         // GoTop in the area current before it opens
  const char* CopyName = nullptr;     // copied whole under this name before its index
                                      // opens (a failure stays in the error state)
  // The box when the table's memo file is missing (nullptr: not tested for).
  const char* MemoMissingBox = nullptr;
  Writes Written = Writes::Never;
};

enum class ExitSteps : std::uint8_t { Plain, Eject, Pack };

// What the relation copies from the account found: the calculation the
// account's working values, the report the fiscal-year end.
void CopyDepreciationAccount() { SetDepreciationAccount(Master); }
void CopyYearEnd() { ReportYearEnd = FiscalYearEndDate(); }

struct ProgramEntry {
  ProgramKind Program;
  bool UsesNotes = false;             // the memo module is started
  bool ClockAfterBoxes = false;       // the clock is set after the message boxes start
  std::uint8_t ConfigArea = 0;        // 0: the first free area
  bool ClearFirst = false;            // clear the screen before the start-up
  bool ColorsFirst = false;           // colours chosen before the start-up, else after it
  bool FormColors = false;            // SetColors e1, e2, e5, e2 after choosing
  bool ErrorsOff = false;             // errors not shown while the tables are opened
  bool CommandLineFirst = false;      // the company number read before OpenFiles
  bool DeletedFirst = false;          // deleted records hidden before OpenFiles
  bool Relation = false;              // RelateAccount on area 1
  void (*FromAccount)() = nullptr;    // what the relation copies (nullptr: nothing)
  std::uint8_t AreaAfterOpen = 0;     // 0: none selected afterwards
  std::uint8_t ColorSet = 0;          // row of kColorSets on a colour display
  ExitSteps Exit = ExitSteps::Plain;
  TableEntry Tables[2] = {};
  // The program opens its tables itself (OpenFiles) after questions of its
  // own: the report asks first which of the asset and history tables to print.
  bool OpenLater = false;
};

constexpr ProgramEntry kPrograms[] = {
    {.Program = ProgramKind::Calc,
     .ClearFirst = true,
     .FormColors = true,
     .Relation = true,
     .FromAccount = CopyDepreciationAccount,
     .Tables = {{.Which = Table::Master,
                 .Area = 2,
                 .MissingBox = "Fixed Assets Master Not Found...Press ESC",
                 .IndexingText = "Indexing Master File!  Please wait..."},
                {.Which = Table::Assets,
                 .Area = 1,
                 .MissingBox = "Fixed Asset File Not Found...Press ESC",
                 .IndexingText = "Indexing Fixed Assets File!  Please wait...",
                 .Written = Writes::Always}}},
    // The posting's journal's last page is printed before it posts, so its
    // exit has no page left to print.
    {.Program = ProgramKind::Posting,
     .ConfigArea = 4,
     .ClearFirst = true,
     .FormColors = true,
     .Relation = true,
     .Tables = {{.Which = Table::Master,
                 .Area = 2,
                 .IndexingText = "Indexing Fixed Assets Master...",
                 .Spinner = true},
                {.Which = Table::Assets,
                 .Area = 1,
                 .IndexingText = "Indexing Fixed Assets...",
                 .Spinner = true,
                 .Written = Writes::Always}}},
    {.Program = ProgramKind::Report,
     .ColorsFirst = true,
     .ErrorsOff = true,
     .CommandLineFirst = true,
     .DeletedFirst = true,
     .Relation = true,
     .FromAccount = CopyYearEnd,
     .Exit = ExitSteps::Eject,
     .Tables = {{.Which = Table::Master,
                 .Area = 2,
                 .MissingBox = "Fixed Assets Master Not Found...Press ESC",
                 .IndexingText = "Indexing Fixed Asset MASTER...",
                 .BlankLineFirst = true,
                 .Spinner = true,
                 .Role = "Master"},
                {.Which = Table::ReportChoice,
                 .Area = 1,
                 .MissingBox = "Assets File Not Found...Press ESC",
                 .IndexingText = "Indexing File...",
                 .BlankLineFirst = true,
                 .Spinner = true,
                 .Role = "Assets",
                 .Written = Writes::AtYearEnd}},
     .OpenLater = true},
    // The notes move with the assets: both memo files must be there.
    {.Program = ProgramKind::Retire,
     .UsesNotes = true,
     .ClearFirst = true,
     .ColorsFirst = true,
     .ErrorsOff = true,
     .AreaAfterOpen = 1,
     .ColorSet = 1,
     .Exit = ExitSteps::Pack,
     .Tables = {{.Which = Table::Assets,
                 .Area = 1,
                 .MissingBox = "Fixed Asset File Not Found...Press ESC",
                 .IndexingText = "Indexing File...",
                 .Spinner = true,
                 .Role = "Assets",
                 .MemoMissingBox = "Fixed Asset Notes File Not Found...Press ESC",
                 .Written = Writes::Always},
                {.Which = Table::OwnHistory,
                 .Area = 2,
                 .MissingBox = "Fixed Assets History Not Found...Press ESC",
                 .IndexingText = "Indexing File...",
                 .Spinner = true,
                 .Role = "History",
                 .MemoMissingBox = "Fixed Assets History Notes File Not Found...Press ESC",
                 .Written = Writes::Always}}},
    {.Program = ProgramKind::Browser,
     .UsesNotes = true,
     .ClockAfterBoxes = true,
     .ColorsFirst = true,
     .ErrorsOff = true,
     .ColorSet = 1,
     .Tables = {{.Which = Table::Master,
                 .Area = 2,
                 .MissingBox = "Fixed Assets Master Not Found...Press ESC",
                 .IndexingText = "Indexing Fixed Asset MASTER...",
                 .Spinner = true,
                 .Role = "Master"},
                {.Which = Table::History,
                 .Area = 1,
                 .MissingBox = "Fixed Asset History Not Found...Press ESC",
                 .IndexingText = "Indexing Fixed Assets History!  Please wait...",
                 .Role = "Assets",
                 .TopOfPrevious = true,
                 .CopyName = "chgdasst"}}},
};

// Entry i is the entry of program i, one for every program.
constexpr bool TableMatchesPrograms() {
  for (std::size_t i = 0; i < std::size(kPrograms); ++i)
    if (static_cast<std::size_t>(kPrograms[i].Program) != i) return false;
  return std::size(kPrograms) == static_cast<std::size_t>(ProgramKind::Browser) + 1;
}
static_assert(TableMatchesPrograms(), "kPrograms must hold one entry per ProgramKind, in its order");

// e1..e9: the two colour sets of a colour display, and the monochrome one.
constexpr std::uint8_t kColorSets[3][9] = {
    {7, 1, 14, 6, 11, 5, 0, 2, 12},
    {1, 7, 14, 6, 11, 5, 0, 2, 12},
    {0, 7, 15, 0, 0, 7, 15, 0, 15},
};

const ProgramEntry& Entry() { return kPrograms[static_cast<int>(CurrentProgram)]; }

bool gColorsChosen = false;
bool gYearEndRun = false;
int gArgc = 0;
char** gArgv = nullptr;

constexpr const char* kRunFromMenu = "Please run program from the menu.....Press Esc";

// The record image and base name of a table entry.
struct TableTarget {
  void* Image;
  std::uint16_t Size;
  const std::string* Base;
  base::KeyMakerProc Key;
};

std::string HistoryKey() { return AssetKeyOf(History); }

TableTarget TargetOf(Table t) {
  switch (t) {
    case Table::Master: return {&Master, sizeof Master, &MasterBase, MasterKey};
    case Table::Assets: return {&Asset, sizeof Asset, &AssetBase, AssetKey};
    case Table::ReportChoice:
      return {&Asset, sizeof Asset, ReportOnHistory ? &HistoryBase : &AssetBase, AssetKey};
    case Table::History: return {&Asset, sizeof Asset, &HistoryBase, AssetKey};
    case Table::OwnHistory: return {&History, sizeof History, &HistoryBase, HistoryKey};
    case Table::None: break;
  }
  return {nullptr, 0, nullptr, nullptr};
}

std::string Pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s.substr(0, width);
}

// The company number: present, wholly a number, a record of CONFIG.DBF.
void ReadCommandLine() {
  if (gArgc < 2 || gArgv == nullptr || gArgv[1] == nullptr) EscBoxAndEnd(kRunFromMenu);
  platform::ClrScr();
  CompanyNo = CompanyNumberOf(gArgv[1]);
  if (CompanyNo == 0 || CompanyNo > engine::RecCount()) EscBoxAndEnd(kRunFromMenu);
  engine::GO(CompanyNo);
  StopOnError();
  MasterBase = base::TrimTrailingBlanks(Config.MasterFile.view());
  AssetBase = base::TrimTrailingBlanks(Config.AssetFile.view());
  HistoryBase = base::TrimTrailingBlanks(Config.HistoryFile.view());
}

void OpenTable(const TableEntry& t) {
  const ProgramEntry& p = Entry();
  const bool writes = t.Written == Writes::Always || (t.Written == Writes::AtYearEnd && gYearEndRun);
  base::Restore<platform::OpenMode> mode(engine::FileOpenMode,
                                         writes ? platform::OpenMode::ReadWrite : platform::OpenMode::Read);
  TableTarget target = TargetOf(t.Which);
  const std::string& name = *target.Base;
  // Where errors are not shown, the open or build just done is checked here.
  const auto checkOpened = [&](std::string_view kind) {
    if (!p.ErrorsOff) return;
    CheckCorrupt(kind, t.Role ? t.Role : "");
    StopOnError();
  };
  if (t.MissingBox != nullptr && (name.empty() || !base::FileExists(name + ".DBF"))) EscBoxAndEnd(t.MissingBox);
  if (t.TopOfPrevious) engine::GoTop();
  if (t.MemoMissingBox != nullptr && !base::FileExists(name + ".DBT")) EscBoxAndEnd(t.MemoMissingBox);
  engine::Select(t.Area);
  engine::USE(name, target.Image, target.Size);
  checkOpened("dbf");
  if (t.CopyName != nullptr) {
    // The copy's failure (a target open elsewhere, a full disk) stays in
    // the error state; building or opening the index below starts from a
    // clear error code. Only a copy that another program is writing is
    // noted, for the program to say so.
    engine::CopyTo(t.CopyName, nullptr);
    CopyInUse = base::ErrorCode == base::kErrSharingViolation;
  }
  const std::string index = name + ".IND";
  if (!base::FileExists(index)) {
    if (t.Spinner) engine::Set_Spinner_On();
    if (t.BlankLineFirst) platform::WriteLn();
    platform::WriteLn(t.IndexingText);
    engine::INDEX_ON(target.Key, index);
    if (t.Spinner) engine::Set_Spinner_Off();
    checkOpened("");
  }
  engine::SET_INDEX_TO(target.Key, index, 1);
  checkOpened("");
}

}  // namespace

void InitModules(ProgramKind kind) {
  CurrentProgram = kind;
  base::DirectVideoInit();
  base::MouseKeysInit();
  base::VirtualScreensInit();
  base::BaseSupportInit();
  base::PrinterDriverInit();
  engine::TableEngineInit();
  engine::Index4Init();
  screen::SayGet4Init();
  screen::ScreenKitInit();
  const ProgramEntry& p = Entry();
  if (p.UsesNotes) engine::MemoInit();
  if (!p.ClockAfterBoxes) base::DateMathInit();
  screen::MessageBoxesInit();
  if (p.ClockAfterBoxes) base::DateMathInit();
}

std::uint16_t CompanyNumberOf(std::string_view arg) {
  std::size_t i = 0;
  while (i < arg.size() && arg[i] == ' ') ++i;
  if (i == arg.size()) return 0;
  std::uint32_t n = 0;
  for (; i < arg.size(); ++i) {
    if (arg[i] < '0' || arg[i] > '9') return 0;
    n = n * 10 + static_cast<std::uint32_t>(arg[i] - '0');
    if (n > 65535) return 0;
  }
  return static_cast<std::uint16_t>(n);
}

void SetupProgram(int argc, char** argv) {
  gArgc = argc;
  gArgv = argv;
  const ProgramEntry& p = Entry();
  if (p.ClearFirst) platform::ClrScr();
  if (p.ColorsFirst && !gColorsChosen) ChooseColors();
  if (!base::FileExists("CONFIG.DBF")) EscBoxAndEnd("CONFIG File Not Found...Press ESC");
  engine::Select(p.ConfigArea);
  // CONFIG.DBF is only read: opened for reading it takes no writer's lock, so
  // programs started for other companies do not refuse each other.
  {
    base::Restore<platform::OpenMode> mode(engine::FileOpenMode, platform::OpenMode::Read);
    engine::USE("CONFIG", &Config, sizeof Config);
  }
  StopOnError();
  if (p.CommandLineFirst) ReadCommandLine();
  if (p.DeletedFirst) engine::Set_Deleted_On();
  if (!p.OpenLater) OpenFiles();
  engine::Set_Deleted_On();
  engine::Set_Talk_Off();
  engine::IndexProgressOff();
  screen::AllowAllChars();
  if (!p.ColorsFirst) ChooseColors();
  if (p.FormColors) FormColorsFromSet();
}

void OpenFiles() {
  const ProgramEntry& p = Entry();
  if (p.ErrorsOff) engine::Set_Errors_Off();
  if (!p.CommandLineFirst) ReadCommandLine();
  for (const TableEntry& t : p.Tables)
    if (t.Which != Table::None) OpenTable(t);
  if (p.Relation) {
    engine::Select(1);
    engine::Set_Relation_To(RelateAccount);
  }
  if (p.AreaAfterOpen != 0) engine::Select(p.AreaAfterOpen);
  if (p.ErrorsOff) engine::Set_Errors_On();
}

std::string FiscalYearEndDate() { return Config.FiscalYearEnd.str().substr(0, 10); }

void ReopenForYearEnd() {
  gYearEndRun = true;
  OpenFiles();
}

void CheckCorrupt(std::string_view kind, std::string_view role) {
  if (base::ErrorCode != base::kErrCorrupted) return;
  if (kind == "dbf")
    EscBoxAndEnd(std::string(role) + " file is corrupt.  Please restore from backup...Press Esc");
  EscBoxAndEnd(std::string(role) + " index is corrupt.  Please delete and rerun program...Press Esc");
}

std::string MasterKey() { return Pad(base::UpperNationalCopy(Master.AssetAccount.view()), 2); }
std::string AssetKey() { return AssetKeyOf(Asset); }
std::string AccountKeyOf(const AssetRecord& asset) {
  return Pad(base::UpperNationalCopy(asset.AssetAccount.view()), 2);
}
std::string AssetKeyOf(const AssetRecord& asset) { return AccountKeyOf(asset) + Pad(asset.AssetNumber.str(), 6); }

void StopOnError() {
  if (base::ErrorCode == 0) return;
  base::ShowErrors = true;
  base::ShowErrorAndHalt();
}

void RelateAccount() {
  engine::Select(2);
  engine::FIND(AccountKeyOf(Asset));
  if (Entry().FromAccount != nullptr) Entry().FromAccount();
}

void ChooseColors() {
  const int set = screen::IsColorDisplay() ? Entry().ColorSet : 2;
  for (int i = 0; i < 9; ++i) Colors[static_cast<std::size_t>(i + 1)] = kColorSets[set][i];
  gColorsChosen = true;
}

void FormColorsFromSet() { screen::SetColors(Colors[1], Colors[2], Colors[5], Colors[2]); }

void EscBoxAndEnd(std::string_view text) {
  screen::MessageBox(text, "\x1b");
  base::EndProgram(0);
}

void ExitProgram() {
  const ProgramEntry& p = Entry();
  if (p.Exit == ExitSteps::Eject) base::EJECT();
  platform::ClrScr();
  if (p.Exit == ExitSteps::Pack) {
    engine::Select(1);
    engine::Pack();
  }
  engine::CloseDatabases();
  platform::TextColor(7);
  platform::TextBackground(0);
  platform::ClrScr();
  base::EndProgram(0);
}

}  // namespace programs

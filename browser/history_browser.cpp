// history-browser: the company's history table one asset per screen, read
// only. PgUp and PgDn page through it (both wrap around), F4 shows the note
// in a read-only window, F1 the help boxes, F10 blanks the screen, F3 and F5
// end the program. Besides the stored fields the screen shows the total
// depreciation to date and, for units of production, the units still left.
// At every start the whole history table is copied to chgdasst.
//
// Amounts are computed and read back with '.' as the decimal point and ','
// between thousands whatever the national setting, and an amount too wide for
// its 13 places shows as 13 asterisks instead of a number cut at the left.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/key_codes.h"
#include "base/key_input.h"
#include "base/money_text.h"
#include "base/number_text.h"
#include "base/str_utils.h"
#include "browser/date_strings.h"
#include "browser/field_read.h"
#include "browser/field_tables.h"
#include "browser/history_screens.h"
#include "editor/edit_entry.h"
#include "engine/index_search.h"
#include "engine/memo_edit.h"
#include "engine/navigation.h"
#include "engine/work_area.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/common/records.h"
#include "screen/form_settings.h"
#include "screen/get_defs.h"
#include "screen/screen_library.h"
#include "screen/windows.h"

namespace browser {
namespace {

namespace key = base::key;

using programs::AssetRecord;

// The copy of the history record that the screen fields are bound to, and
// the edit texts of the fields not shown as stored.
AssetRecord ScreenRecord;
// The fields hold the addresses of these texts, so the texts must outlive the table. Assigning to
// one changes what its field shows when the fields are next drawn.
base::PString<255> NumberText, AddedDigitText, PriceText, ResidualText, BookText, YTDText, LastYrsText,
    PurchaseDateText, LastDeprDateText;

// Depreciation to date of the loaded asset, worked out once by HistoryEnterProc and then used to
// derive the book value shown.
double KeptTotal = 0;
// TotalShown is cleared on each load so that the total is worked out again. BlankMode tells
// PageDown that the current record is not on the screen yet.
bool TotalShown = false, BlankMode = true, QuitRequested = false;
// The field at which main starts the next read; 0 ends the program.
std::uint8_t NextField = 1;

constexpr int kMoneyWidth = 13;

std::uint8_t E(int i) { return programs::Colors[static_cast<std::size_t>(i)]; }

// SetColors takes all four colours, so the two for input are read first and passed back unchanged.
void SayColors(std::uint8_t fg, std::uint8_t bg) {
  std::uint8_t sf, sb, gf, gb;
  screen::GetColors(sf, sb, gf, gb);
  screen::SetColors(fg, bg, gf, gb);
}
void FieldColors() { SayColors(E(1), E(2)); }
void HintColors() { SayColors(E(9), E(7)); }

// The inside of the hint box: columns 17 to 66 of rows 20 and 21; its lines
// start at column 20.
constexpr int kHintLeft = 17, kHintRight = 66, kHintColumn = 20;

// Empties the hint box's two rows: what one asset showed there is never left
// standing for the next.
void ClearHintLines() {
  HintColors();
  for (int row = 20; row <= 21; ++row) screen::Say(kHintLeft, row, base::Space(kHintRight - kHintLeft + 1));
  FieldColors();
}

// A hint line at column 20, or as far to the left as the box lets it start
// when it is longer, so that it never runs over the box's frame.
void SayHint(int row, const std::string& text) {
  const int width = static_cast<int>(text.size());
  screen::Say(std::max(kHintLeft, std::min(kHintColumn, kHintRight + 1 - width)), row, text);
}

// An amount as the screen shows it: thousands commas, two decimals, right
// aligned in 13 places, or 13 asterisks when it does not fit.
std::string MoneyText(double x) {
  std::string s = base::FormatMoney(x);
  // 99,999,999.99 has exactly 13 characters and fits; 100,000,000.00 has 14 and becomes asterisks.
  if (s.size() > kMoneyWidth) return std::string(kMoneyWidth, '*');
  base::Justify('R', kMoneyWidth, s);
  return s;
}

// The value of a money text with its commas and blanks taken out ('.' as the
// point); a text of asterisks stands for the amount of the record.
double MoneyValue(const std::string& text, double stored) {
  // MoneyText may have written asterisks, from which no number can be read back. The empty test is
  // needed because find_first_not_of also gives npos for an empty text.
  if (!text.empty() && text.find_first_not_of('*') == std::string::npos) return stored;
  return base::ValReal(text);
}

std::string Stripped(std::string_view s) { return base::TrimChars('A', ' ', base::TrimChars('A', ',', s)); }

std::string DateText(const base::PString<10>& d) {
  if (d.empty() || d[0] == ' ') return "";
  return d.str();
}

void ClearScreenRecord() {
  // Assigned in place, so the addresses that the fields hold stay valid.
  ScreenRecord = AssetRecord();
  for (auto* t : {&NumberText, &AddedDigitText, &PriceText, &ResidualText, &BookText, &YTDText, &LastYrsText,
                  &PurchaseDateText, &LastDeprDateText})
    *t = "";
  KeptTotal = 0;
}

void LoadScreenRecord() {
  // With no current record the screen texts stay as they were.
  if (engine::dEOF()) return;
  ScreenRecord = programs::Asset;
  ScreenRecord.Deleted = false;
  const std::string number = ScreenRecord.AssetNumber.str();
  // The stored number is split over two fields: "123456" gives "12345" here and "6" as the added
  // digit. A number of five characters or fewer leaves the digit empty.
  NumberText = base::RTrim(number.substr(0, 5));
  AddedDigitText = number.size() >= 6 ? number.substr(5, 1) : std::string();
  // Plain numbers for now; HistoryEnterProc reads them back and puts in the thousands commas.
  PriceText = base::StrReal(ScreenRecord.PurchasePrice, 12, 2);
  ResidualText = base::StrReal(ScreenRecord.ResidualValue, 12, 2);
  BookText = base::StrReal(ScreenRecord.BookValue, 12, 2);
  YTDText = base::StrReal(ScreenRecord.YTDDepreciation, 12, 2);
  LastYrsText = base::StrReal(ScreenRecord.LastYrsDepreciation, 12, 2);
  PurchaseDateText = DateText(ScreenRecord.PurchaseDate);
  LastDeprDateText = DateText(ScreenRecord.LastDepreciationDate);
  ScreenRecord.Description = base::RTrim(ScreenRecord.Description.view());
  ScreenRecord.SerialNumber = base::RTrim(ScreenRecord.SerialNumber.view());
  ScreenRecord.Location = base::RTrim(ScreenRecord.Location.view());
  ScreenRecord.OtherInfo = base::RTrim(ScreenRecord.OtherInfo.view());
}

[[noreturn]] void ExitProgram() {
  TableRec* t = Current_Table();
  // Dispose_fields ends the program with error 10 when no fields exist, so it is called only when
  // they do.
  if (t && t->Created) Dispose_fields();
  programs::ExitProgram();
}

void ShowKeysHelp() {
  screen::PopObjLib(kHistoryScreens, kHistoryScreensSize, "MORE2");
  HintColors();
  screen::Say(20, 20, "Press any key to continue....              ");
  // A function or cursor key arrives as 0 followed by a second code. Both are read, or the second
  // would be taken as the next keystroke.
  if (base::GetKey() == 0) base::GetKey();
  // The visible part of the prompt is 29 characters, so 30 blanks cover it.
  screen::Say(20, 20, base::Space(30));
  FieldColors();
}

void ShowFieldHelp(std::uint8_t fieldId) {
  screen::ScreenSaveBuffer saved;
  screen::SaveScreen(saved);
  if (fieldId == 1) screen::PopObjLib(kHistoryScreens, kHistoryScreensSize, "AACCT");
  else if (fieldId == 2 || fieldId == 3) screen::PopObjLib(kHistoryScreens, kHistoryScreensSize, "ASSETNO");
  HintColors();
  screen::Say(20, 20, "Press any key to continue...F1 for more help");
  std::uint8_t key = base::GetKey();
  screen::Say(20, 20, base::Space(44));
  FieldColors();
  if (key == 0 && base::GetKey() == base::scan::kF1) ShowKeysHelp();
  screen::RestoreScreen(saved);
}

void ShowNotes() {
  editor::SetMemoEditColor(1, 0, 7);
  editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes");
  HintColors();
  screen::Say(20, 20, "Read-only note: Esc or AltX to close        ");
  // Read-only: the editor changes neither the note nor its reference, and
  // the hint says so.
  std::int32_t block = ScreenRecord.Notes;
  engine::EditMemo(block, "PLAIN");
  screen::Say(20, 20, base::Space(44));
  FieldColors();
}

void BlankScreen() {
  ClearScreenRecord();
  ClearHintLines();
  screen::Say(63, 17, "         0.00");
  BlankMode = true;
  NextField = 1;
}

void ShowLoaded(std::uint8_t& result) {
  LoadScreenRecord();
  ClearHintLines();
  Show_All_Fields();
  TotalShown = false;
  result = kProcEndRead;
}

void PageUp(std::uint8_t& result) {
  // At the first record the step back reaches the beginning of the file, and the next line then
  // goes to the last record.
  if (!engine::dBOF()) engine::SKIP(-1);
  if (engine::dBOF()) engine::GoBottom();
  ShowLoaded(result);
  BlankMode = false;
}

void PageDown(std::uint8_t& result) {
  // From a blank screen there is no skip: the current record has not been shown, and at program
  // start skipping would pass over the first asset.
  if (!engine::dEOF() && !BlankMode) engine::SKIP(1);
  BlankMode = false;
  if (engine::dEOF()) engine::GoTop();
  ShowLoaded(result);
}

void HistoryKeyProc(std::uint8_t& key, std::uint8_t& fieldId, std::uint8_t& result) {
  if (key == key::kBackspace || (key >= 32 && key <= 126) || key == key::kDel) {
    key = 0;
    return;
  }
  switch (key) {
    case key::kF1: ShowFieldHelp(fieldId); break;
    case key::kF3:
      QuitRequested = true;
      NextField = 0;
      result = kProcEndRead;
      break;
    case key::kF4: ShowNotes(); break;
    case key::kF5: ExitProgram();
    case key::kF9:
      NextField = fieldId;
      key = key::kF10;
      break;
    case key::kF10:
      key = key::kF8;
      BlankScreen();
      result = kProcEndRead;
      break;
    case key::kPgUp: PageUp(result); break;
    case key::kPgDn: PageDown(result); break;
    default: break;
  }
}

void ShowUnitsLeft() {
  ClearHintLines();
  engine::Select(2);
  engine::FIND(programs::AccountKeyOf(ScreenRecord));
  engine::Select(1);
  if (!engine::KeyFound || programs::Master.Method.view() != "2") return;
  const double used = static_cast<double>(ScreenRecord.PurchasePrice) - static_cast<double>(ScreenRecord.ResidualValue) -
                      static_cast<double>(ScreenRecord.BookValue);
  const double rate = ScreenRecord.UnitRate;
  double left = ScreenRecord.TotUnitsYield;
  if (rate > 0) left -= std::trunc(used / rate);
  const std::string n = base::StrReal(left, 9, 0);
  HintColors();
  SayHint(20, "There are " + n + " units left");
  if (programs::Asset.PeriodsLeft == 1) {
    // The figure without its leading blanks; one too long for the box shows
    // as asterisks rather than cut.
    const std::string text = "This is the final period! Used must equal ";
    std::string figure = base::LTrim(n);
    const std::size_t room = static_cast<std::size_t>(kHintRight - kHintLeft + 1) - text.size();
    if (figure.size() > room) figure.assign(room, '*');
    SayHint(21, text + figure);
  }
  FieldColors();
}

void HistoryEnterProc(std::uint8_t& fieldId, std::uint8_t& result) {
  const std::string p = Stripped(PriceText.view()), b = Stripped(BookText.view()), r = Stripped(ResidualText.view()),
                    y = Stripped(YTDText.view()), l = Stripped(LastYrsText.view());
  const double price = MoneyValue(p, ScreenRecord.PurchasePrice);
  const double residual = MoneyValue(r, ScreenRecord.ResidualValue);
  if (!TotalShown) {
    const double t = b == p ? 0.0 : price - residual - MoneyValue(b, ScreenRecord.BookValue);
    KeptTotal = t;
    FieldColors();
    screen::Say(63, 17, MoneyText(base::ValReal(base::StrReal(t, 0, 2))));
    TotalShown = true;
  }
  PriceText = MoneyText(price);
  BookText = MoneyText(price - residual - KeptTotal);
  ResidualText = MoneyText(residual);
  YTDText = MoneyText(MoneyValue(y, ScreenRecord.YTDDepreciation));
  LastYrsText = MoneyText(MoneyValue(l, ScreenRecord.LastYrsDepreciation));
  if (NumberText.empty()) return;
  if (NumberText.size() < 5) NumberText = std::string(5 - NumberText.size(), ' ') + NumberText.str();
  if (fieldId == 12) ShowUnitsLeft();
  result = kProcRedrawAll;
}

void DefineHistoryScreen() {
  // Must come before the bindings, which copy the defaults into the fields; the other default
  // options stay on.
  DefaultOptions |= kClearFirstKey;
  Create_Fields(16);
  Set_Table_Colors(E(1), E(2), E(1), E(2), E(3), E(4));
  Set_Esc_Exit(true);
  static const struct { int x, y; } kAt[16] = {{23, 7},  {54, 7},  {60, 7},  {23, 9},  {23, 10}, {23, 11},
                                               {23, 12}, {24, 13}, {23, 14}, {24, 15}, {23, 16}, {23, 17},
                                               {64, 13}, {63, 14}, {64, 15}, {64, 16}};
  for (int i = 1; i <= 16; ++i) {
    const auto id = static_cast<std::uint8_t>(i);
    // The links form a ring: up and left from field 1 lead to 16, down and right from 16 lead to
    // 1.
    const auto prev = static_cast<std::uint8_t>(i == 1 ? 16 : i - 1);
    const auto next = static_cast<std::uint8_t>(i == 16 ? 1 : i + 1);
    Add_Field(id, prev, next, prev, next, kAt[i - 1].x, kAt[i - 1].y);
  }
  const std::string money(13, '*');
  Field_String(1, ScreenRecord.AssetAccount, "**");
  Field_String(2, NumberText, "*****");
  Field_String(3, AddedDigitText, "*");
  Field_String(4, ScreenRecord.Description, std::string(30, '*'));
  Field_String(5, ScreenRecord.SerialNumber, std::string(25, '*'));
  Field_String(6, ScreenRecord.Location, std::string(25, '*'));
  Field_String(7, ScreenRecord.OtherInfo, std::string(25, '*'));
  Field_String(8, PriceText, money);
  Field_String(9, PurchaseDateText, "##*##*##");
  Field_String(10, ResidualText, money);
  Field_LongInt(11, &ScreenRecord.TotUnitsYield, "", 0, 2147483647);
  Field_LongInt(12, &ScreenRecord.YieldUnitsPer, "###########", 0, 2147483647);
  Field_String(13, BookText, money);
  Field_String(14, LastDeprDateText, "##*##*##");
  Field_String(15, YTDText, money);
  Field_String(16, LastYrsText, money);
  Set_Field_Defaults(9);
  // This replaces the options the field got when it was bound, so here right justification is the
  // only one left on.
  Set_Field_Options(1, kRightJust, OnlyNul(), OnlyNul());
  Set_Field_Options(2, kAutoAdvance, OnlyNul(), OnlyNul());
  const CharSet digits = MakeCharSet("-.0123456789");
  constexpr std::uint8_t kNumberFields[] = {8, 10, 13, 15, 16};
  for (std::uint8_t id : kNumberFields)
    Set_Field_Options(id, kMayBeEmpty | kRightJust | kClearFirstKey, digits, CharSet());
}

}  // namespace
}  // namespace browser

int main(int argc, char** argv) {
  using namespace browser;
  platform::RequireTerminal("history-browser");
  programs::InitModules(programs::ProgramKind::Browser);
  editor::EditInit();
  DateStringsInit();
  FieldTablesInit();
  programs::SetupProgram(argc, argv);
  DefineHistoryScreen();
  ClearScreenRecord();
  Set_Beep(false);
  engine::Set_Deleted_On();
  Set_Key_Proc(HistoryKeyProc);
  Set_Enter_Proc(HistoryEnterProc);
  TotalShown = false;
  NextField = 1;

  platform::ClrScr();
  QuitRequested = false;
  screen::PopObjLib(kHistoryScreens, kHistoryScreensSize, "QM300");
  std::string company = base::RTrim(programs::Config.CompanyName.view());
  base::Justify('C', 80, company);
  SayColors(E(3), E(1));
  screen::Say(1, 1, company);
  if (programs::CopyInUse) {
    HintColors();
    screen::Say(20, 20, "chgdasst not copied: in use by another program");
  }
  FieldColors();

  engine::Select(1);
  engine::GoTop();
  BlankMode = true;
  while (!QuitRequested) {
    Read_Table(1);
    while (NextField != 1) {
      if (NextField == 0) ExitProgram();
      Read_Table(NextField);
    }
  }
  ExitProgram();
}

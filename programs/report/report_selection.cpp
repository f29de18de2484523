/*
 * Asks for the report's selection on screen, brings the answers into the form of the stored fields
 * and keeps them in globals that outlive the questions. A range works in two stages: AskRange
 * installs RangeFilter on area 1, which compares the current Asset with the bounds, and
 * AskNarrowing may then fill in criteria that MatchesSelection tests one by one. SelectionCodes
 * links that form with the test, so it is built after the form has been read. RangeFilter reads
 * the globals at each call, so changing them later also changes a filter already set.
 */
#include "programs/report/report_selection.h"

#include "base/key_input.h"
#include "base/national.h"
#include "base/str_utils.h"
#include "engine/navigation.h"
#include "engine/work_area.h"
#include "platform/textwin.h"
#include "programs/common/company_startup.h"
#include "programs/common/records.h"
#include "screen/get_defs.h"
#include "screen/read_gets.h"

namespace programs {

std::string FileChoice;
std::string AsOfDate;
std::string RangeAnswer;
std::string RangeAccount;
std::string StartNumber, EndNumber;
std::string SerialCriterion, LocationCriterion, OtherCriterion;
std::string DateCriterion;
base::Real48 AmountCriterion, BookCriterion;
std::string SelectionCodes;
bool AtEnd = false;

namespace {

std::string Trimmed(std::string_view s) { return base::RTrim(s); }

// The first character of an answer after its trailing blanks are off, upper-cased.
char AnswerOf(const std::string& answer) {
  // Leading blanks stay, so " y" answers with a blank and is asked again. An empty answer gives
  // '\0', which none of the question loops accepts.
  const std::string t = Trimmed(answer);
  if (t.empty()) return '\0';
  return base::UpperAsciiChar(t[0]);
}

// The empty date as a date GET leaves it, or as it was set before the form.
bool BlankDate(const std::string& date) { return date.empty() || date == kBlankDate; }

// A text criterion: whole-text equality, upper-cased, trailing blanks off.
bool TextDiffers(const std::string& criterion, std::string_view field) {
  const std::string c = Trimmed(criterion);
  // A criterion left empty differs from nothing, so it refuses no record.
  if (c.empty()) return false;
  return base::UpperNationalCopy(Trimmed(field)) != base::UpperNationalCopy(c);
}

}  // namespace

std::string RangeAccountOf(std::string_view entry) {
  std::string a = base::UpperNationalCopy(Trimmed(entry));
  if (a.size() < 2) a.insert(a.begin(), ' ');
  return a;
}

std::string RangeBoundOf(std::string_view entry) {
  std::string b = Trimmed(entry);
  // The blanks in front make the order by character codes agree with the order of the numbers: "
  // 9" sorts before "   12", while a bare "9" would sort after "12".
  if (b.size() < 5) b.insert(0, 5 - b.size(), ' ');
  // Without this last blank the end bound "   12" would be a shorter prefix of the stored "   12
  // ", sort before it and shut asset 12 out of its own range.
  return b + " ";
}

std::string SelectionCodesOf() {
  std::string codes;
  if (!Trimmed(SerialCriterion).empty()) codes += '1';
  if (!Trimmed(LocationCriterion).empty()) codes += '2';
  if (!Trimmed(OtherCriterion).empty()) codes += '3';
  if (!BlankDate(DateCriterion)) codes += '4';
  // Zero stands for not filled in, so an amount of zero cannot be asked for; a negative one can.
  if (static_cast<double>(AmountCriterion) != 0) codes += '5';
  if (static_cast<double>(BookCriterion) != 0) codes += '6';
  return codes;
}

bool RangeFilter() {
  const std::string account = Asset.AssetAccount.str();
  const std::string number = Asset.AssetNumber.str();
  return account == RangeAccount && StartNumber <= number && number <= EndNumber;
}

bool MatchesSelection() {
  if (SelectionCodes.empty() || AtEnd) return true;
  // The criteria combine as "and": with the codes "15" both the serial number and the price must
  // match, and the first mismatch refuses the record.
  for (char code : SelectionCodes) {
    switch (code) {
      case '1':
        if (TextDiffers(SerialCriterion, Asset.SerialNumber.view())) return false;
        break;
      case '2':
        if (TextDiffers(LocationCriterion, Asset.Location.view())) return false;
        break;
      case '3':
        if (TextDiffers(OtherCriterion, Asset.OtherInfo.view())) return false;
        break;
      case '4':
        if (!BlankDate(DateCriterion) && Asset.PurchaseDate.str() != DateCriterion) return false;
        break;
      case '5':
        // The amounts must be exactly equal, with no tolerance for a cent.
        if (static_cast<double>(AmountCriterion) != 0 &&
            static_cast<double>(Asset.PurchasePrice) != static_cast<double>(AmountCriterion))
          return false;
        break;
      case '6':
        if (static_cast<double>(BookCriterion) != 0 &&
            static_cast<double>(Asset.BookValue) != static_cast<double>(BookCriterion))
          return false;
        break;
      default: break;
    }
  }
  return true;
}

void AskFileChoice() {
  char answer = '\0';
  do {
    platform::GotoXY(20, 4);
    platform::WriteLn("D E P R E C I A T I O N   R E P O R T");
    screen::SayGet(9, 6, "Do you want the current file or the history file? C/H ", screen::GetVar(FileChoice, 2),
                   screen::GetText, 2, 0);
    screen::ReadGets();
    answer = AnswerOf(FileChoice);
    // Keeps one character in the case it was typed, so "h " becomes "h" while answer holds 'H'.
    FileChoice = answer == '\0' ? std::string() : std::string(1, Trimmed(FileChoice)[0]);
  } while (answer != 'C' && answer != 'H');
  ReportOnHistory = answer == 'H';
}

void AskAsOfDate() {
  screen::SayGet(9, 7, "Enter \"As of\"  Date: ", screen::GetVar(AsOfDate, 8), screen::GetDate, 8, 0);
  screen::SetRequired();
  screen::Say(9, 21, "\"As Of\" date is the date depreciation was last calculated");
  screen::ReadGets();
  platform::GotoXY(38, 7);
  // The key is dropped whole: an extended key's scan code too.
  if (base::GetKey() == 0) base::GetKey();
}

void AskRange() {
  platform::GotoXY(1, 8);
  char answer = '\0';
  do {
    screen::SayGet(9, 8, "Do you want a range of assets or all assets? (R/A) ", screen::GetVar(RangeAnswer, 2),
                   screen::GetText, 2, 0);
    // The blanks at the end wipe out the rest of the longer as-of hint on this row.
    screen::Say(9, 21, "You can narrow the selection of assets to print          ");
    screen::ReadGets();
    answer = AnswerOf(RangeAnswer);
  } while (answer != 'A' && answer != 'R');
  if (answer == 'A') {
    // All assets: the table stays on its first visible record in key order.
    SelectionCodes.clear();
    return;
  }
  screen::SayGet(9, 9, "Enter Asset Account: ", screen::GetVar(RangeAccount, 3), screen::GetText, 3, 0);
  screen::SayGet(9, 10, "Enter Starting Asset Number: ", screen::GetVar(StartNumber, 6), screen::GetText, 6, 0);
  screen::SayGet(9, 11, "Enter Ending Asset Number: ", screen::GetVar(EndNumber, 6), screen::GetText, 6, 0);
  screen::ReadGets();
  // The entries are converted before the filter is set and the table moved, because RangeFilter
  // compares these globals as they stand.
  RangeAccount = RangeAccountOf(RangeAccount);
  StartNumber = RangeBoundOf(StartNumber);
  EndNumber = RangeBoundOf(EndNumber);
  engine::Select(1);
  // StartYearEnd recognizes a ranged report by this very function being the area's filter; under
  // another function it would record the run as covering all assets.
  engine::Set_Filter_To(RangeFilter);
  engine::GoTop();
  std::string narrow;
  char yesNo = '\0';
  do {
    screen::SayGet(9, 13, "Do you want to narrow selection further? Y/N ", screen::GetVar(narrow, 2), screen::GetText,
                   2, 0);
    screen::ReadGets();
    yesNo = AnswerOf(narrow);
  } while (yesNo != 'Y' && yesNo != 'N');
  // Every way out of AskRange sets or clears SelectionCodes, so codes from an earlier selection
  // cannot narrow this one.
  if (yesNo == 'Y') AskNarrowing();
  else SelectionCodes.clear();
}

void AskNarrowing() {
  // Emptied first, so that a field passed over in the form counts as not filled in.
  SerialCriterion.clear();
  LocationCriterion.clear();
  OtherCriterion.clear();
  DateCriterion.clear();
  AmountCriterion = 0.0;
  BookCriterion = 0.0;
  screen::SayGet(11, 14, "Serial No.: ", screen::GetVar(SerialCriterion, 25), screen::GetText, 25, 0);
  screen::SayGet(11, 15, "Location: ", screen::GetVar(LocationCriterion, 25), screen::GetText, 25, 0);
  screen::SayGet(11, 16, "Other Info: ", screen::GetVar(OtherCriterion, 25), screen::GetText, 25, 0);
  screen::SayGet(11, 17, "Purchase Date: ", screen::GetVar(DateCriterion, 10), screen::GetDate, 10, 0);
  screen::SayGet(11, 18, "Purchase Amount: ", AmountCriterion, screen::GetReal, 12, 2);
  screen::SayGet(11, 19, "Book Value: ", BookCriterion, screen::GetReal, 12, 2);
  screen::ReadGets();
  SelectionCodes = SelectionCodesOf();
}

}  // namespace programs

// The depreciation report's selection: the file, the as-of date, a range of
// one account's asset numbers or all assets, and after a range six further
// criteria that narrow it. The range is an engine filter on the report's
// table (RangeFilter); the narrowing is tested by the printing loop
// (MatchesSelection) on the record it stands on.
#pragma once
#include <string>
#include <string_view>

#include "base/real48.h"

namespace programs {

// The selection values of the run.
extern std::string FileChoice;   // 'C' current file, 'H' history (either case)
extern std::string AsOfDate;     // "MM/DD/YY"
extern std::string RangeAnswer;  // 'R' range, 'A' all
extern std::string RangeAccount;            // two characters, upper-cased
extern std::string StartNumber, EndNumber;  // number right-justified in 5, then a blank
extern std::string SerialCriterion, LocationCriterion, OtherCriterion;
extern std::string DateCriterion;
extern base::Real48 AmountCriterion, BookCriterion;
// The digits '1' to '6' of the criteria filled in; empty: no narrowing.
extern std::string SelectionCodes;
// The printing loop ran into the end of the table looking for a record.
extern bool AtEnd;

// The range account of an entry: trailing blanks off, upper-cased by the
// national rule, a blank put before a one-character (or empty) code.
std::string RangeAccountOf(std::string_view entry);
// A range bound of an entry: trailing blanks off, blanks in front up to 5
// characters (a longer entry is kept whole), then one blank.
std::string RangeBoundOf(std::string_view entry);
// The selection codes of the six criteria as they stand.
std::string SelectionCodesOf();

// The engine filter of a range: the asset's account as stored equals
// RangeAccount and its number lies from StartNumber to EndNumber by
// character codes.
bool RangeFilter();
// The narrowing test of the current record of area 1 (true without codes
// and at the end of the table).
bool MatchesSelection();

// The questions, each repeated until it gets an answer it knows.
// The file question; sets ReportOnHistory.
void AskFileChoice();
// The as-of date (it cannot be left empty), then one key that is dropped.
void AskAsOfDate();
// All or a range; a range sets the filter on area 1, goes to its top and
// asks whether to narrow it.
void AskRange();
// The form of the six narrowing criteria; builds SelectionCodes.
void AskNarrowing();

}  // namespace programs

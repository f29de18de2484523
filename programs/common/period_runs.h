// How far the period's calculation and posting got, kept in state files
// (programs/common/state_file.h) in the company's directory beside date.lst.
//
// "calc.run" holds the period date of a calculation that has been confirmed
// but has not finished: it is put in place before date.lst is replaced and
// removed at the program's end once every asset is calculated. While it is there, the period it
// names may be calculated again (which completes it), and nothing is posted.
//
// "post.run" holds the period date of a posting whose journal was printed
// whole but whose assets are not all posted yet: it is put in place after
// the journal has been taken by the printer and before the first asset is
// posted, and removed at the program's end once every asset is posted. While it is there, the
// posting of that period posts the rest without printing the journal again,
// and no new period is calculated.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace programs {

extern const char* const kCalcRunName;  // "calc.run"
extern const char* const kPostRunName;  // "post.run"

// The exit status of a program that refused its run with a box.
inline constexpr int kRunRefused = 1;

// The period date the state file name holds (its first line, empty when it
// has none), nothing when there is no such file. A failure to read it ends
// the program with a one-line message and the operating system's code.
std::optional<std::string> PeriodRunOf(const char* name);

// The last day of the month of a date in the national display form, in the
// same form (MonthEnd on its month-first form).
std::string MonthEndOf(std::string_view date);

// The two dates (display form) are of the same month; false unless both are
// valid dates.
bool SameMonth(std::string_view d1, std::string_view d2);

// For a run whose last asset is done: the state file name is removed when
// the program ends, after its tables are closed (a failure to remove it is
// a one-line message and the code as exit status). note, when given, is
// called after it.
void RemovePeriodRunAtExit(const char* name, void (*note)() = nullptr);

// An Esc box, then the end of the program with kRunRefused.
[[noreturn]] void RefuseRun(std::string_view text);

}  // namespace programs

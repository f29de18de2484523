// date.lst: the period date of the last calculation, one line "MM/DD/YY"
// ended by CR LF in the company's directory. The calculation program reads
// it at start-up and replaces it once the run is confirmed; the posting
// program reads it for the journal.
//
// The file is read with CR LF, LF or CR line ends; its first line counts, at
// most 10 characters of it. It is replaced whole: the new date goes into a
// new file beside it, which is renamed over date.lst only once it is written
// and on disk, so date.lst always holds either the old date or the new one
// (a state file, programs/common/state_file.h).
#pragma once
#include <string>
#include <string_view>

namespace programs {

extern const char* const kDateListName;  // "date.lst"

// Reads the first line of date.lst (ended by CR LF, LF or CR; cut to 10
// characters) into date: 0, or the operating system's code (2 when there is
// no date.lst).
int ReadDateList(std::string& date);

// Makes ready to replace date.lst: 5 when date.lst is read-only, else the
// code of creating the new file beside it (0 when it is ready); new files
// that killed runs left are erased first. The new file is erased at the end
// of the program unless CommitDateList put it in place.
int PrepareDateList();
// Writes date and CR LF into the new file and renames it over date.lst: 0 or
// the code of the step that failed (the new file is then erased and date.lst
// is as it was).
int CommitDateList(std::string_view date);
// Erases the new file (also done at the program's end).
void DiscardDateList();

// A one-line message on the screen, then the end of the program with code.
[[noreturn]] void DateListFailure(std::string_view what, int code);

}  // namespace programs

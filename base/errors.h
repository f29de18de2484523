// The shared error state, the one numbering of error codes with their texts,
// and the error display that halts the program.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// The error state (one per program).
extern std::uint16_t ErrorCode;   // 0 = no error
extern std::string ErrorMsg;      // at most 255 characters; may hold CR LF
extern bool ShowErrors;           // raising an error calls ShowErrorAndHalt
extern bool WaitAfterError;       // the display waits for a key
extern void (*ErrorHook)();       // replaces the whole display when set

// The constant text of a code ("Undefined error" for codes not in the table).
std::string_view ErrorText(int code);

// Stores code and text (text is copied first, so ErrorMsg itself may be
// passed), then calls ShowErrorAndHalt while ShowErrors is set. The code is
// one of base/error_codes.h or a DOS code as the platform layer returns it.
// Every module's own setter (SetDbfError, SetMemoError, ...) has exactly this
// contract.
void SetBaseError(int code, std::string_view text);

// SetBaseError with the heading the error display shows in place of the
// code's own text: a damaged table or memo file raises the corrupt-file code
// 222, whose text names an index. The heading goes with this error only.
void SetBaseErrorHeaded(int code, std::string_view heading, std::string_view text);

// Returns ErrorMsg and empties it.
std::string TakeErrorMsg();

// The first error of a run of steps, kept through the steps and clean-ups
// after it, which may clear the error state or raise errors of their own:
//   base::FirstError first;
//   first.Note();     // after each step: takes the error if none is kept yet
//   ... clean-up ...
//   first.PutBack();  // the kept error is the error state again (not shown)
// With no error kept, PutBack leaves the error state as the clean-up left it.
struct FirstError {
  std::uint16_t Code = 0;
  std::string Msg;
  void Note() {
    if (Code != 0 || ErrorCode == 0) return;
    Code = ErrorCode;
    Msg = ErrorMsg;
  }
  void PutBack() const {
    if (Code == 0) return;
    ErrorCode = Code;
    ErrorMsg = Msg;
  }
};

// The error display: writes "Program halted." with the code, its text and the
// message at the top of the screen and ends the program with the code as exit
// code, after the exit chain. Returns only when ErrorHook is set or ErrorCode
// is 0.
void ShowErrorAndHalt();

}  // namespace base

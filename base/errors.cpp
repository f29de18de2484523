#include "base/errors.h"

#include <cstddef>

#include "base/key_input.h"
#include "platform/presenter.h"
#include "platform/process.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace base {

std::uint16_t ErrorCode = 0;
std::string ErrorMsg;
bool ShowErrors = true;
bool WaitAfterError = false;
void (*ErrorHook)() = nullptr;

namespace {

constexpr std::size_t kMaxErrorMsg = 255;

struct CodeText {
  std::uint16_t code;
  const char* text;
};

// The error texts. Codes not listed read "Undefined error"; 1203 to 1299
// are handled in ErrorText.
constexpr CodeText kTexts[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {9, "Memory block address invalid"},
    {10, "Environment invalid"},
    {11, "Format invalid"},
    {12, "Invalid file access code"},
    {13, "Data invalid"},
    {14, "Unknown unit"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "Too many open files"},
    {19, "Disk write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "CRC error in data"},
    {24, "Bad drive request structure length"},
    {25, "Disk seek error"},
    {26, "Unknown media type"},
    {27, "Disk sector not found"},
    {28, "Printer out of paper"},
    {29, "Device write fault"},
    {30, "Device read fault"},
    {31, "General failure"},
    {32, "File sharing violation"},
    {33, "File lock violation"},
    {34, "Disk change invalid"},
    {35, "File Control Block unavailable"},
    {36, "File sharing buffer overflow"},
    {50, "Unsupported network request"},
    {51, "Remote machine not listening"},
    {52, "Duplicate name on network"},
    {53, "Network name not found"},
    {54, "Network busy"},
    {55, "Device no longer exists on network"},
    {56, "Net-Bios command limit exceeded"},
    {57, "Error in network adapter hardware"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Remote adapter incompatible"},
    {100, "Disk read error"},
    {101, "Disk write error (probable cause: not enough space on disk)."},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "File already open or hardware failure"},
    {200, "Division by zero error"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay-manager not installed"},
    {209, "Overlay file read error"},
    {210, "Not a dBASE data file"},
    {211, "Invalid database field type encountered"},
    {212, "Request beyond range"},
    {213, "End of file found unexpectedly"},
    {214, "File already in use"},
    {215, "No database in use"},
    {216, "Invalid size"},
    {217, "Insufficient memory"},
    {218, "Invalid pointer specified"},
    {219, "Cannot duplicate file handle"},
    {220, "Invalid parameter"},
    {221, "Index file not open"},
    {222, "Corrupted index file"},
    {223, "Index version mismatch"},
    {224, "Cyclical relationship detected"},
    {225, "Exclusive Use() required"},
    {226, "BROWSE not active"},
    {227, "Insufficient disk space "},
    {239, "Missing colon in time"},
    {240, "Non-numeric character in time"},
    {241, "Invalid time specified"},
    {242, "Negative time specified"},
    {243, "TimeDiff result negative"},
    {254, "Korvel internal error"},
    {1003, "Invalid memo address"},
    {1004, "Disk full"},
    {1005, "Memo file write error"},
    {1007, "Memo file is already open"},
    {1012, "Insufficient disk space to pack memo file"},
    {1017, "Cannot lock memo file"},
    {1018, "Cannot unlock memo file"},
    {1019, "Invalid memo operation: database not open or no memo field in database"},
    {1100, "Not a valid operation on Linked List"},
    {1101, "Virtual File Manager Unit not Linked in"},
    {1102, "Virtual File Memory Management Error"},
    {1103, "Invalid Operation "},
    {1200, "Record not locked"},
    {1201, "File not locked"},
    {1202, "Semaphore file error"},
    {1300, "File format not supported"},
};

// The heading of the error last raised, when it is not its code's text; it
// holds while the error state is still that error (a code or message set
// afterwards by hand drops it).
struct HeadedError {
  std::uint16_t code = 0;
  std::string msg;
  std::string heading;
};
HeadedError headed;

// The code right-aligned in three characters; wider codes take their width.
std::string CodeField(std::uint16_t code) {
  std::string digits = std::to_string(code);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

// The screen rows that writing text and a line end takes from column 1 of
// an 80-column window: a row per line end, and one more each time a line
// runs past the last column (the cursor then goes on to the next row at
// once, so a line of exactly 80 characters takes two rows). The control
// characters move the cursor as the window's writes do.
int RowsWritten(std::string_view text) {
  int rows = 1, col = 1;
  for (char ch : text) {
    switch (static_cast<unsigned char>(ch)) {
      case 7: break;
      case 8:
        if (col > 1) --col;
        break;
      case 10: ++rows; break;
      case 13: col = 1; break;
      default:
        if (++col > 80) {
          col = 1;
          ++rows;
        }
    }
  }
  return rows;
}

}  // namespace

std::string_view ErrorText(int code) {
  if (code >= 1203 && code <= 1299) return "Network Error";
  for (const CodeText& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Undefined error";
}

void SetBaseError(int code, std::string_view text) { SetBaseErrorHeaded(code, {}, text); }

void SetBaseErrorHeaded(int code, std::string_view heading, std::string_view text) {
  std::string copy(text.substr(0, kMaxErrorMsg));
  ErrorCode = static_cast<std::uint16_t>(code);
  ErrorMsg = std::move(copy);
  headed = {ErrorCode, ErrorMsg, std::string(heading)};
  if (ShowErrors) ShowErrorAndHalt();
}

std::string TakeErrorMsg() {
  std::string msg = std::move(ErrorMsg);
  ErrorMsg.clear();
  return msg;
}

void ShowErrorAndHalt() {
  if (ErrorHook != nullptr) {
    ErrorHook();
    return;
  }
  if (ErrorCode == 0) return;

  const bool ownHeading = !headed.heading.empty() && headed.code == ErrorCode && headed.msg == ErrorMsg;
  const std::string_view text = ownHeading ? std::string_view(headed.heading) : ErrorText(ErrorCode);
  platform::WriteLn("\x07");

  std::string heading = "Error # " + CodeField(ErrorCode) + " (";
  heading.append(text);
  heading += ")";

  // The rows of the message, and those of a heading too wide for one row:
  // long messages (paths are never cut) and long error texts wrap, and the
  // window must hold every row, or the first ones scroll away.
  int lines = RowsWritten(ErrorMsg) + RowsWritten(heading) - 1;
  if (WaitAfterError) ++lines;

  // A window that does not fit leaves the whole screen as the window.
  if (lines + 5 <= platform::VideoRows()) {
    platform::Window(1, 1, 80, lines + 5);
  } else {
    platform::Window(1, 1, 80, platform::VideoRows());
  }
  platform::TextColor(14);
  platform::TextBackground(0);
  platform::ClrScr();

  platform::WriteLn();
  platform::WriteLn("Program halted.");
  platform::WriteLn(heading);
  platform::WriteLn(TakeErrorMsg());

  const std::string dashes(80, '-');
  if (WaitAfterError) {
    platform::WriteLn("Press any key to continue.");
    platform::Write(dashes);
    while (KeyWaiting()) GetKey();
    GetKey();  // waits for the key
    while (KeyWaiting()) GetKey();
  } else {
    platform::Write(dashes);
  }

  platform::Window(1, 1, 80, 25);
  platform::GotoXY(1, lines + 6);
  platform::Present();  // the display shows before the program ends
  platform::Halt(ErrorCode);
}

}  // namespace base

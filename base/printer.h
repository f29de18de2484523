// The printer output device: text written to it goes to the printer port
// (platform/printer_port.h names the sinks: LPT1 is the file "LPT1.PRN" in
// the current directory unless the variable LPT1 says otherwise) a buffer at
// a time -- the text of one write (a whole page from the page buffer), or
// 64 KiB of a longer one -- with the printer status checked before and after
// each transfer. While the printer is not ready the status, or the port's
// trouble ("LPT1: no space left on device"), is shown on the top screen line
// and the device waits until it is ready or the user presses Esc; printing
// then goes on from the first byte the printer did not take. The same text
// can be echoed to the screen and copied to an alternate file.
//
// The port is not touched at start-up: its sink opens with the first byte
// printed (a status query only asks whether it could), and closes at the
// module's exit. A spooler's failures are reported when the program ends.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video.h"

namespace base {

// Settings and state.
extern std::uint16_t PrinterPort;     // BIOS printer number, 0 = LPT1
extern bool PrinterOn;                // text written goes to the printer
extern bool PrinterEcho;              // text written is also shown on the screen
extern bool AltFileOn;                // text written is also copied to AltFile
extern std::string AltFileName;       // at most 79 characters
extern int AltFile;                   // platform file handle; -1 closed (the
                                      // program opens it with platform/files.h)
extern std::uint8_t PrinterWaitFlag;  // 0 ready at the last test; 159 or 160
                                      // while a byte waits for the printer

constexpr std::size_t kPrinterBufferSize = 65536;

// The device's write operations: the text collects in the buffer, which goes
// to PrinterOutput when full and at the end of every write.
void PrinterWrite(std::string_view text);
void PrinterWriteLn(std::string_view text = {});  // text, then CR LF

// The status of printer `port` (0 = LPT1): 16 ready; 0 I/O error without
// paper-out ("Printer NOT selected."); 32 I/O error and paper-out ("Paper
// OUT."); 64 any other state ("Not Selected or Paper Out.").
std::uint8_t PrinterStatus(std::uint16_t port);

// While PrinterWaitFlag is not 0: shows the status (the port's trouble when
// it has one) and " Waiting for printer.  Press <Esc> to abort." on the top
// row, waits for the printer or Esc, and puts the row and the cursor back.
// Esc raises 160 "Program Aborted by User due to Printer Error."; a wait that
// no key can end (no terminal, no keys left in the script) raises 160 with
// the trouble, or the status text, as the message; otherwise ErrorCode
// becomes 0.
void WaitForPrinter();

// The top screen row lent to a printer prompt: its cells, the text window and
// the cursor. TakeTopRow keeps them, makes the whole screen the window and puts
// the cursor in its top left cell; PutBackTopRow restores all three.
struct TopRowKeep {
  platform::Cell cells[platform::kScreenCols];
  int left, top, right, bottom;
  int x, y;
};
void TakeTopRow(TopRowKeep& keep);
void PutBackTopRow(const TopRowKeep& keep);

// The device's output routine: passes the buffered bytes on (echo, printer,
// alternate file) and empties the buffer. While ErrorCode is 160 (printing was
// aborted) the printer part drops everything. ErrorCode is 0 afterwards unless
// the alternate file failed ("Output error, alternate file: " and its name).
void PrinterOutput();

// The module's error setter, with the contract of SetBaseError.
void SetPrinterError(int code, std::string_view text);

// A print job whose loss must be known before the program goes on:
// BeginPrintJob marks its start; EndPrintJob closes the printer port's sink
// (a spooler's input is closed and the spooler waited for, platform/
// printer_port.h) and raises 160 with the last failure's text when printing
// failed since the mark (a spooler that ended early, failed, wrote errors or
// had to be ended). The failures are still reported when the program ends.
void BeginPrintJob();
void EndPrintJob();

// Ready tests for the BIOS port port - 1. LptReady (port 1 to 4, another
// value counts as 1): selected and not out of paper. PrinterReady (port 1 to
// 3, another value counts as 1): of the selected and paper-out bits exactly
// selected is set.
bool LptReady(std::uint8_t port);
bool PrinterReady(std::uint8_t port);

// Joins the exit chain and sets the device up (the printer port itself stays
// untouched). The exit closes the device, the port's sink and AltFile, and
// discards any error of those closes.
void PrinterDriverInit();
void PrinterDriverExit();

}  // namespace base

// The printer ports LPT1 to LPT3 (port numbers 0 to 2, as the PC BIOS counts
// them) and their sinks. Each port's sink is named by the environment variable
// of its name, read when the port is first used:
//
//   LPT1=/path/to/file    the bytes are appended to the file (created when
//                         missing)
//   LPT1=|lpr -P office   a spooler command: the text after '|' is split on
//                         blanks and tabs into the program and its arguments,
//                         run directly (no shell, no quoting, no expansion)
//                         with the printed bytes on its standard input; its
//                         own output goes to /dev/null
//
// With no setting (or an empty one), LPT1 appends to the file "LPT1.PRN" in
// the current directory; LPT2 and LPT3 have no printer. A sink is opened at
// the first status query or byte sent to its port, never at start-up, so a
// program that never prints never touches it; it stays open until
// ClosePrinterPort or ClosePrinterPorts (the printer module's exit).
//
// Status bytes follow the BIOS printer service: a ready port reads 90h
// (not busy, selected). A sink that cannot be opened or written reads 08h
// (I/O error, not selected) and takes no bytes; a file sink is tried again at
// the next use, a spooler command only after the port is closed.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

constexpr int kPrinterPorts = 3;
constexpr const char* kDefaultLpt1File = "LPT1.PRN";

// Status bits.
constexpr std::uint8_t kPrnTimeOut = 0x01;
constexpr std::uint8_t kPrnIoError = 0x08;
constexpr std::uint8_t kPrnSelected = 0x10;
constexpr std::uint8_t kPrnPaperOut = 0x20;
constexpr std::uint8_t kPrnAcknowledge = 0x40;
constexpr std::uint8_t kPrnNotBusy = 0x80;

// The status of a port (BIOS printer function 02h). Opens the sink when it is
// not open yet. A port outside 0..2 reads 08h.
std::uint8_t PrinterPortStatus(int port);

// Sends one byte (BIOS printer function 00h) and returns the status after it.
std::uint8_t PrinterPortWrite(int port, std::uint8_t byte);
// Whether the status after a byte says it was taken: kPrnSelected set and
// none of kPrnTimeOut, kPrnIoError and kPrnPaperOut.
constexpr bool PrinterByteTaken(std::uint8_t status) {
  return (status & (kPrnSelected | kPrnTimeOut | kPrnIoError | kPrnPaperOut)) == kPrnSelected;
}

// Closes a port's sink (a spooler's input is closed and the spooler waited
// for); the next use opens it again from the setting.
void ClosePrinterPort(int port);
void ClosePrinterPorts();

// Whether a port's sink is open now.
bool PrinterPortOpen(int port);

// The sink setting a port would use: the variable's value, or for LPT1 the
// default file name; empty when the port has no printer.
std::string PrinterSinkSetting(int port);

// Simulated printer states for tests; they stay until changed. While one is
// set, the port reports it and takes no byte (the sink is not touched):
//   Busy      status 10h (selected, busy); a byte sent times out (11h)
//   PaperOut  status 38h (paper out, selected, I/O error); a byte sent 39h
//   TimeOut   status 00h (no answer); a byte sent times out (01h)
enum class PrinterFault { None, Busy, PaperOut, TimeOut };
void SimulatePrinterFault(int port, PrinterFault fault);
PrinterFault SimulatedPrinterFault(int port);

}  // namespace platform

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
//                         own output goes to /dev/null, its error output is
//                         kept for the failure report
//
// With no setting (or an empty one), LPT1 appends to the file "LPT1.PRN" in
// the current directory; LPT2 and LPT3 have no printer. A sink is opened at
// the first byte sent to its port, never at start-up and never by a status
// query, so a program that never prints a byte makes no file and starts no
// print job; it stays open until ClosePrinterPort or ClosePrinterPorts (the
// printer module's exit).
//
// Status bytes follow the BIOS printer service: a ready port reads 90h
// (not busy, selected). A status query answers whether the sink could take
// bytes now (the file, or its directory, may be written; the spooler's
// program is there to run; an open sink whose spooler is still running) and
// reads 08h (I/O error, not selected) otherwise. A sink that cannot be
// opened reads 08h and takes no bytes; it is tried again at the next status
// query or byte, a spooler that failed to start as well. A file sink is
// named exactly as the setting spells it: no other case of its letters is
// looked for.
//
// A sink whose write failed (a full disk, an I/O error), and a spooler that
// ended or stopped reading while its port was open, is closed and leaves the
// port in trouble: it reads 08h, takes no byte and PrinterPortTrouble names
// the cause ("LPT1: no space left on device") until the cause is gone -- a
// file whose file system has free space again after it was full, or whose
// size is below the process's file size limit again -- or until the port is
// closed. A broken printout is never continued silently in a new file write
// or a new print job.
//
// Printing failures: a spooler that ends with a non-zero status or by a
// signal, writes anything on its error output, ends before its input was
// closed, or has to be ended because it does not finish is noted; the notes
// are reported on the standard error output when the program ends (after
// the terminal is put back), each saying that the printout may be lost.
//
// Closing a spooler's port closes its input and waits for it to finish, at
// most SpoolerWait() milliseconds (10 s unless set); a signal that comes
// meanwhile ends the wait. A spooler still running then is ended (SIGTERM,
// then SIGKILL). While the program ends, the wait comes only after the
// terminal has been put back (FinishPrinterSpoolers), so a spooler that
// hangs never leaves the terminal raw.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
// Sends count bytes at once, as one transfer to the sink (the bytes of a
// page, say), and returns the status after them: ready only when the sink
// took them all. taken tells how many it took; a write that fails part of
// the way has taken the bytes before the one it refused, and nothing after.
std::uint8_t PrinterPortWriteBlock(int port, const void* bytes, std::size_t count, std::size_t& taken);
// Whether the status after a byte says it was taken: kPrnSelected set and
// none of kPrnTimeOut, kPrnIoError and kPrnPaperOut.
constexpr bool PrinterByteTaken(std::uint8_t status) {
  return (status & (kPrnSelected | kPrnTimeOut | kPrnIoError | kPrnPaperOut)) == kPrnSelected;
}

// Closes a port's sink (a spooler's input is closed and the spooler waited
// for, as above); the next use opens it again from the setting.
void ClosePrinterPort(int port);
void ClosePrinterPorts();

// Whether a port's sink is open now.
bool PrinterPortOpen(int port);
// The cause of the port's trouble (above), "LPT1: " and what failed; empty
// while it has none.
std::string PrinterPortTrouble(int port);
// The transfers made to sinks so far (each write call of the system), for
// tests that see how the bytes went out.
std::uint64_t PrinterPortTransfers();
// The process id of a port's running spooler; 0 when none.
int PrinterSpoolerPid(int port);

// The longest wait for a spooler to finish after its input is closed.
void SetSpoolerWait(int ms);
int SpoolerWait();

// The printing failures noted so far (emptied).
std::vector<std::string> TakePrinterFailures();
// How many printing failures were noted since the program started (taking
// them does not lower it), after spoolers that have ended are looked at; and
// the text of the last one.
long PrinterFailuresNoted();
std::string LastPrinterFailure();

// The end of the program, after the terminal is put back (the process module
// calls it): closes every port, waits for the spoolers as above (a note on
// the standard error output says so while one has not finished), and writes
// every printing failure there, one line each, starting "Printing failed: ".
void FinishPrinterSpoolers();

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

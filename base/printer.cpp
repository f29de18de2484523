#include "base/printer.h"

#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace base {

std::uint16_t PrinterPort = 0;
bool PrinterOn = false;
bool PrinterEcho = false;
bool AltFileOn = false;
std::string AltFileName;
int AltFile = -1;
std::uint8_t PrinterWaitFlag = 0;

namespace {

constexpr std::uint16_t kAborted = 160;
constexpr std::uint16_t kPaperOutWait = 159;
constexpr int kFileNotOpen = 103;
constexpr std::uint8_t kEsc = 27;

std::string gBuffer;  // the device's buffer, at most kPrinterBufferSize bytes
bool gInitialised = false;
long gFailuresAtJobStart = 0;  // the spooler failures noted when the print job began
void (*gSavedExit)() = nullptr;

// The wait flag after a byte was sent. A byte counts as taken only when the
// printer is selected with no I/O error, no paper-out and no time-out: a
// time-out means the byte never went out, so it is sent again.
std::uint8_t FlagAfterSend(std::uint8_t status) {
  if (platform::PrinterByteTaken(status)) return 0;
  if ((status & (platform::kPrnIoError | platform::kPrnPaperOut)) == (platform::kPrnIoError | platform::kPrnPaperOut))
    return kPaperOutWait;
  return kAborted;
}

const char* StatusText(std::uint8_t status) {
  switch (status) {
    case 0: return "Printer NOT selected.";
    case 32: return "Paper OUT.";
    case 64: return "Not Selected or Paper Out.";
    default: return "";
  }
}

void CloseDevice() {
  gBuffer.clear();
  platform::ClosePrinterPorts();
  if (AltFile >= 0) platform::FileClose(AltFile);  // errors of the close are dropped
  AltFile = -1;
}

void PrinterExit() {
  ExitProc = gSavedExit;
  gInitialised = false;
  CloseDevice();
}

// Sends the buffered bytes to the printer in one transfer, the status
// checked before and after it; while the printer is not ready it waits, and
// then sends the rest from the first byte the printer did not take. Returns
// false when printing was aborted (the rest is dropped).
bool SendToPrinter(const std::string& bytes) {
  if (ErrorCode == kAborted) return false;
  if (bytes.empty()) return true;
  PrinterWaitFlag = PrinterStatus(PrinterPort) == 16 ? 0 : kAborted;
  std::size_t sent = 0;
  do {
    WaitForPrinter();
    if (ErrorCode == kAborted) return false;
    std::size_t taken = 0;
    PrinterWaitFlag =
        FlagAfterSend(platform::PrinterPortWriteBlock(PrinterPort, bytes.data() + sent, bytes.size() - sent, taken));
    sent += taken;
  } while (PrinterWaitFlag != 0);
  return true;
}

// What the wait prompt says of the printer: the port's trouble when it has
// one ("LPT1: no space left on device."), cut so that the wait text still
// fits the row; else the status text.
std::string StatusLine(std::uint8_t status, const std::string& trouble, std::size_t room) {
  if (trouble.empty()) return StatusText(status);
  std::string line = trouble + ".";
  if (line.size() > room) line.resize(room);
  return line;
}

}  // namespace

void SetPrinterError(int code, std::string_view text) { SetBaseError(code, text); }

void BeginPrintJob() { gFailuresAtJobStart = platform::PrinterFailuresNoted(); }

void EndPrintJob() {
  platform::ClosePrinterPort(PrinterPort);
  if (platform::PrinterFailuresNoted() > gFailuresAtJobStart) SetPrinterError(kAborted, platform::LastPrinterFailure());
}

std::uint8_t PrinterStatus(std::uint16_t port) {
  std::uint8_t raw = platform::PrinterPortStatus(port);
  const std::uint8_t ioError = platform::kPrnIoError, paperOut = platform::kPrnPaperOut;
  if ((raw & (platform::kPrnSelected | ioError | paperOut)) == platform::kPrnSelected) return 16;
  if ((raw & (ioError | paperOut)) == ioError) return 0;
  if ((raw & (ioError | paperOut)) == (ioError | paperOut)) return 32;
  return 64;
}

void TakeTopRow(TopRowKeep& keep) {
  keep.x = platform::WhereX();
  keep.y = platform::WhereY();
  keep.left = platform::WindowLeft();
  keep.top = platform::WindowTop();
  keep.right = platform::WindowRight();
  keep.bottom = platform::WindowBottom();
  platform::GetCells(0, keep.cells, platform::kScreenCols);
  platform::Window(1, 1, platform::kScreenCols, platform::VideoRows());
  platform::GotoXY(1, 1);
}

void PutBackTopRow(const TopRowKeep& keep) {
  platform::PutCells(0, keep.cells, platform::kScreenCols);
  platform::Window(keep.left, keep.top, keep.right, keep.bottom);
  platform::GotoXY(keep.x, keep.y);
}

void WaitForPrinter() {
  if (PrinterWaitFlag == 0) return;
  std::uint8_t status = PrinterStatus(PrinterPort);

  // The prompt goes on the top screen row whatever text window is current.
  constexpr std::string_view kWaitText = " Waiting for printer.  Press <Esc> to abort.";
  TopRowKeep keep;
  TakeTopRow(keep);
  platform::ClrEol();
  platform::Write(StatusLine(status, platform::PrinterPortTrouble(PrinterPort),
                             static_cast<std::size_t>(platform::kScreenCols) - kWaitText.size()));
  platform::Write(kWaitText);

  // KeyWaiting shows the screen and sleeps a little while the loop only
  // waits, so the prompt appears and the wait does not spin. With no key
  // to come (no terminal, the key script used up) nobody can end the wait:
  // the printing is aborted, with the printer's trouble as the message.
  std::uint8_t key = 0;
  bool nobodyThere = false;
  do {
    if (KeyWaiting()) {
      key = GetKey();
      if (key == 0) {
        GetKey();  // the scan code of an extended key is not a key of its own
      }
    } else if (!platform::KeysCanCome()) {
      status = PrinterStatus(PrinterPort);
      nobodyThere = status != 16;
      if (nobodyThere) break;
    }
  } while (PrinterStatus(PrinterPort) != 16 && key != kEsc);

  PutBackTopRow(keep);
  if (key == kEsc) {
    SetPrinterError(kAborted, "Program Aborted by User due to Printer Error.");
  } else if (nobodyThere) {
    const std::string trouble = platform::PrinterPortTrouble(PrinterPort);
    SetPrinterError(kAborted, trouble.empty() ? std::string(StatusText(status)) : trouble);
  } else {
    ErrorCode = 0;
  }
}

void PrinterOutput() {
  if (gBuffer.empty()) return;
  std::string bytes;
  bytes.swap(gBuffer);
  if (PrinterEcho) platform::Write(bytes);
  if (PrinterOn && !SendToPrinter(bytes)) return;
  int io = 0;
  if (AltFileOn) io = AltFile >= 0 ? platform::FileWrite(AltFile, bytes.data(), bytes.size()) : kFileNotOpen;
  ErrorCode = 0;
  if (io != 0) SetPrinterError(io, "Output error, alternate file: " + AltFileName);
}

void PrinterWrite(std::string_view text) {
  while (!text.empty()) {
    std::size_t room = kPrinterBufferSize - gBuffer.size();
    std::size_t n = text.size() < room ? text.size() : room;
    gBuffer.append(text.substr(0, n));
    text.remove_prefix(n);
    if (gBuffer.size() >= kPrinterBufferSize) PrinterOutput();
  }
  PrinterOutput();
}

void PrinterWriteLn(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  PrinterWrite(line);
}

bool LptReady(std::uint8_t port) {
  if (port < 1 || port > 4) port = 1;
  std::uint8_t raw = platform::PrinterPortStatus(port - 1);
  return (raw & platform::kPrnSelected) != 0 && (raw & platform::kPrnPaperOut) == 0;
}

bool PrinterReady(std::uint8_t port) {
  if (port < 1 || port > 3) port = 1;
  std::uint8_t raw = platform::PrinterPortStatus(port - 1);
  return (raw & (platform::kPrnSelected | platform::kPrnPaperOut)) == platform::kPrnSelected;
}

void PrinterDriverInit() {
  if (gInitialised) return;
  gInitialised = true;
  gBuffer.clear();
  gBuffer.reserve(kPrinterBufferSize);
  gSavedExit = ExitProc;
  ExitProc = PrinterExit;
}

void PrinterDriverExit() {
  if (gInitialised && ExitProc == PrinterExit) {
    PrinterExit();
  } else {
    CloseDevice();  // not the head of the chain: the chain runs it later
  }
}

}  // namespace base

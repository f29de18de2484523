/*
 * Points LPT1 at a file in a fresh temporary folder, resets the screen, key and error state that
 * printer tests depend on, and reads the file back afterwards.
 */
#include "base/tests/support_printer_sink.h"

#include <cstdlib>

#include "base/errors.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/error_state.h"

namespace testsupport {

bool StartPrinterSink(const char* prefix, PrinterSink& sink) {
  try {
    sink.tmp = std::make_shared<TempDir>(prefix);
  } catch (const std::exception&) {
    // Returned before LPT1 or the screen is touched, so a failed start changes neither.
    return false;
  }
  sink.dir = sink.tmp->path;
  sink.file = sink.dir + "/lpt1.out";
  setenv("LPT1", sink.file.c_str(), 1);
  platform::StartPresenter(platform::PresenterKind::Headless);
  platform::ResetTextWindow();
  platform::FlushKeys();
  platform::ClosePrinterPorts();
  ResetErrors(false);
  return true;
}

void RemovePrinterSink(PrinterSink& sink) {
  unsetenv("LPT1");
  sink.tmp.reset();
}

std::string Printed(const PrinterSink& sink) {
  // Closing first gets output still held by the port into the file before it is read.
  platform::ClosePrinterPorts();
  return ReadBytes(sink.file);
}

std::string Padded(const std::string& s) {
  std::string r = s;
  r.resize(platform::kScreenCols, ' ');
  return r;
}

}  // namespace testsupport

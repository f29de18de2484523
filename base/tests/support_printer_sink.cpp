#include "base/tests/support_printer_sink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/printer_port.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace testsupport {

bool StartPrinterSink(const char* prefix, PrinterSink& sink) {
  std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) return false;
  sink.dir = tmpl;
  sink.file = sink.dir + "/lpt1.out";
  setenv("LPT1", sink.file.c_str(), 1);
  platform::StartPresenter(platform::PresenterKind::Headless);
  platform::ResetTextWindow();
  platform::FlushKeys();
  platform::ClosePrinterPorts();
  base::ErrorCode = 0;
  base::ErrorMsg.clear();
  base::ShowErrors = false;
  return true;
}

void RemovePrinterSink(const PrinterSink& sink) {
  unsetenv("LPT1");
  if (!sink.dir.empty()) std::filesystem::remove_all(sink.dir);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Printed(const PrinterSink& sink) {
  platform::ClosePrinterPorts();
  return FileBytes(sink.file);
}

std::string Padded(const std::string& s) {
  std::string r = s;
  r.resize(platform::kScreenCols, ' ');
  return r;
}

}  // namespace testsupport

// A small program of the toolkit that ends on the error display, for the
// terminal tests:
//   halt_demo CODE [MESSAGE]            raise CODE with errors shown
//   halt_demo --wait-first CODE [MSG]   wait for a key, then raise CODE
//   halt_demo --wait-after CODE [MSG]   raise CODE; the display waits for a key
// MESSAGE may hold "\n" for a line break (written as CR LF).
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/base_support.h"
#include "base/errors.h"
#include "base/exit_chain.h"
#include "base/key_input.h"
#include "platform/textwin.h"

namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  base::BaseSupportInit();
  int arg = 1;
  bool waitFirst = false;
  if (arg < argc && std::string_view(argv[arg]) == "--wait-first") {
    waitFirst = true;
    ++arg;
  } else if (arg < argc && std::string_view(argv[arg]) == "--wait-after") {
    base::WaitAfterError = true;
    ++arg;
  }
  if (arg >= argc) {
    platform::WriteLn("usage: halt_demo [--wait-first | --wait-after] CODE [MESSAGE]");
    base::EndProgram(1);
  }
  const int code = static_cast<int>(std::strtol(argv[arg], nullptr, 10));
  const std::string message = arg + 1 < argc ? Unescape(argv[arg + 1]) : "[halt_demo]";

  platform::ClrScr();
  platform::WriteLn("halt_demo running");
  if (waitFirst) base::WaitKey("Press a key to raise the error.");
  base::SetBaseError(code, message);
  // Only a code of 0 comes back here.
  base::EndProgram(0);
}

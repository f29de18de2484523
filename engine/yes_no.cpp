#include "engine/yes_no.h"

#include <cstdint>

#include "base/key_input.h"
#include "platform/textwin.h"

namespace engine {

bool AskYesNo(const std::string& question) {
  platform::Write(question);
  for (;;) {
    std::uint8_t c = base::GetKey();
    if (c == 0) {
      base::GetKey();  // the scan code of an extended key is no answer
      continue;
    }
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
  }
}

}  // namespace engine

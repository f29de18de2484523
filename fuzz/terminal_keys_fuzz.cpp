// Terminal bytes and key scripts through the key decoder: any input decodes
// without reading past it, leaves only a suffix of it for later, and nothing
// once the time-out has passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/presenter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    platform::StartPresenter(platform::PresenterKind::Headless);
    return true;
  }();
  (void)started;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string rest;
  std::vector<platform::InputEvent> ev = platform::DecodeTerminalBytes(bytes, false, &rest);
  if (rest.size() > bytes.size() || bytes.substr(bytes.size() - rest.size()) != rest) std::abort();
  if (ev.size() > bytes.size()) std::abort();
  ev = platform::DecodeTerminalBytes(bytes, true, &rest);
  if (!rest.empty()) std::abort();
  for (const platform::InputEvent& e : ev)
    if (e.mouse && (e.buttons & ~7u) != 0) std::abort();
  platform::PushKeyScript(bytes);
  platform::FlushKeys();
  return 0;
}

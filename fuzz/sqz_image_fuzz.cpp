// Screen images and screen libraries over arbitrary bytes: ShowSqz of the
// bytes as an image (with the settings taken from the first byte: no spare
// line, a shadow, a move, the pushed area, the monochrome map, the menu with
// an Esc waiting), and PopObjLib of the bytes as a library under a name taken
// from them. Neither may read outside the bytes, write outside the screen,
// or hang.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "screen/screen_library.h"
#include "screen/screen_menu.h"
#include "screen/sqz_image.h"
#include "screen/windows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    platform::StartPresenter(platform::PresenterKind::Headless);
    return true;
  }();
  (void)started;
  base::ShowErrors = false;
  base::ErrorCode = 0;
  const std::uint8_t flags = size ? data[0] : 0;
  screen::ImageBelowSpareLine = (flags & 1) == 0;
  screen::ShadowOn = (flags & 2) != 0;
  screen::AutoPush = (flags & 4) != 0;
  screen::MonoMap = (flags & 8) != 0;
  screen::MenusOn = (flags & 16) != 0;
  if (flags & 32) {
    screen::ScreenAtRow = size > 1 ? data[1] % 60 : 1;
    screen::ScreenAtCol = size > 2 ? data[2] % 90 : 1;
  }
  platform::SetVideoRows((flags & 64) ? 50 : 25);

  // The image is the bytes after the first, in a block of exactly their size.
  std::vector<std::uint8_t> image(data + (size ? 1 : 0), data + size);
  platform::PushKeyWord(0x011B);  // Esc, for a menu that runs
  screen::ShowSqz(image.empty() ? nullptr : image.data(), image.size());
  platform::FlushKeys();
  while (screen::WindowStackTop()) screen::PopWindow();

  // The whole input as a library; the name is its last eight bytes.
  std::vector<std::uint8_t> lib(data, data + size);
  std::string name;
  for (std::size_t i = size > 8 ? size - 8 : 0; i < size; ++i) name += static_cast<char>(data[i]);
  platform::PushKeyWord(0x011B);
  screen::PopObjLib(lib.empty() ? nullptr : lib.data(), lib.size(), name);
  platform::FlushKeys();
  while (screen::WindowStackTop()) screen::PopWindow();
  screen::ScreenAtRow = 255;
  screen::ScreenAtCol = 255;
  return 0;
}

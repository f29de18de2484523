// The text editor under any stream of keys: a memo or a text file, the
// options, the window, the line limit and the memory left chosen from the
// first bytes, the document from the next, the keys from the rest. Every
// edit ends (a tail of Esc and N closes whatever is open) and leaves a
// document of at most MaxLines lines of at most 255 characters whose block,
// when one is shown, lies inside it, and the current directory as it was.
// File edits work on a file in a directory of their own under NOCREATE, so
// that no name typed can make a file anywhere else. Pick lists drop the keys
// typed ahead when they search by first letter, the tail of Esc and N too:
// the help (NOHELP) and the load commands, which reach the file picker, are
// left to their own tests, and the forms' range line, which drops them as
// well, is off.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "editor/edit_entry.h"
#include "editor/edit_keys.h"
#include "editor/edit_state.h"
#include "engine/memo_lines.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/presenter.h"
#include "screen/form_settings.h"
#include "tools/editor_start.h"

namespace {

std::string gDir, gStartDir;

void StartOnce() {
  platform::StartPresenter(platform::PresenterKind::Headless);
  tools::StartEditorModules();
  // An error is recorded, never shown: a shown one ends the process.
  base::ShowErrors = false;
  screen::RangeMessages = false;
  char templ[] = "/tmp/editor-keys-fuzz-XXXXXX";
  if (::mkdtemp(templ) == nullptr) std::abort();
  gDir = templ;
  gStartDir = std::filesystem::current_path().string();
  ::setenv("LPT1", "/dev/null", 1);
  ::setenv("LPT2", "/dev/null", 1);
  ::setenv("LPT3", "/dev/null", 1);
}

// The document's lines as the editor left them keep its limits.
void CheckDocument() {
  if (engine::LineCount < 1 || engine::LineCount > engine::MaxLines) std::abort();
  for (std::uint32_t n = 1; n <= engine::LineCount; ++n)
    if (engine::MemoLine(static_cast<std::uint16_t>(n)).size() > engine::kMaxLineLength) std::abort();
  if (editor::BlockOn && (editor::BlkStartLine < 1 || editor::BlkEndLine > engine::LineCount ||
                          editor::BlkEndLine < editor::BlkStartLine))
    std::abort();
}

std::uint8_t Take(std::string_view& in) {
  if (in.empty()) return 0;
  auto b = static_cast<std::uint8_t>(in.front());
  in.remove_prefix(1);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartOnce(), true);
  (void)started;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::uint8_t flags = Take(in), limit = Take(in), width = Take(in), window = Take(in), docLength = Take(in);
  std::string_view doc = in.substr(0, std::min<std::size_t>(in.size(), docLength * 4u));
  in.remove_prefix(doc.size());

  platform::FlushKeys();
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  engine::MaxLines = limit >= 200 ? 1024 : static_cast<std::uint16_t>(3 + limit % 60);
  engine::WordWrapOn = false;
  editor::EditInit();
  editor::EscAsksToAbandon = false;  // Esc ends the edit at once
  editor::ControlKeyTable[11][18] = editor::kUnbound;  // ^K R, Load Block
  editor::ScanKeyTable[61] = editor::kUnbound;         // F3, Load File
  editor::AutosaveInterval = 7;
  switch (window % 4) {
    case 1: editor::SetMemoEditWindow(17, 11, 68, 17, 3, "Notes"); break;
    case 2: editor::SetEditWindow(1, 10, 5, 30, 12, 0x81, "Small"); break;
    case 3: editor::SetMemoEditWindow(1, 1, 80, 25, 0, ""); break;
    default: break;
  }
  const bool fileMode = (flags & 1) != 0;
  std::string options = " NOHELP";
  if (flags & 2) options += " NOEDIT";
  if (flags & 4) options += " WRAP=" + std::to_string(width);
  if (flags & 8) options += " NOSTATUS";
  if (flags & 16) options += " RULER";
  if (flags & 32) options += " FULLSCREEN";
  if (flags & 64) options += " AUTOSAVE";
  if (fileMode) {
    const std::string name = gDir + "/doc.txt";
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(doc.data(), static_cast<std::streamsize>(doc.size()));
    std::filesystem::remove(gDir + "/doc.BAK");
    engine::FreeMemoLines(true);
    engine::MemoMode = false;
    options = name + " NOCREATE" + options;
  } else {
    engine::FreeMemoLines(true);
    engine::AllocMemoLines();
    std::uint16_t n = 1;
    std::size_t from = 0;
    while (from <= doc.size() && n <= engine::MaxLines) {
      std::size_t end = doc.find('\n', from);
      if (end == std::string_view::npos) end = doc.size();
      engine::StoreMemoLine(doc.substr(from, end - from), n);
      engine::LineCount = n++;
      from = end + 1;
    }
    engine::MemoMode = true;
  }
  // Little memory left: the editor's own tables and lines meet its limits.
  if (flags & 0x80) platform::SetMaxAvail(12000u + (limit & 0x0Fu) * 500u);

  platform::PushTerminalBytes(in);
  // Esc and N as key words (no Alt-N): they close prompts, lists, menus
  // and questions, and end the edit.
  for (int i = 0; i < 200; ++i) {
    platform::PushKeyWord(0x011B);
    platform::PushKeyWord(0x314E);
  }
  editor::EditFile(options);
  if (!fileMode) CheckDocument();
  platform::FlushKeys();
  engine::FreeMemoLines(true);
  engine::MemoMode = false;
  // The edit puts back the directory it started in.
  if (std::filesystem::current_path().string() != gStartDir) std::abort();
  return 0;
}

#include "editor/screen_links.h"

#include "base/key_input.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "editor/edit_state.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/color_stack.h"
#include "screen/windows.h"

namespace editor {

namespace {

screen::WindowSave gPickArea;

}  // namespace

void PushEditColors() { screen::PushColors(); }

void PopEditColors() { screen::PopColors(); }

std::uint8_t ShowEditMessage(const std::string& text, const std::string& keys) {
  (void)text;  // shown once the message box is linked
  std::string accepted = base::UpperNationalCopy(keys);
  for (;;) {
    std::uint8_t key = base::GetKey();
    if (key == 0) key = static_cast<std::uint8_t>(base::GetKey() + 128);
    std::uint8_t upper = static_cast<std::uint8_t>(base::UpCaseChar(static_cast<char>(key)));
    if (accepted.empty() || accepted.find(static_cast<char>(upper)) != std::string::npos) return upper;
  }
}

void ReadEditPrompt(const std::string& prompt, std::string& answer) {
  const EditWindowRec& w = CurrentWindow;
  int row = Options.NoStatus ? w.InnerY1 : w.InnerY1 - 1;
  std::uint8_t attr = PairAttr(6);
  std::string field = answer;
  bool first = true;
  for (;;) {
    std::string shown = prompt + " " + field;
    for (int x = w.InnerX1; x <= w.InnerX2; ++x) {
      std::size_t i = static_cast<std::size_t>(x - w.InnerX1);
      char c = i < shown.size() ? shown[i] : ' ';
      platform::PutCell(x, row, platform::MakeCell(static_cast<std::uint8_t>(c), attr));
    }
    std::uint8_t key = base::GetKey();
    if (key == 0) {
      base::GetKey();
      continue;
    }
    if (key == 13) break;
    if (key == 27) {
      field.clear();
      break;
    }
    if (key == 8) {
      if (!field.empty()) field.pop_back();
      first = false;
      continue;
    }
    if (key < 32) continue;
    if (first) field.clear();
    first = false;
    if (field.size() < 59) field.push_back(static_cast<char>(key));
  }
  answer = field;
}

bool SavePickArea(int x1, int y1, int x2, int y2) {
  screen::SaveWindowArea(static_cast<std::uint8_t>(x1), static_cast<std::uint8_t>(y1), static_cast<std::uint8_t>(x2),
                         static_cast<std::uint8_t>(y2), gPickArea);
  return !gPickArea.Buffer.empty();
}

void RestorePickArea() {
  gPickArea.Keep = false;
  screen::RestoreWindowArea(gPickArea);
}

void UseEditMessageLook() {}
void RestoreMessageLook() {}

}  // namespace editor

#include "editor/screen_links.h"

#include <vector>

#include "base/key_input.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "editor/edit_state.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace editor {

namespace {

struct KeptColors {
  std::uint8_t say, text;
};
std::vector<KeptColors> gColorStack;

}  // namespace

void PushEditColors() { gColorStack.push_back({base::SayColor, platform::TextAttr()}); }

void PopEditColors() {
  if (gColorStack.empty()) return;
  base::SayColor = gColorStack.back().say;
  platform::SetTextAttr(gColorStack.back().text);
  gColorStack.pop_back();
}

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

namespace {
struct SavedArea {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<platform::Cell> cells;
};
std::vector<SavedArea> gPickAreas;
}  // namespace

bool SavePickArea(int x1, int y1, int x2, int y2) {
  std::size_t count = static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1);
  if (count * 2 >= platform::MaxAvail()) return false;
  SavedArea a{x1, y1, x2, y2, {}};
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) a.cells.push_back(platform::GetCell(x, y));
  gPickAreas.push_back(std::move(a));
  return true;
}

void RestorePickArea() {
  if (gPickAreas.empty()) return;
  const SavedArea& a = gPickAreas.back();
  std::size_t i = 0;
  for (int y = a.y1; y <= a.y2; ++y)
    for (int x = a.x1; x <= a.x2; ++x) platform::PutCell(x, y, a.cells[i++]);
  gPickAreas.pop_back();
}

void UseEditMessageLook() {}
void RestoreMessageLook() {}

}  // namespace editor

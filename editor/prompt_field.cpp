#include "editor/prompt_field.h"

#include <algorithm>

#include "base/key_input.h"
#include "platform/video.h"

namespace editor {

namespace {

// The field's cells from the first character shown; the cursor at pos.
void ShowField(int col, int row, int width, std::uint8_t attr, const std::string& value, std::size_t first,
               std::size_t pos) {
  for (int i = 0; i < width; ++i) {
    std::size_t at = first + static_cast<std::size_t>(i);
    auto ch = static_cast<std::uint8_t>(at < value.size() ? value[at] : ' ');
    platform::PutCell(col + i, row, platform::MakeCell(ch, attr));
  }
  platform::SetCursorPos(col + static_cast<int>(pos - first), row);
}

}  // namespace

bool EditPromptField(int col, int row, int width, std::uint8_t attr, std::string& value) {
  width = std::max(width, 1);
  const auto cells = static_cast<std::size_t>(width);
  if (value.size() > kMaxPromptAnswer) value.resize(kMaxPromptAnswer);
  std::size_t pos = 0, first = 0;
  bool insert = true, firstKey = true;
  for (;;) {
    // The cursor's cell stays inside the field (the last one is kept for
    // the position after the answer).
    if (pos < first) first = pos;
    if (pos >= first + cells) first = pos - cells + 1;
    ShowField(col, row, width, attr, value, first, pos);
    std::uint8_t key = base::GetKey();
    std::uint8_t scan = 0;
    if (key == 0) scan = base::GetKey();
    const bool typed = key >= 32 && key != 127;
    if (typed && firstKey) {
      value.clear();
      pos = first = 0;
    }
    firstKey = false;
    if (typed) {
      if (insert || pos >= value.size()) {
        if (value.size() < kMaxPromptAnswer) value.insert(pos++, 1, static_cast<char>(key));
      } else {
        value[pos++] = static_cast<char>(key);
      }
      continue;
    }
    switch (key == 0 ? scan + 256 : key) {
      case 13: return true;
      case 27:
      case 17: return false;  // Esc, ^Q
      case 8:
      case 127:
        if (pos > 0) value.erase(--pos, 1);
        break;
      case 7:
      case 256 + 83:  // ^G, Del
        if (pos < value.size()) value.erase(pos, 1);
        break;
      case 19:
      case 256 + 75:  // ^S, Left
        if (pos > 0) --pos;
        break;
      case 4:
      case 256 + 77:  // ^D, Right
        if (pos < value.size()) ++pos;
        break;
      case 256 + 71: pos = 0; break;             // Home
      case 256 + 79: pos = value.size(); break;  // End
      case 25:                                   // ^Y clears the answer
        value.clear();
        pos = 0;
        break;
      case 256 + 82: insert = !insert; break;  // Ins
      default: break;
    }
  }
}

}  // namespace editor

// The one-line field of the editor's prompts: the answer scrolls within the
// field's width, so that a whole path can be typed, shown and taken, never
// cut at the field's end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace editor {

// The longest answer a prompt takes.
constexpr std::size_t kMaxPromptAnswer = 4096;

// Edits value in the field of width cells from (col, row) in attribute attr:
// the first character typed replaces the old value; Left, Right, Home, End,
// Backspace, Del and Ins (insert or overwrite) edit it; Enter takes it (true)
// and Esc or ^Q leaves it (false).
bool EditPromptField(int col, int row, int width, std::uint8_t attr, std::string& value);

}  // namespace editor

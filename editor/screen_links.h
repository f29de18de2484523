// The editor's few links to the screen modules, each in one routine: the
// colour stack around its drawing, its message boxes and its one-line prompt,
// and the look of the message boxes during an edit.
#pragma once
#include <cstdint>
#include <string>

namespace editor {

// Keeps and puts back the forms colours and the text attribute.
void PushEditColors();
void PopEditColors();

// A message box (text with ';' line breaks and "CENTERTEXT"; keys: the
// accepted keys, empty for any key) in the editor's colours; the key, upper
// case, an extended key as its scan code + 128.
std::uint8_t ShowEditMessage(const std::string& text, const std::string& keys);

// Reads one line after the prompt; answer goes in as the old value (cleared
// by the first character typed) and comes out as typed, empty after Esc.
void ReadEditPrompt(const std::string& prompt, std::string& answer);

// Saves the screen rectangle under a pick list (false: too little memory) and
// puts it back.
bool SavePickArea(int x1, int y1, int x2, int y2);
void RestorePickArea();

// The message boxes' look for an edit (row, frame, colours of pairs 5 and 6)
// and the look they had before.
void UseEditMessageLook();
void RestoreMessageLook();

}  // namespace editor

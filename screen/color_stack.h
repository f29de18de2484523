// The colour stack: the message boxes, the file picker and the editor push the
// forms module's colours and the current text attribute before their screen
// work and pop them after it.
#pragma once
#include <cstdint>
#include <memory>

namespace screen {

struct ColorFrame {
  std::uint8_t SayAttr = 0;    // SayColor
  std::uint8_t GetAttr = 0;    // GetColor
  std::uint8_t InputAttr = 0;  // InputColor
  std::uint8_t TextAttr = 0;   // the current text attribute of the screen output
  std::unique_ptr<ColorFrame> Next;  // the frame pushed before
};

// The newest frame; empty when nothing is pushed.
extern std::unique_ptr<ColorFrame> ColorStackTop;

// Keeps SayColor, GetColor, InputColor and the text attribute in a new frame;
// error 217 "[PushColors]" when memory is short.
void PushColors();
// Puts the four values of the newest frame back and drops it; error 217
// "Empty Colors Stack [PopColors]" when nothing is pushed.
void PopColors();

}  // namespace screen

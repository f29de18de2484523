/*
 * Saves and restores the form colours and the text attribute as a last-in, first-out list of
 * frames. A call that fails reports it through SayGetError and leaves both colours and stack
 * unchanged.
 */
#include "screen/color_stack.h"

#include "base/error_codes.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"

namespace screen {

std::unique_ptr<ColorFrame> ColorStackTop;

void PushColors() {
  if (platform::MaxAvail() <= sizeof(ColorFrame)) {
    SayGetError(base::kErrNoMemory, "[PushColors]");
    return;
  }
  auto frame = std::make_unique<ColorFrame>();
  frame->SayAttr = SayColor;
  frame->GetAttr = GetColor;
  frame->InputAttr = InputColor;
  frame->TextAttr = platform::TextAttr();
  frame->Next = std::move(ColorStackTop);
  ColorStackTop = std::move(frame);
}

void PopColors() {
  if (!ColorStackTop) {
    SayGetError(base::kErrNoMemory, "Empty Colors Stack [PopColors]");
    return;
  }
  std::unique_ptr<ColorFrame> frame = std::move(ColorStackTop);
  SayColor = frame->SayAttr;
  GetColor = frame->GetAttr;
  InputColor = frame->InputAttr;
  platform::SetTextAttr(frame->TextAttr);
  // Next is moved out before the frame is destroyed, or the older frames would go with it.
  ColorStackTop = std::move(frame->Next);
}

}  // namespace screen

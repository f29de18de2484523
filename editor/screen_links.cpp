/*
 * Passes the editor's requests on to the colour stack, the message boxes and the window saves.
 * ReadEditPrompt puts up a message box that does not wait, lets EditPromptField edit a line inside
 * it and then closes the box. The saved pick area and the kept message look are one record each,
 * so a second save before the restore overwrites the first.
 */
#include "editor/screen_links.h"

#include <algorithm>

#include "base/key_input.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "editor/edit_state.h"
#include "editor/prompt_field.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/color_stack.h"
#include "screen/message_box.h"
#include "screen/windows.h"

namespace editor {

namespace {

screen::WindowSave gPickArea;

}  // namespace

void PushEditColors() { screen::PushColors(); }

void PopEditColors() { screen::PopColors(); }

std::uint8_t ShowEditMessage(const std::string& text, const std::string& keys) {
  return screen::MessageBox(text, keys);
}

void ReadEditPrompt(const std::string& prompt, std::string& answer) {
  std::string boxText = prompt;
  if (boxText.size() < 60) boxText.append(60 - boxText.size(), ' ');
  screen::MessageBox(boxText, screen::kMsgNoWait);
  int winX1 = platform::WindowLeft(), winY1 = platform::WindowTop();
  int winX2 = platform::WindowRight(), winY2 = platform::WindowBottom();
  platform::Window(1, 1, platform::kScreenCols, screen::ScreenRows());
  const ColorPair& field = CurrentColors.Pair[5];
  std::string value = answer;
  // With a prompt of up to 58 characters the field ends at column 70: a prompt of 20 starts it at
  // column 32 with 39 cells. Longer prompts still get one cell.
  int width = std::max<int>(1, 59 - static_cast<int>(prompt.size()));
  bool taken = EditPromptField(static_cast<int>(prompt.size()) + 12, screen::LastBoxRow + 1, width,
                               base::MakeAttr(field.Fg, field.Bg), value);
  platform::Window(winX1, winY1, winX2, winY2);
  // Esc and an answer of blanks both come back empty, so the caller cannot tell them apart.
  answer = taken ? base::RTrim(value) : std::string();
  screen::CloseMsgBox();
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

namespace {
screen::MsgBoxStyleRec gKeptLook;
}  // namespace

void UseEditMessageLook() {
  gKeptLook = screen::MsgBoxStyle;
  screen::MsgBoxStyle.Row = static_cast<std::uint8_t>(screen::ScreenRows() / 2);
  screen::MsgBoxStyle.FrameStyle = 130;
  screen::MsgBoxStyle.Title.clear();
  const ColorPair& frame = CurrentColors.Pair[4];
  const ColorPair& text = CurrentColors.Pair[5];
  screen::SetMsgBoxColors(frame.Fg, frame.Bg, text.Fg, text.Bg);
}

void RestoreMessageLook() { screen::MsgBoxStyle = gKeptLook; }

}  // namespace editor

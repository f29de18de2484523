// The start-up of a small program that runs the text editor, once the
// presenter is started: the modules the editor builds on, in their order,
// then the editor itself.
#pragma once
#include "base/base_support.h"
#include "base/direct_video.h"
#include "editor/edit_entry.h"
#include "engine/memo_init.h"
#include "engine/table_use.h"
#include "screen/forms_init.h"
#include "screen/message_box.h"
#include "screen/windows.h"

namespace tools {

inline void StartEditorModules() {
  base::DirectVideoInit();
  base::BaseSupportInit();
  engine::TableEngineInit();
  screen::SayGet4Init();
  screen::ScreenKitInit();
  engine::MemoInit();
  screen::MessageBoxesInit();
  editor::EditInit();
}

}  // namespace tools

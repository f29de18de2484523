// The editor tests' start: a headless screen, the editor initialised, and a
// document put into the line table as a memo, edited with a key script.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/key_input.h"
#include "editor/edit_entry.h"
#include "editor/edit_state.h"
#include "engine/memo_lines.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "tests/support/headless_screen.h"

namespace edit_test {

inline void StartEditor() {
  StartHeadlessScreen();
  platform::FlushKeys();
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  base::ExtPending = false;
  engine::MaxLines = 1024;
  engine::WordWrapOn = false;
  editor::EditInit();
}

// The document as a memo: lines 1.. in the line table, memo mode on.
inline void LoadMemo(const std::vector<std::string>& lines) {
  engine::FreeMemoLines(true);
  engine::AllocMemoLines();
  for (std::size_t i = 0; i < lines.size(); ++i) engine::StoreMemoLine(lines[i], static_cast<std::uint16_t>(i + 1));
  engine::LineCount = static_cast<std::uint16_t>(lines.empty() ? 1 : lines.size());
  engine::MemoMode = true;
}

inline std::vector<std::string> Lines() {
  std::vector<std::string> out;
  for (std::uint32_t n = 1; n <= engine::LineCount; ++n) out.emplace_back(engine::MemoLine(static_cast<std::uint16_t>(n)));
  return out;
}

// Edits the memo with the keys (in the key-script form: \e, \r, \xHH) and
// then the given ending keys; keys left over are dropped.
inline void RunEdit(const std::string& options, const std::string& keys, const std::string& ending = R"(\x0bqy)") {
  platform::PushKeyScript(keys + ending);
  editor::EditFile(options);
  platform::FlushKeys();
  base::ExtPending = false;
}

// A table case of an edit: the memo's text, the keys typed, and the text and
// cursor the edit leaves.
struct EditCase {
  const char* name;
  const char* options;  // the edit's options
  std::vector<std::string> text;
  std::string keys;  // key-script form: \e, \r, \xHH
  std::vector<std::string> want;
  int line, col;
};
inline void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Runs the case's edit and checks the text and the cursor it leaves.
inline void ExpectEditLeaves(const EditCase& c) {
  LoadMemo(c.text);
  RunEdit(c.options, c.keys);
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(editor::CurLine, c.line);
  EXPECT_EQ(editor::CurCol, c.col);
}

}  // namespace edit_test

namespace edit_test {

// The editor's state as an edit of the memo leaves it after its opening,
// for calling the editing routines directly.
inline void PrepareMemoState(const std::vector<std::string>& lines) {
  LoadMemo(lines);
  editor::Options = editor::EditOptions{};
  editor::FileMode = false;
  editor::CurrentWindow = editor::MemoWindow;
  editor::CurrentColors = editor::MemoColors;
  editor::ComputeTextArea();
  editor::CurLine = editor::CursorRow = editor::CurCol = editor::ScreenCol = editor::HScroll = 1;
  editor::ClearBlock();
}

// The text of screen row y from column x1 to x2.
inline std::string ScreenText(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(platform::CellChar(platform::GetCell(x, y))));
  return s;
}

}  // namespace edit_test

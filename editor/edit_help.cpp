/*
 * Finds the help file, indexes its topics and runs the loop of topic menu and topic box.
 * ShowEditorHelp drives it: FindHelpFile settles the path, ReadHelpIndex fills gIndex with titles,
 * line numbers and sizes, and the menu gets its rows through HelpTopicItem from that same index.
 * Topic text is not kept in memory; a chosen topic is read again from the file by its line number.
 * The index must therefore be filled before the menu opens, and it fits only the file it was read
 * from.
 */
#include "editor/edit_help.h"

#include <algorithm>
#include <cstdlib>

#include "base/key_input.h"
#include "base/video_writes.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/pick_list.h"
#include "platform/files.h"
#include "platform/install_files.h"
#include "platform/memory.h"
#include "platform/text_lines.h"
#include "platform/textwin.h"
#include "screen/windows.h"

namespace editor {

namespace {

// Kept at file level because the pick list calls HelpTopicItem with nothing but an item number.
HelpIndex gIndex;

// Centers the title with leading blanks: a 6-character title in a menu 20 wide gets (20 - 6) / 2 =
// 7. Items count from 1, and a number outside the list gives an empty string.
std::string HelpTopicItem(std::uint16_t& n) {
  if (n < 1 || n > gIndex.Topics.size()) return {};
  const std::string& title = gIndex.Topics[n - 1].Title;
  int pad = std::max(0, (gIndex.MenuWidth - static_cast<int>(title.size())) / 2);
  return std::string(static_cast<std::size_t>(pad), ' ') + title;
}

int Rows() { return std::min<int>(screen::ScreenRows(), 50); }

}  // namespace

std::string FindHelpFile(const std::string& name) {
  if (platform::FileExists(name)) return name;
  if (name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t from = 0;
  // Each pass takes the piece between two colons and skips empty ones. With "a:b" from goes 0, 2,
  // 4, and the loop ends because 4 is past the size of 3.
  while (path != nullptr && from <= dirs.size()) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    std::string dir = dirs.substr(from, to - from);
    if (!dir.empty()) {
      std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
      if (platform::FileExists(candidate)) return candidate;
    }
    from = to + 1;
  }
  // Last the copy that came with the installation.
  return platform::InstallationFile(name);
}

int ReadHelpIndex(const std::string& name, int rows, HelpIndex& index) {
  index = HelpIndex{};
  platform::TextLineReader r;
  int code = platform::OpenTextLines(name, r);
  if (code != 0) return code;
  // Two rows stay free for the menu's frame, so 25 rows allow 23 topics. One topic more ends the
  // reading with code 0, and those found so far are used.
  const int maxTopics = std::max(1, std::min(rows, 50) - 2);
  bool inTopic = false;
  int topicLines = 0, width = 0, menu = 0;
  std::string line;
  while ((code = platform::ReadTextLine(r, line, 80)) == 0) {
    if (!inTopic && !line.empty() && line[0] == '*') {
      if (static_cast<int>(index.Topics.size()) >= maxTopics) break;
      index.Topics.push_back({line.substr(1), static_cast<std::uint16_t>(r.lineNo)});
      menu = std::max(menu, static_cast<int>(line.size()));
      inTopic = true;
      topicLines = 0;
    } else if (inTopic) {
      // Inside a topic a '*' line is plain text, since only '#' closes it. A last topic without
      // '#' still counts, because LongestTopic is raised line by line.
      width = std::max(width, static_cast<int>(line.size()));
      if (!line.empty() && line[0] == '#') {
        inTopic = false;
      } else {
        ++topicLines;
        index.LongestTopic = std::max(index.LongestTopic, topicLines);
      }
    }
  }
  platform::CloseTextLines(r);
  // Reading past the end is the normal way out of the loop, so that code is no error.
  if (code != 0 && code != platform::kDosReadPastEnd) return code;
  // At least 18 columns hold the 16 characters of "Press any key..."; at most 76 make a topic box
  // of exactly 80 columns.
  index.TextWidth = std::clamp(width, 18, 76);
  index.MenuWidth = std::min(menu + 4, 76);
  return 0;
}

void AskHelpFileName() {
  std::string answer = HelpFileName;
  EditPrompt("Help File:", answer);
  if (!answer.empty()) HelpFileName = answer;
}

void ShowEditorHelp() {
  if (Options.NoHelp) return;
  const int rows = Rows();
  if (platform::MaxAvail() < 4150) {
    EditMessage("Insufficient memory to access help file." + PressAnyKeyText, "");
    return;
  }
  std::string found = FindHelpFile(HelpFileName);
  if (found.empty()) {
    EditMessage("Could not find the Help File named: " + HelpFileName, "");
    return;
  }
  // The path found replaces the name, so the next call finds it without a search.
  HelpFileName = found;
  const int winX1 = platform::WindowLeft(), winY1 = platform::WindowTop();
  const int winX2 = platform::WindowRight(), winY2 = platform::WindowBottom();
  int code = ReadHelpIndex(found, rows, gIndex);
  if (code != 0) {
    // An open that fails and a read that fails say so apart.
    platform::TextLineReader probe;
    bool opens = platform::OpenTextLines(found, probe) == 0;
    platform::CloseTextLines(probe);
    EditMessage((opens ? "Could not read from the Editor Help file, Error # " : "Could not open the Help File, Error # ") +
                    std::to_string(code) + PressAnyKeyText,
                "");
    return;
  }
  if (gIndex.Topics.empty()) {
    EditMessage("The Help File " + found + " holds no topics." + PressAnyKeyText, "");
    return;
  }
  EditCursorOff();
  // One row is added for the key prompt. With 25 rows and a longest topic of 10, h is 11, top 7
  // and bottom 19: text on rows 8 to 17, the prompt on 18.
  const int h = std::min(gIndex.LongestTopic + 1, rows - 2);
  const int top = (rows - h - 2) / 2 + 1, bottom = top + h + 1;
  const int left = (76 - gIndex.TextWidth) / 2 + 1, right = left + gIndex.TextWidth + 3;
  const int topics = static_cast<int>(gIndex.Topics.size());
  const int menuTop = (rows - topics - 2) / 2 + 1, menuLeft = (78 - gIndex.MenuWidth) / 2 + 1;
  const std::uint8_t textAttr = PairAttr(10);
  const ColorPair& pair10 = CurrentColors.Pair[9];
  for (;;) {
    // The pick window is shared with other lists, so its settings are put back as soon as the menu
    // closes.
    const PickWindowRec kept = PickWin;
    SetPickWindow(static_cast<std::uint8_t>(menuLeft), static_cast<std::uint8_t>(menuTop),
                  static_cast<std::uint8_t>(menuLeft + gIndex.MenuWidth + 1),
                  static_cast<std::uint8_t>(menuTop + topics + 1), 129, "EDITOR HELP MENU");
    SetPickColors(pair10.Fg, pair10.Bg, pair10.Bg, pair10.Fg);
    std::int32_t chosen = PickList(HelpTopicItem, 1, topics, 1);
    PickWin = kept;
    if (chosen <= 0) break;
    const HelpTopic& topic = gIndex.Topics[static_cast<std::size_t>(chosen - 1)];
    platform::TextLineReader r;
    code = platform::OpenTextLines(found, r);
    std::string line;
    // Reading LineNo lines takes the '*' line as the last of them and leaves the reader at the
    // topic's first text line.
    for (int n = 0; code == 0 && n < topic.LineNo; ++n) code = platform::ReadTextLine(r, line, 80);
    if (code != 0) {
      platform::CloseTextLines(r);
      EditMessage("Could not read from the Editor Help file, Error # " + std::to_string(code), "");
      break;
    }
    screen::WindowSave area;
    // Two columns and one row more than the box are saved for its shadow, cut off at the screen's
    // edge.
    screen::SaveWindowArea(static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top),
                           static_cast<std::uint8_t>(std::min(right + 2, 80)),
                           static_cast<std::uint8_t>(std::min(bottom + 1, rows)), area);
    DrawEditFrame(left, top, right, bottom, CurrentWindow.Style == 0 ? 1 : CurrentWindow.Style,
                  " " + topic.Title + " ");

    const int inner = right - left - 1;
    const std::size_t cut = static_cast<std::size_t>(std::max(0, right - left - 3));
    int row = 0;
    for (; row < h - 1; ++row) {
      std::string text;
      if (platform::ReadTextLine(r, line, 80) == 0 && !(line.size() > 0 && line[0] == '#')) {
        text = line.substr(0, cut);
      } else {
        break;
      }
      text.resize(static_cast<std::size_t>(inner), ' ');
      base::FastWrite(text, top + 1 + row, left + 1, textAttr);
    }
    // row carries on from the loop above, so a topic shorter than the longest gets blank rows down
    // to the prompt.
    for (; row < h - 1; ++row) base::FastWrite(std::string(static_cast<std::size_t>(inner), ' '), top + 1 + row, left + 1, textAttr);
    std::string press = std::string(static_cast<std::size_t>(std::max(0, (gIndex.TextWidth - 16) / 2)), ' ') + "Press any key...";
    press.resize(static_cast<std::size_t>(inner), ' ');
    base::FastWrite(press, bottom - 1, left + 1, textAttr);
    platform::CloseTextLines(r);
    std::uint8_t key = base::GetKey();
    // An extended key comes as 0 and a second byte; left unread, that byte would reach the menu as
    // a key of its own.
    if (key == 0 && base::KeyWaiting()) base::GetKey();
    screen::RestoreWindowArea(area);
  }
  platform::Window(winX1, winY1, winX2, winY2);
  SetEditCursorShape();
}

}  // namespace editor

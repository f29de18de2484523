/*
 * Asks for a search text and options, walks the document line by line, and either stops on a match
 * or replaces matches in place. An inner loop handles the matches within a line: it moves the
 * shared cursor to the match, draws, and for a replace may ask before the changed line is stored.
 * The answers to the prompts stay in globals, and a repeated search runs from them without
 * prompting. Going to a line is a separate, simpler move of the same cursor.
 */
#include "editor/edit_search.h"

#include <algorithm>

#include "base/key_input.h"
#include "base/number_text.h"
#include "base/str_utils.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "engine/memo_lines.h"

namespace editor {

std::string FindText, ReplaceText, SearchOptions;
std::uint8_t LastSearchKind = 0;
std::string GoToLineAnswer;

namespace {

void Cut(std::string& s, std::size_t n) {
  if (s.size() > n) s.resize(n);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The cursor on line at column col, the line shown near the window's top
// when it is beyond the first screenful.
void ShowMatch(std::uint16_t line, std::uint16_t col) {
  CurLine = line;
  if (line <= TextHeight) CursorRow = line;
  else CursorRow = static_cast<std::uint16_t>(std::max(TextHeight - 2, 1));
  // Stepping from column 1 keeps CurCol, ScreenCol and HScroll in agreement: column 100 in an area
  // 78 wide ends as ScreenCol 78 and HScroll 23. The steps do not draw, so one redraw follows.
  ColumnReset();
  while (CurCol < col && CurCol < 255) CursorRight(false);
  RedrawText();
}

enum class Answer { Yes, No, Quit };

// The question on the status row; Q or Esc quits, Y and N answer.
Answer AskReplace(const std::string& pattern, std::uint16_t line) {
  std::string text = Quoted(pattern) + " found on line " + std::to_string(line);
  int room = std::max(static_cast<int>(TextWidth) - 13, 0);
  // In a narrow window the pattern part gives way; the question is appended afterwards and stays
  // whole.
  Cut(text, static_cast<std::size_t>(room));
  ShowOnStatusRow(text + " Replace [Y/N/Q] ? ", 2);
  for (;;) {
    std::uint8_t key = base::GetKey();
    if (key == 0) key = base::KeyWaiting() ? base::GetKey() : 0;
    char u = base::UpCaseChar(static_cast<char>(key));
    if (u == 'Q' || key == 27) return Answer::Quit;
    if (u == 'Y') return Answer::Yes;
    if (u == 'N') return Answer::No;
  }
}

}  // namespace

bool IsWordDelimiter(unsigned char c) {
  // Code 95 and the codes from 128 up fall outside the ranges, so "end" is no whole word in
  // "end_if" but is one in "end-if".
  return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 127);
}

void ResetSearch() {
  FindText.clear();
  ReplaceText.clear();
  SearchOptions.clear();
  LastSearchKind = 0;
  GoToLineAnswer.clear();
}

void FindReplace(std::uint8_t kind, bool repeat) {
  if (kind != 1 && kind != 2) kind = 1;
  if (!repeat) {
    // The prompt works on a copy, so an empty answer ends the command with the kept text
    // unchanged.
    std::string answer = FindText;
    EditPrompt("Find:", answer);
    if (answer.empty()) return;
    Cut(answer, 79);
    FindText = answer;
    if (kind == 2) {
      answer = ReplaceText;
      EditPrompt("Replace with:", answer);
      Cut(answer, 79);
      ReplaceText = answer;
    }
    answer = SearchOptions;
    EditPrompt("Options (BCGNUW):", answer);
    Cut(answer, 79);
    SearchOptions = answer;
  }
  const std::string options = base::UpperStr437Copy(SearchOptions);
  auto has = [&options](char c) { return options.find(c) != std::string::npos; };
  const bool backward = has('B'), count = has('C'), noAsk = has('N'), ignoreCase = has('U'), words = has('W');
  int line = CurLine;
  long limit = 1;
  // A repeat ignores G and goes on from the cursor; starting at the top again would lead back to
  // the same first match.
  if (has('G') && !repeat) {
    line = backward ? engine::LineCount : 1;
    limit = 32767;
  }
  // Digits are gathered from the whole option text, so "3U2" means 32 matches, and they override
  // the limit set by G.
  std::string digits;
  for (char c : options)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (!digits.empty()) limit = base::ParseInt(digits);
  const std::string pattern = ignoreCase ? base::UpperStr437Copy(FindText) : FindText;

  long matches = 0;
  bool quit = false, refused = false;
  const std::uint16_t startCol = CurCol;
  bool firstLine = true;
  while (!quit && line >= 1 && line <= engine::LineCount && matches < limit) {
    // The column is 1-based and the index 0-based, so column 5 gives index 5, which is column 6.
    std::size_t from = firstLine && startCol > 1 ? startCol : 0;  // after the cursor column
    firstLine = false;
    while (!quit && matches < limit && !pattern.empty()) {
      // Read anew in each round because a replacement changes the stored line. Positions found in
      // the upper-case copy are used on the original text too, so the conversion must keep the
      // length.
      std::string text = LineText(static_cast<std::uint16_t>(line));
      std::string seen = ignoreCase ? base::UpperStr437Copy(text) : text;
      if (from > seen.size()) break;
      std::size_t at = seen.find(pattern, from);
      if (at == std::string::npos) break;
      std::size_t after = at + pattern.size();
      bool counts = true;
      if (words) {
        if (at > 0 && !IsWordDelimiter(static_cast<unsigned char>(seen[at - 1]))) counts = false;
        if (after < seen.size() && !IsWordDelimiter(static_cast<unsigned char>(seen[after]))) counts = false;
      }
      if (!counts) {
        // Going on one character later, not after the rejected match, still finds a match that
        // overlaps it.
        from = at + 1;
        continue;
      }
      ++matches;
      ShowMatch(static_cast<std::uint16_t>(line), static_cast<std::uint16_t>(at + 1));
      if (kind == 1) {
        quit = true;  // a find ends at its first match
        break;
      }
      Answer a = noAsk ? Answer::Yes : AskReplace(pattern, static_cast<std::uint16_t>(line));
      DrawStatusLine();
      if (a == Answer::Quit) {
        quit = true;
        break;
      }
      if (a == Answer::No) {
        from = after;
        continue;
      }
      std::string changed = text.substr(0, at) + ReplaceText + text.substr(after);
      StripTrailingBlanks(changed);
      if (changed.size() > kMaxEditCol) {
        // The line would pass its length: nothing is cut, the replace ends.
        EditMessage(kLineTooLong + PressAnyKeyText, "");
        // Taken back because nothing was replaced. If this was the first match, the refused flag
        // also keeps the "not found" message from appearing.
        --matches;
        refused = true;
        quit = true;
        break;
      }
      PutLine(static_cast<std::uint16_t>(line), changed);
      Modified = true;
      ChangedByLastKey = true;
      RedrawText();
      // The search resumes behind the inserted text, so replacing "a" with "aa" does not meet its
      // own output. If stripping left the line shorter than this, the length check ends the work
      // on the line.
      from = at + ReplaceText.size();
    }
    line += backward ? -1 : 1;
  }
  DrawStatusLine();
  if (refused && matches == 0) return;
  if (matches == 0) {
    EditMessage(Quoted(pattern) + " not found." + PressAnyKeyText, "");
  } else if (count) {
    std::string suffix = matches == 1 ? " time." : " times.";
    std::string text = kind == 1 ? "Search completed.;" + Quoted(pattern) + " found " + std::to_string(matches) + suffix
                                 : "Replacing completed.;" + Quoted(pattern) + " replaced with " + Quoted(ReplaceText) +
                                       " " + std::to_string(matches) + suffix;
    EditMessage(text + ";" + PressAnyKeyText, "");
  }
}

void GoToLine() {
  std::string answer = GoToLineAnswer;
  EditPrompt("Go to Line:", answer);
  Cut(answer, 7);
  GoToLineAnswer = answer;
  int n = base::ParseInt(answer);
  if (n <= 0) return;
  if (n > engine::LineCount) n = engine::LineCount;
  CurLine = static_cast<std::uint16_t>(n);
  // Puts the wanted line at the top of the view; the column is left as it was.
  CursorRow = 1;
  RedrawText();
  DrawStatusLine();
}

}  // namespace editor

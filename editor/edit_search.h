// Find, replace and go to line. The texts and options are asked with the
// one-line prompt and kept between searches, so that ^L searches again
// without asking. Options (any case, any order): B backward, C count the
// matches, G from the top (the end with B) up to 32767 matches, N replace
// without asking, U ignore case, W whole words only, digits the number of
// matches to look for.
#pragma once
#include <cstdint>
#include <string>

namespace editor {

extern std::string FindText, ReplaceText, SearchOptions;  // at most 79 each
extern std::uint8_t LastSearchKind;                       // 0 none, 1 find, 2 replace
extern std::string GoToLineAnswer;                        // at most 7

// Kind 1 find, 2 replace; repeat searches again with the kept texts.
void FindReplace(std::uint8_t kind, bool repeat);
void GoToLine();

// The characters that may stand next to a whole-word match: the controls,
// the blank and the punctuation of the first 128 codes except '_'.
bool IsWordDelimiter(unsigned char c);

// Empties the texts and the options (at the editor's start-up).
void ResetSearch();

}  // namespace editor

// The editor's entry: its initialisation, which fills the memo module's editor
// slot, the edit of one document (a text file, or a memo already in the
// MemoLineTable) with its option keywords, and the setters of the memo
// window and colours.
//
// Options are a file name followed by keywords, found anywhere after a blank:
// FULLSCREEN, NOBACKUP, AUTOSAVE, NOEDIT, NOSTATUS, NORESIZE, NORESTORE,
// NOCREATE, RULER, SHOW, PLAIN (NOEDIT and NOCREATE), NOHELP, WRAP=nn, WRAP.
// The result is left in engine::EditResult: 0 save, 1 unchanged or abandoned,
// 2 the text was deleted.
#pragma once
#include <cstdint>
#include <string>

namespace editor {

// The module's start-up (after the memo module's).
void EditInit();

// The procedure in the editor slot: EditFile in the memo mode's input context.
void MemoEditorEntry(const std::string& options);

// Edits one document and returns when the user leaves it.
void EditFile(const std::string& options);

// Kind 1 sets the file window, any other the memo window. The corners are
// (row, column) pairs from 0 while DbaseCoords is on; a corner that fails its
// test keeps the default (1, 1, 80, screen rows).
void SetEditWindow(std::uint8_t kind, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   std::uint8_t style, const std::string& title);
void SetMemoEditWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                       const std::string& title);
// Pair 1..10 of the memo colours; any other pair changes nothing.
void SetMemoEditColor(std::uint8_t pair, std::uint8_t fg, std::uint8_t bg);

// The option text of an edit, with a blank in front: the keywords are
// looked for in its upper-case form, and what is left keeps its letters as
// given (the file name). Nothing is cut.
struct OptionText {
  std::string upper, given;
};
OptionText MakeOptionText(const std::string& options);
// Takes the first " " + keyword out of s; true when it was there.
bool ExtractOption(OptionText& s, const std::string& keyword);

// Name and extension of name, upper case, padded to 12; DefaultDirectory is
// put in front of a name without directory. The name is never cut.
void NameOf(std::string& name, std::string& display);

}  // namespace editor

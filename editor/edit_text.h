// The editing commands: cursor movement by character, word, line, page and
// document with horizontal scrolling; typing in insert or overwrite mode with
// word wrap; new line with auto-indent, tab, deleting characters, words, lines
// and all text; the literal character; the paragraph reformat and its width
// prompt. Each command keeps ScreenCol = CurCol - HScroll + 1 within the text
// area and CursorRow within 1..TextHeight and not above CurLine.
#pragma once
#include <cstdint>

namespace editor {

// CurCol, ScreenCol, HScroll := 1.
void ColumnReset();

void CursorLeft();
void CursorRight(bool redraw);
void CursorUp();
void CursorDown();
void LineStart();
void LineEnd();
void EditWordRight();
void EditWordLeft();
void PageUp();
void PageDown();
void TopOfDocument();
void EndOfDocument();

// Types ch at the cursor (codes above 27; 127 works as Backspace). With
// literal set the character is read from the next key instead.
void TypeChar(std::uint8_t ch, bool literal = false);

void NewLine();        // Enter
void BreakLine();      // ^N: the cursor stays at the end of the first part
void TabCommand();
void EditDeleteChar();
void DeleteLeft();
void DeleteLine();
void DeleteWord();
// The question first unless ask is false (the load command's new file).
void DeleteAllText(bool ask);

void ToggleEditInsert();
void ToggleWordWrap();
void AskWrapWidth();
void ReformatParagraph(std::uint8_t width);

// The line has no text that belongs to a paragraph (an empty slot or only
// blanks), or a block is marked and the line lies after its last line.
bool IsParagraphEnd(std::uint16_t line);

// The message of a full document.
void FullDocumentMessage();

}  // namespace editor

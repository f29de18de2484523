// Picture templates and functions: which characters may be typed at each
// position of a GET, which positions are literals (stored with the value),
// the function letters, and PICTURE, which sets them on the most recent GET.
#pragma once
#include <string>
#include <string_view>

#include "screen/get_defs.h"

namespace screen {

// Sets the picture of the most recent GET of the current level: a template,
// or '@' and a function letter, optionally followed by one blank and a
// template ("@R 99/99/99": required, template 99/99/99). Date, time and real
// GETs keep their own template; only "H" (hours and minutes) and "@Z" are
// read for them. Error 217 "[PICTURE]" when memory is short.
void PICTURE(std::string_view pic);

// A template character that stands for a typed character: one of
// PictureMaskChars, or CustomMaskChar while CustomMaskSet is not empty.
bool IsMaskChar(char tc);
// Position pos (0-based) of the GET's field holds a literal of its template.
// Function M has none; positions past the end of the template are data.
bool IsLiteralPos(const GetRec& g, int pos);
// The template character of position pos, '\0' when the template has none.
char TemplateCharAt(const GetRec& g, int pos);
// Puts the template's literals into text (not for function M).
void PutLiterals(const GetRec& g, std::string& text);
// The type rule, the template rule of position pos and PrintableOnly: ch may
// be typed there.
bool CharAllowed(const GetRec& g, int pos, char ch);
// The character as stored: upper-cased at '!', 'A' and 'Y' positions and
// under function '!'.
char StoredChar(const GetRec& g, int pos, char ch);
// Function M: the choice that follows choice `last` (0: the present text's
// choice is looked for first), as the text of the field; last is updated.
std::string NextChoice(const GetRec& g, const std::string& text, int& last);

}  // namespace screen

/*
 * Decides which keystrokes fit a GET and in what form they are stored. PICTURE parses its string
 * into the GET's Template, TemplateSize, Func and End, and the other functions read those fields
 * back for a 0-based position. CharAllowed applies the type rule and then the template rule;
 * StoredChar gives the form to keep. Under function M the Template is no mask but a list of
 * choices for NextChoice, so the literal and template rules pass it over.
 */
#include "screen/picture.h"

#include <algorithm>

#include "base/error_codes.h"
#include "base/national.h"
#include "base/str_utils.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "screen/form_settings.h"

namespace screen {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The ranges 80h to 9Ah and A0h to A7h count as letters too; they are compared as unsigned because
// a plain char may be negative there.
bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 0x80 && u <= 0x9A) || (u >= 0xA0 && u <= 0xA7);
}

bool Printable(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 32 && u <= 126) return true;
  switch (u) {
    case 0x15: case 0x81: case 0x84: case 0x8E: case 0x94: case 0x99: case 0x9A: case 0xE1: return true;
    default: return false;
  }
}

bool TypeAllows(std::uint8_t type, char c) {
  switch (type) {
    case GetLogical: return InSet(BoolInputLetters, c);
    case GetByte:
    case GetWord: return IsDigit(c) || c == ' ';
    case GetInt16:
    case GetInt8:
    case GetInt32: return IsDigit(c) || c == ' ' || c == '-';
    case GetReal: return IsDigit(c) || c == ' ' || c == '-' || c == base::DecimalChar;
    case GetChar:
    case GetDate:
    case GetTime:
    case GetText: return true;
    default: return false;
  }
}

// The built-in mask characters win: when CustomMaskChar is also one of PictureMaskChars,
// CustomMaskSet is not consulted.
bool TemplateAllows(char tc, char c) {
  if (CustomMaskSet.any() && tc == CustomMaskChar && !InSet(PictureMaskChars, tc)) return InSet(CustomMaskSet, c);
  switch (tc) {
    case '9': return IsDigit(c) || c == ' ';
    case '#': return IsDigit(c) || c == ' ' || c == '-' || c == base::DecimalChar;
    case 'A':
    case 'a': return IsLetter(c);
    case 'L': return InSet(BoolInputLetters, c);
    case 'Y': {
      const char u = base::UpCaseChar(c);
      return u == BoolLetters[0] || u == BoolLetters[1];
    }
    default: return true;  // ! X x
  }
}

}  // namespace

bool IsMaskChar(char tc) { return InSet(PictureMaskChars, tc) || (CustomMaskSet.any() && tc == CustomMaskChar); }

char TemplateCharAt(const GetRec& g, int pos) {
  if (g.TemplateSize == 0 || pos < 0 || static_cast<std::size_t>(pos) >= g.Template.size()) return '\0';
  return g.Template[static_cast<std::size_t>(pos)];
}

bool IsLiteralPos(const GetRec& g, int pos) {
  if (g.Func == 'M') return false;
  if (g.TemplateSize == 0 || pos < 0 || static_cast<std::size_t>(pos) >= g.Template.size()) return false;
  return !IsMaskChar(g.Template[static_cast<std::size_t>(pos)]);
}

void PutLiterals(const GetRec& g, std::string& text) {
  if (g.Func == 'M') return;
  const std::size_t n = std::min(text.size(), g.TemplateSize == 0 ? 0 : g.Template.size());
  for (std::size_t i = 0; i < n; ++i)
    if (IsLiteralPos(g, static_cast<int>(i))) text[i] = g.Template[i];
}

// The type rule comes before the template, so a template can narrow what a type takes but not
// widen it: an 'X' position of a byte GET still refuses 'a'.
bool CharAllowed(const GetRec& g, int pos, char ch) {
  if (PrintableOnly && !Printable(ch)) return false;
  if (!TypeAllows(g.VType, ch)) return false;
  if (g.Func == 'M') return true;
  if (IsLiteralPos(g, pos)) return false;
  const char tc = TemplateCharAt(g, pos);
  if (tc == '\0') return true;
  return TemplateAllows(tc, ch);
}

char StoredChar(const GetRec& g, int pos, char ch) {
  const char tc = g.Func == 'M' ? '\0' : TemplateCharAt(g, pos);
  if (tc == '!' || tc == 'A' || tc == 'Y' || g.Func == '!') return base::UpCaseChar(ch);
  return ch;
}

// The list ends in ';', so counting ';' counts the choices. With "Red;Green;Blue;" and the text
// "Green" the match is at index 4 with one ';' before it, so last becomes 2 and choice 3, "Blue",
// is returned; the call after that wraps round to choice 1. A text that matches nothing leaves
// last at 0 and gives the first choice.
std::string NextChoice(const GetRec& g, const std::string& text, int& last) {
  const std::string& list = g.Template;
  const int count = base::CountChar(';', list);
  if (last == 0) {
    const std::string present = base::RTrim(text);
    if (!present.empty()) {
      const std::size_t at = list.find(present + ";");
      if (at == 0) last = 1;
      else if (at != std::string::npos) last = base::CountChar(';', std::string_view(list).substr(0, at)) + 1;
    }
  }
  int next = last + 1;
  if (next > count) next = 1;
  last = next;
  std::string choice;
  if (count > 0) {
    // The 1-based position of a ';' is also the 0-based index of the character after it: the
    // second ';' at 10 starts "Blue", and the third at 15 gives the end 14.
    const std::size_t from = next == 1 ? 0 : base::NthCharPos(static_cast<std::uint8_t>(next - 1), ';', list);
    const std::size_t to = base::NthCharPos(static_cast<std::uint8_t>(next), ';', list) - 1;
    choice = list.substr(from, to - from);
  }
  choice.resize(g.Width, ' ');
  return choice;
}

void PICTURE(std::string_view picture) {
  GetRec* g = LastGet();
  if (g == nullptr) return;
  std::string pic(picture.substr(0, base::kMaxStr));
  if (g->VType == GetDate || g->VType == GetTime || g->VType == GetReal) {
    if (g->VType == GetTime && !pic.empty() && base::UpCaseChar(pic[0]) == 'H') g->Opt = 1;
    if (g->VType == GetReal && pic.size() > 1 && base::UpCaseChar(pic[1]) == 'Z') g->Func = 'Z';
  } else {
    g->Template.clear();
    g->TemplateSize = 0;
    const bool function = !pic.empty() && pic[0] == '@';
    if (function && pic.size() >= 2 && base::UpCaseChar(pic[1]) == 'M') {
      pic[1] = 'M';
      // NextChoice needs a ';' after the last choice as well; trailing blanks go first so that
      // they do not become part of it.
      pic = base::RTrim(pic) + ";";
    }
    std::size_t size;
    if (!function) size = pic.size() + 1;
    else if (pic.size() <= 2) size = g->Width + 1u;
    else size = pic.size() - 3 + 1;
    if (platform::MaxAvail() <= size) {
      platform::GotoXY(g->Col, g->Row);
      SayGetError(base::kErrNoMemory, "[PICTURE]");
      return;
    }
    std::string tmpl;
    bool setsEnd = true;
    if (function && pic.size() >= 2 && g->VType != GetMemo) {
      const char letter = pic[1];
      const char upper = base::UpCaseChar(letter);
      // A function alone fills the field with its own letter: "@!" on a GET of width 5 gives
      // "!!!!!". E, K, M, R and Z set a behaviour instead and give no template.
      if (upper != 'E' && upper != 'K' && upper != 'M' && upper != 'R' && upper != 'Z') tmpl.assign(g->Width, letter);
      g->Func = letter;
      if (upper == 'R') g->Required = true;
      if (pic.size() > 2) {
        tmpl = pic.substr(3);
        if (g->Func == 'M') setsEnd = false;
      } else if (tmpl.empty()) {
        setsEnd = false;
      }
    } else if (!function || g->VType == GetMemo) {
      tmpl = pic;
      if (g->VType == GetMemo) setsEnd = false;
    } else {
      setsEnd = false;  // a lone "@": no picture
    }
    // The edit text holds at most 255 characters.
    if (tmpl.size() > base::kMaxStr) tmpl.resize(base::kMaxStr);
    g->Template = tmpl;
    g->TemplateSize = static_cast<std::uint16_t>(tmpl.size() + 1);
    // The edit field becomes as long as the template. A choice list or a memo's text has a length
    // of its own and leaves End as it was.
    if (setsEnd && !tmpl.empty()) g->End = g->Start + static_cast<int>(tmpl.size()) - 1;
  }
  if (g->Func == 'Z') ShowGet(g->Index, false);
}

}  // namespace screen

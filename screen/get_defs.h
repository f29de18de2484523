// GET definitions and levels: the GET record, the typed reference that binds a
// GET to the program's variable, the nesting levels, SayGet with its defaults
// for each type, how a GET is shown, ClearGets, SetRange and the settings of
// the most recent GET.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/pstring.h"
#include "base/real48.h"

namespace screen {

// GET types (the VType argument of SayGet).
enum GetType : std::uint8_t {
  GetUndefined = 0,
  GetLogical = 1,
  GetByte = 2,
  GetChar = 3,
  GetDate = 4,
  GetTime = 5,
  GetReal = 6,
  GetText = 7,
  GetWord = 8,
  GetInt16 = 9,
  GetInt8 = 10,
  GetInt32 = 11,
  GetMemo = 12,
  GetShowOnly = 13,
};

// The program variable a GET edits, with its kind and, for texts, the number
// of characters it holds: a GET never stores more than that, whatever width
// or picture it is given. Made implicitly from the variable itself.
struct GetVar {
  enum Kind : std::uint8_t { None, Flag, Byte, Int8, Word, Int16, Int32, Real6, Double, Char, PText, SText };
  Kind kind = None;
  void* ptr = nullptr;
  std::size_t capacity = 0;  // characters of a text variable

  GetVar() = default;
  GetVar(bool& v) : kind(Flag), ptr(&v) {}                 // NOLINT
  GetVar(std::uint8_t& v) : kind(Byte), ptr(&v) {}         // NOLINT
  GetVar(std::int8_t& v) : kind(Int8), ptr(&v) {}          // NOLINT
  GetVar(std::uint16_t& v) : kind(Word), ptr(&v) {}        // NOLINT
  GetVar(std::int16_t& v) : kind(Int16), ptr(&v) {}        // NOLINT
  GetVar(std::int32_t& v) : kind(Int32), ptr(&v) {}        // NOLINT
  GetVar(base::Real48& v) : kind(Real6), ptr(&v) {}        // NOLINT
  GetVar(double& v) : kind(Double), ptr(&v) {}             // NOLINT
  GetVar(char& v) : kind(Char), ptr(&v) {}                 // NOLINT
  template <std::size_t N>
  GetVar(base::PString<N>& v) : kind(PText), ptr(&v), capacity(N) {}  // NOLINT
  // A std::string that may hold up to capacity characters (at most 255).
  GetVar(std::string& v, std::size_t cap) : kind(SText), ptr(&v), capacity(cap > 255 ? 255 : cap) {}

  // The variable read and written as the type wants it.
  std::string Text() const;
  void SetText(std::string_view s) const;  // cut to the capacity
  double Number() const;                   // every numeric kind
  void SetNumber(double v) const;          // integers must be in range already
  std::int32_t Integer() const;
  bool IsText() const { return kind == PText || kind == SText; }
};

constexpr char kNoFunc = '\xFF';

// One GET.
struct GetRec {
  std::string SayText;          // the label
  std::string Template;         // picture template (see TemplateSize)
  std::uint16_t TemplateSize = 0;  // 0: no template
  char Func = kNoFunc;          // picture function letter
  std::uint8_t SayAttr = 0;     // label, and value outside READ
  std::uint8_t GetAttr = 0;     // the field
  int Row = 0;                  // row of label and field
  int Col = 0;                  // column of the label
  int Start = 0;                // column of the field's first character
  GetVar Var;
  int End = 0;                  // column of the last character (past 80: next rows)
  std::uint8_t Opt = 0;         // decimals / hours-and-minutes / trim
  std::string LeftDelim, RightDelim;
  bool Skip = false;
  bool Required = false;
  bool HasRange = false;
  bool ClearFirst = false;
  std::string RangeMin, RangeMax;  // at most 14 characters each
  std::uint8_t VType = 0;
  void (*WhenProc)() = nullptr;
  void (*ValidProc)() = nullptr;
  std::uint8_t Index = 0;       // 1..128 within its level
  std::uint8_t Width = 0;       // characters of the value
};

constexpr int kMaxGetLevel = 6;
constexpr int kMaxGets = 128;
// Bytes of one level table (128 pointers), checked against the free memory.
constexpr std::size_t kLevelTableSize = kMaxGets * 4;

struct GetLevelEntry {
  bool HasTable = false;
  std::vector<std::unique_ptr<GetRec>> Gets;  // entry n - 1 is GET n
  std::string* OuterEditText = nullptr;       // READ's edit text while it runs a procedure
};

extern std::uint8_t GetLevel;                       // 1..6
extern std::array<GetLevelEntry, kMaxGetLevel + 1> GetLevels;  // level 0 unused
extern std::uint8_t CurrentGet;      // GET READ is on; 0 outside READ
extern std::uint8_t CurrentGetType;

// The GETs of the current level: their number, GET n (1-based; nullptr when
// there is none), the most recent one.
int GetCount();
GetRec* GetAt(int n);
GetRec* LastGet();

// Defines a GET at the current level and shows it. X, Y: label position in
// the text window (a dBASE row/column pair while DbaseCoords is set); Len: the
// width, 0 the type's default; Opt as in GetRec. A variable that does not
// suit the type, or a date or time variable too short for its template, is
// misuse (error 220).
void SayGet(int x, int y, std::string_view say, GetVar v, std::uint8_t vtype, std::uint8_t len, std::uint8_t opt);
// S at X, Y (Y 0 counts as 1) in SayColor; the cursor after it.
void Say(int x, int y, std::string_view s);
// Shows GET n of the current level: framed (delimiters, field in GetAttr) or
// not (label and value in SayAttr).
void ShowGet(int n, bool framed);
// The text ShowGet shows for a GET (Width characters).
std::string GetDisplayText(const GetRec& g);
// Frees every GET of the current level.
void ClearGets();
// Gives the most recent GET a range (texts cut to 14 characters).
void SetRange(std::string_view min, std::string_view max);
void ClearOnFirstKey();
void SetRequired();
// The most recent GET's WHEN and VALID procedures, and its Skip flag.
void SetWhen(void (*proc)());
void SetValid(void (*proc)());
void SetSkip(bool skip);
// Opens and closes a nesting level.
void PushGetLevel();
void PopGetLevel();

}  // namespace screen

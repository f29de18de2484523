// Field tables: screens of input fields. A program declares a table of up to
// 40 fields, places each on the screen, binds it to one of its variables with
// a picture, sets options and procedures, and runs the table with Read_Table
// (browser/field_read.h). Up to 10 tables exist; every operation acts on the
// current table. Misuse shows the module's numbered error text on row 12 and
// ends the program with exit code 10 (Field_Error); the shared error state is
// never touched.
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/pstring.h"
#include "browser/date_strings.h"

namespace browser {

// A set of characters. The set holding only character 0 means "any" as an
// allowed set and "none" as a forbidden set.
using CharSet = std::bitset<256>;
CharSet OnlyNul();
CharSet MakeCharSet(std::string_view chars);
bool InSet(const CharSet& set, std::uint8_t c);

// What a field procedure (enter, exit or key procedure) asks of the table in
// its result; any other value asks nothing.
enum : std::uint8_t {
  kProcRedrawField = 1,  // the current field's text read again from its variable and shown
  kProcRedrawAll = 2,    // every field shown again
  kProcEndRead = 99      // every field shown again, and Read_Table ends
};

using FieldProc = void (*)(std::uint8_t& fieldId, std::uint8_t& result);
using KeyProc = void (*)(std::uint8_t& key, std::uint8_t& fieldId, std::uint8_t& result);
using InsertProc = void (*)(bool insertOn);

// Field kinds.
enum : std::uint8_t {
  kFieldNone = 0, kFieldString = 1, kFieldByte = 2, kFieldWord = 3, kFieldInteger = 4,
  kFieldLongInt = 5, kFieldReal = 6, kFieldDate = 9
};

// Option bits of Set_Field_Defaults and Set_Field_Options.
enum : std::uint8_t {
  kMayBeEmpty = 1, kBlankZero = 2, kRightJust = 4, kClearFirstKey = 8, kAutoAdvance = 16
};

struct FieldRec {
  std::uint8_t UpLink = 0, DownLink = 0, LeftLink = 0, RightLink = 0;
  std::uint8_t X = 0, Y = 0;
  std::string Msg;  // at most 80 characters
  std::uint8_t MsgX = 81, MsgY = 0;
  std::uint8_t CursorCol = 0, CursorPos = 0, MaxLen = 0;
  std::string Text;     // at most 80 characters
  std::string Picture;  // at most 80 characters
  bool RightJust = false;
  std::uint8_t Decimals = 255;
  bool MayBeEmpty = false, BlankZero = false, ClearFirstKey = false, AutoAdvance = false;
  CharSet Allowed, Forbidden;
  bool OptionsSet = false;
  std::uint8_t FieldKind = kFieldNone;
  // The bound variable: a length-byte string of VarCapacity characters, or a
  // number of the kind's size (read and written byte-wise: it may sit
  // unaligned in a packed record image).
  void* Variable = nullptr;
  std::size_t VarCapacity = 0;
  // Limits by kind: largest and smallest value (reals and integers), the date
  // format and the largest and smallest serial (dates).
  double Largest = 0, Smallest = 0;
  DateStrFormat DateFormat = 1;
};

struct TableRec {
  FieldRec* FieldPtrs[41] = {};
  std::uint8_t CurFg = 15, CurBg = 1, FieldFg = 1, FieldBg = 7, MsgFg = 14, MsgBg = 4;
  std::uint8_t FieldCount = 40;
  std::uint8_t Current = 1;
  bool EscExit = true, Created = false, Shown = false, BeepOn = true;
  char FillChar = ' ';
  std::uint8_t MsgRow = 24;
  bool InsertOn = true;
  FieldProc ExitProc = nullptr, EnterProc = nullptr;
  KeyProc KeyProcedure = nullptr;
  InsertProc InsertProcedure = nullptr;
  std::uint8_t AcceptKey = 196;  // F10
};

// The module's table list.
extern std::uint8_t CurrentTable;
extern bool TablesCreated;
extern std::uint8_t TableCount;
extern TableRec* Tables[11];  // 1..10
// Options copied into a field when it is bound (Set_Field_Defaults).
extern std::uint8_t DefaultOptions;
extern CharSet DefaultAllowed, DefaultForbidden;

// The record sizes the memory test asks for.
constexpr std::size_t kTableRecSize = 196, kFieldRecSize = 342;

// The default procedures.
void No_Field_Proc(std::uint8_t& fieldId, std::uint8_t& result);
void No_Key_Proc(std::uint8_t& key, std::uint8_t& fieldId, std::uint8_t& result);
void Insert_Cursor_Proc(bool insertOn);
void Init_Table_Options(TableRec& t);

// The current table (nullptr before tables exist) and its field id (nullptr
// outside 0..FieldCount or before fields exist).
TableRec* Current_Table();
FieldRec* Field_Of(std::uint8_t id);

void Create_Tables(int n);
// Makes table n (1..TableCount) the current one.
void Activate_Table(int n);
void Create_Fields(int maxInputFields);
void Set_Enter_Proc(FieldProc p);
void Set_Exit_Proc(FieldProc p);
void Set_Key_Proc(KeyProc p);
void Set_Field_Defaults(std::uint8_t flags);
void Set_Table_Colors(std::uint8_t curFg, std::uint8_t curBg, std::uint8_t fieldFg, std::uint8_t fieldBg,
                      std::uint8_t msgFg, std::uint8_t msgBg);
void Set_Esc_Exit(bool flag);
void Set_Beep(bool flag);
void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t left, std::uint8_t right,
               int x, int y);
// Gives field id the message msg, shown at column x (0: centred) and row y
// while the field is current.
void Add_Message(std::uint8_t id, int x, int y, std::string_view msg);
// Binds a length-byte string of `capacity` characters.
void Field_String(std::uint8_t id, std::uint8_t* lengthByte, std::size_t capacity, std::string_view picture);
template <std::size_t N>
void Field_String(std::uint8_t id, base::PString<N>& s, std::string_view picture) {
  Field_String(id, &s.len, N, picture);
}
// Binds a 32-bit integer (an empty picture gives 11 '#'); the range is min to
// max, or min to 2147483647 when max is 0 or below min.
void Field_LongInt(std::uint8_t id, void* n, std::string_view picture, std::int32_t min, std::int32_t max);
// Binds a variable of any other kind: byte, word, integer, real (6-byte, with
// `decimals` implied decimals, 255 none), date serial (format, serial range).
void Field_Value(std::uint8_t id, std::uint8_t kind, void* variable, std::string_view picture,
                 std::uint8_t decimals, double smallest, double largest, DateStrFormat format = 1);
void Set_Field_Options(std::uint8_t id, std::uint8_t flags, const CharSet& allowed, const CharSet& forbidden);
void Dispose_fields();
// Checks a field id: error 14 before tables exist, 3 without fields, 4 for 0
// or above FieldCount.
void Check_Field_ID(std::uint8_t id);
void Apply_Field_Defaults(std::uint8_t id);
// 750 Hz for 150 ms when the current table's beep is on.
void Field_Beep();
// The error text of n with its value; "Aborting" for an unknown n.
std::string Field_Error_Text(int n, long value);
// Shows the error text at column 1, row 12, black on light grey, waits for a
// key (not read) and ends the program with exit code 10.
[[noreturn]] void Field_Error(int n, long value = 0);
void FieldTablesInit();

}  // namespace browser

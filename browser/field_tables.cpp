/*
 * Keeps up to ten field tables and the records of their fields, and reports misuse by the calling
 * program. Create_Tables makes the tables, Activate_Table picks the one that later calls work on,
 * and Create_Fields allocates its records; then Add_Field places a field, and Field_String or
 * Field_Value binds it to a variable. The set-up calls reach their records through NeedTable and
 * NeedField, which send a wrong order of calls to Field_Error. Default options are shared by the
 * tables, while colours and procedures belong to one table.
 */
#include "browser/field_tables.h"

#include <algorithm>

#include "base/direct_video.h"
#include "base/exit_chain.h"
#include "base/key_codes.h"
#include "base/virtual_screens.h"
#include "browser/field_read.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"

namespace browser {

std::uint8_t CurrentTable = 1;
bool TablesCreated = false;
std::uint8_t TableCount = 0;
// Indexed from 1 to 10 like CurrentTable; slot 0 stays null.
TableRec* Tables[11] = {};
std::uint8_t DefaultOptions = kMayBeEmpty | kBlankZero;
CharSet DefaultAllowed = OnlyNul(), DefaultForbidden = OnlyNul();

// Character 0 alone is the mark for "no restriction"; the key code compares a field's sets with it
// before testing a key.
CharSet OnlyNul() {
  CharSet s;
  s.set(0);
  return s;
}

CharSet MakeCharSet(std::string_view chars) {
  CharSet s;
  // The cast keeps characters above 127 from becoming negative and so falling outside the set.
  for (char c : chars) s.set(static_cast<std::uint8_t>(c));
  return s;
}

bool InSet(const CharSet& set, std::uint8_t c) { return set.test(c); }

// Stand in for procedures that are not set, so callers need no null test. Leaving the arguments
// unchanged means no redirection and no result.
void No_Field_Proc(std::uint8_t&, std::uint8_t&) {}
void No_Key_Proc(std::uint8_t&, std::uint8_t&, std::uint8_t&) {}

void Insert_Cursor_Proc(bool insertOn) {
  if (insertOn) base::UnderlineCursor();
  else base::BlockCursor();
}

void Init_Table_Options(TableRec& t) {
  // Forgets the field records without deleting them; Dispose_fields frees them before it comes
  // here.
  for (auto& p : t.FieldPtrs) p = nullptr;
  t.CurFg = 15, t.CurBg = 1, t.FieldFg = 1, t.FieldBg = 7, t.MsgFg = 14, t.MsgBg = 4;
  t.FieldCount = 40;
  t.Current = 1;
  t.EscExit = true, t.Created = false, t.Shown = false, t.BeepOn = true;
  t.FillChar = ' ';
  t.MsgRow = 24;
  t.InsertOn = true;
  t.ExitProc = No_Field_Proc, t.EnterProc = No_Field_Proc;
  t.KeyProcedure = No_Key_Proc;
  t.InsertProcedure = Insert_Cursor_Proc;
  t.AcceptKey = base::key::kF10;
}

TableRec* Current_Table() {
  if (!TablesCreated || CurrentTable < 1 || CurrentTable > 10) return nullptr;
  return Tables[CurrentTable];
}

FieldRec* Field_Of(std::uint8_t id) {
  TableRec* t = Current_Table();
  // Id 0 passes, since Create_Fields also makes a record 0. The test against 40 guards the pointer
  // array by itself.
  if (!t || !t->Created || id > t->FieldCount || id > 40) return nullptr;
  return t->FieldPtrs[id];
}

namespace {

TableRec& NeedTable() {
  TableRec* t = Current_Table();
  // The dereference below relies on Field_Error not returning.
  if (!t) Field_Error(14);
  return *t;
}

FieldRec& NeedField(std::uint8_t id) {
  Check_Field_ID(id);
  return *Current_Table()->FieldPtrs[id];
}

// Sets all five options, so a flag that is absent switches its option off.
void SetOptionBits(FieldRec& f, std::uint8_t flags) {
  f.MayBeEmpty = flags & kMayBeEmpty;
  f.BlankZero = flags & kBlankZero;
  f.RightJust = flags & kRightJust;
  f.ClearFirstKey = flags & kClearFirstKey;
  f.AutoAdvance = flags & kAutoAdvance;
}

}  // namespace

void Create_Tables(int n) {
  // A count outside 1 to 10 is ignored without an error.
  if (n < 1 || n > 10) return;
  for (int i = 1; i <= n; ++i) {
    if (platform::MaxAvail() < kTableRecSize) Field_Error(2, static_cast<long>(kTableRecSize));
    // A table left from an earlier call is used again, but its options go back to the start
    // values.
    if (!Tables[i]) Tables[i] = new TableRec;
    Init_Table_Options(*Tables[i]);
    // Raised table by table, so the count matches what exists if memory runs out on the way.
    TableCount = static_cast<std::uint8_t>(i);
    TablesCreated = true;
  }
}

void Activate_Table(int n) {
  if (!TablesCreated) Field_Error(12);
  if (n < 1 || n > TableCount) Field_Error(13);
  CurrentTable = static_cast<std::uint8_t>(n);
}

void Create_Fields(int maxInputFields) {
  if (!TablesCreated) Create_Tables(1);
  TableRec& t = NeedTable();
  if (maxInputFields < 1 || maxInputFields > 40) Field_Error(1, maxInputFields);
  if (t.Created) Field_Error(11);
  // Runs from 0, so 5 input fields take 6 records.
  for (int i = 0; i <= maxInputFields; ++i) {
    if (platform::MaxAvail() < kFieldRecSize) Field_Error(2, static_cast<long>(kFieldRecSize));
    t.FieldPtrs[i] = new FieldRec;
  }
  t.FieldCount = static_cast<std::uint8_t>(maxInputFields);
  // Set last, because Field_Of and Check_Field_ID take it to mean that the records exist.
  t.Created = true;
}

// A null argument removes the procedure again by putting the empty one back; the two setters below
// do the same.
void Set_Enter_Proc(FieldProc p) { NeedTable().EnterProc = p ? p : No_Field_Proc; }
void Set_Exit_Proc(FieldProc p) { NeedTable().ExitProc = p ? p : No_Field_Proc; }
void Set_Key_Proc(KeyProc p) { NeedTable().KeyProcedure = p ? p : No_Key_Proc; }

void Set_Field_Defaults(std::uint8_t flags) {
  // Called for its check alone. The defaults reach fields bound later that have no options of
  // their own yet.
  NeedTable();
  DefaultOptions = flags & 0x1F;
}

void Set_Table_Colors(std::uint8_t curFg, std::uint8_t curBg, std::uint8_t fieldFg, std::uint8_t fieldBg,
                      std::uint8_t msgFg, std::uint8_t msgBg) {
  TableRec& t = NeedTable();
  t.CurFg = curFg, t.CurBg = curBg, t.FieldFg = fieldFg, t.FieldBg = fieldBg, t.MsgFg = msgFg, t.MsgBg = msgBg;
}

void Set_Esc_Exit(bool flag) { NeedTable().EscExit = flag; }
void Set_Beep(bool flag) { NeedTable().BeepOn = flag; }

void Add_Field(std::uint8_t id, std::uint8_t up, std::uint8_t down, std::uint8_t left, std::uint8_t right,
               int x, int y) {
  FieldRec& f = NeedField(id);
  if (x < 1 || x > 80 || y < 1 || y > platform::VideoRows()) Field_Error(6, id);
  std::uint8_t count = Current_Table()->FieldCount;
  // A link above the field count is ignored and the old one kept. Link 0 is accepted and ends the
  // read when it is followed.
  if (up <= count) f.UpLink = up;
  if (down <= count) f.DownLink = down;
  if (left <= count) f.LeftLink = left;
  if (right <= count) f.RightLink = right;
  f.X = static_cast<std::uint8_t>(x);
  f.Y = static_cast<std::uint8_t>(y);
}

void Add_Message(std::uint8_t id, int x, int y, std::string_view msg) {
  TableRec& t = NeedTable();
  if (!t.Created) Field_Error(7);
  if (id == 0 || id > t.FieldCount) Field_Error(8, id);
  FieldRec& f = *t.FieldPtrs[id];
  // X stays 0 until Add_Field has placed the field, so 0 here means the calls came in the wrong
  // order.
  if (f.X == 0) Field_Error(7);
  // Column 0 is allowed and asks for the message to be centred when it is shown.
  if (x < 0 || x > 80 || y < 1 || y > platform::VideoRows()) Field_Error(9, id);
  f.Msg = std::string(msg.substr(0, 80));
  f.MsgX = static_cast<std::uint8_t>(x);
  f.MsgY = static_cast<std::uint8_t>(y);
}

static std::uint8_t CountPlaceholders(std::string_view picture) {
  return static_cast<std::uint8_t>(std::count_if(picture.begin(), picture.end(), Is_Placeholder));
}

void Field_String(std::uint8_t id, std::uint8_t* lengthByte, std::size_t capacity, std::string_view picture) {
  FieldRec& f = NeedField(id);
  f.FieldKind = kFieldString;
  // The pointer is kept and not the value, so the variable has to live as long as the field is in
  // use.
  f.Variable = lengthByte;
  f.VarCapacity = capacity;
  f.Text = Field_To_Text_Of(f);
  f.Picture = std::string(picture.substr(0, 80));
  // MaxLen counts placeholders and not picture characters: "##/##/##" gives 6.
  f.MaxLen = CountPlaceholders(f.Picture);
  if (!f.OptionsSet) Apply_Field_Defaults(id);
  else Place_Cursor(id);
}

void Field_LongInt(std::uint8_t id, void* n, std::string_view picture, std::int32_t min, std::int32_t max) {
  // Eleven positions hold the longest value, "-2147483648". A max of 0 or below min stands for no
  // upper limit of its own, so the type's maximum is used.
  Field_Value(id, kFieldLongInt, n, picture.empty() ? std::string_view("###########") : picture, 255, min,
              (max == 0 || max < min) ? 2147483647.0 : max);
}

void Field_Value(std::uint8_t id, std::uint8_t kind, void* variable, std::string_view picture,
                 std::uint8_t decimals, double smallest, double largest, DateStrFormat format) {
  FieldRec& f = NeedField(id);
  f.FieldKind = kind;
  // Comes before the cursor is placed, because right-justification decides where it goes. The
  // Place_Cursor at the end is still needed, as picture and text change in between.
  if (!f.OptionsSet) Apply_Field_Defaults(id);
  f.Variable = variable;
  f.VarCapacity = 0;
  // 255 marks a field without fixed decimals, which is what the other kinds get.
  f.Decimals = kind == kFieldReal ? decimals : 255;
  f.Smallest = smallest;
  f.Largest = largest;
  f.DateFormat = format;
  f.Picture = std::string(picture.substr(0, 80));
  f.MaxLen = CountPlaceholders(f.Picture);
  f.Text = Field_To_Text_Of(f);
  Place_Cursor(id);
}

void Set_Field_Options(std::uint8_t id, std::uint8_t flags, const CharSet& allowed, const CharSet& forbidden) {
  FieldRec& f = NeedField(id);
  SetOptionBits(f, flags);
  // The picture holds the point of such a real, so the digits have to fill in from the right to
  // keep their decimal places. Kind and decimals are read here, so Field_Value must come first.
  if (f.FieldKind == kFieldReal && f.Decimals >= 1 && f.Decimals <= 254) f.RightJust = true;
  f.Allowed = allowed;
  f.Forbidden = forbidden;
  // A typed point would double the one in the picture. A forbidden set given by the caller is used
  // as it is.
  if (f.Decimals != 255 && forbidden == OnlyNul()) f.Forbidden = MakeCharSet(".");
  f.Text = Field_To_Text_Of(f);
  Place_Cursor(id);
  // From now on, binding the field again keeps these options and does not apply the defaults.
  f.OptionsSet = true;
}

void Dispose_fields() {
  TableRec& t = NeedTable();
  if (!t.Created) Field_Error(10);
  for (int i = 0; i <= t.FieldCount && i <= 40; ++i) {
    delete t.FieldPtrs[i];
    t.FieldPtrs[i] = nullptr;
  }
  // Colours, procedures and the accept key return to their start values too, so they must be set
  // again after the next Create_Fields.
  Init_Table_Options(t);
}

void Check_Field_ID(std::uint8_t id) {
  TableRec& t = NeedTable();
  if (!t.Created) Field_Error(3);
  if (id == 0 || id > t.FieldCount) Field_Error(4, id);
}

void Apply_Field_Defaults(std::uint8_t id) {
  FieldRec& f = NeedField(id);
  SetOptionBits(f, DefaultOptions);
  f.Allowed = DefaultAllowed;
  f.Forbidden = DefaultForbidden;
  Place_Cursor(id);
  f.OptionsSet = true;
}

void Field_Beep() {
  TableRec* t = Current_Table();
  // Quiet without a current table, so it can be called at any stage.
  if (!t || !t->BeepOn) return;
  platform::Sound(750);
  platform::Delay(150);
  platform::NoSound();
}

std::string Field_Error_Text(int n, long value) {
  std::string v = std::to_string(value);
  switch (n) {
    case 1: return "Error 1: Invalid value of " + v + " in Create_Fields with a MaxInputFields of 40";
    case 2:
      return "Error 2 : Insufficient Memory on Heap. Available " + std::to_string(platform::MaxAvail()) +
             ". Required " + v;
    case 3: return "Error 3 : Field operation not allowed before before Create_Fields";
    case 4: return "Error 4 : Field ID: " + v + " out of range";
    case 5: return "Error 5 : cannot change fields, invalid target field ID: " + v;
    case 6: return "Error 6 : Invalid X or Y value defined in Add_Field ID: " + v;
    case 7: return "Error 7 : Cannot Add_message before calling Add_Field";
    case 8: return "Error 8 : Cannot Add_Message, invalid Field ID: " + v;
    case 9: return "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: " + v;
    case 10: return "Error 10 : Cannot Dispose_fields, no fields exist";
    case 11: return "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields";
    case 12: return "Error 12 : Use Create_Tables before Activate_Table";
    case 13: return "Error 13 : Cannot Activate_Table - Table outside range";
    case 14: return "Error 14 : call Create_Tables or Create_Fields first";
    default: return "Aborting";
  }
}

// Shows the message, holds it on the screen until there is input, and then ends the program with
// code 10.
void Field_Error(int n, long value) {
  base::FastWriteStr(1, 12, 0, 7, Field_Error_Text(n, value));
  while (!platform::WaitInput(50)) {
  }
  base::EndProgram(10);
}

// Table records that already exist stay in Tables, and the next Create_Tables uses them again.
void FieldTablesInit() {
  CurrentTable = 1;
  TablesCreated = false;
}

}  // namespace browser

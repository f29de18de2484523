// Field tables at work: pictures, the conversion between a field's edit text
// and its bound variable, validation, and the key loop Read_Table with its
// movement between fields, its editing keys and the program's enter, exit and
// key procedures. Keys are the mouse-aware reader's codes (extended keys as
// scan code + 128, mouse 128 to 133).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/field_tables.h"

namespace browser {

// True for the next typed character when it is the first since the field
// became current.
extern bool FirstKeyInField;
// Keys that a field's allowed set never refuses.
extern const CharSet PassKeys;

// '!', '#', '*' and '@'.
bool Is_Placeholder(char c);
// The characters a placeholder accepts when typed ('!' after upper-casing).
bool Placeholder_Accepts(char placeholder, std::uint8_t c);
// The text merged into its picture (the picture's length), filled from the
// left or from the right, empty placeholders showing fill.
std::string Merge_Picture(std::string_view text, std::string_view picture, bool rightJust, char fill);
// The bound variable of a field as its edit text.
std::string Field_To_Text_Of(const FieldRec& f);
// Text := the variable's text, then the cursor is placed.
void Field_To_Text(std::uint8_t id);
// The variable := the field's text converted by the field's kind.
void Text_To_Field(std::uint8_t id);
void Place_Cursor(std::uint8_t id);
void Show_Field(std::uint8_t id);
void Show_Current_Field(std::uint8_t id);
void Show_All_Fields();
// Status 0 valid, 1 not valid (the cursor stays), 2 not valid and the text
// restored from the variable (Esc on the message).
void Validate_Field(std::uint8_t id, std::uint8_t& status);
// The message text Validate_Field would show for the field's text; empty when
// it is valid or gets only a beep.
std::string Validation_Message(const FieldRec& f, bool& valid);
void Do_Proc_Result(std::uint8_t result);
void Clear_Field(std::uint8_t id);
void Erase_All_Fields();
void Goto_Field(std::uint8_t target);
void Process_Field_Key();
// Runs the current table from StartField until Esc (with EscExit), the accept
// key on a valid field, a procedure result kProcEndRead or a move to a link of 0.
void Read_Table(std::uint8_t startField);
// True after the last Read_Table has ended.
bool Table_Ended();

}  // namespace browser

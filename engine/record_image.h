// Native record images: the rule that places each .DBF field in the caller's
// image, the conversions of the current area's raw record to and from it, and
// the field queries.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "engine/work_area.h"

namespace engine {

// Bytes of the native image of area's table: 1 + each field's image bytes
// (C: Len + 1; D: Len + 3; N/F with decimals: 6; N/F without, M: 4; L: 1).
std::uint16_t UserRecordSize(const WorkArea& area);

// Raw record buffer of the current area into its caller's image, and back.
// PackRecord keeps the buffer's text of every field whose value the program
// did not change (the record being written back, or the source record of a
// copy); PackNewRecord writes every field in the engine's form, for a record
// the file does not hold yet.
void UnpackRecord();
void PackRecord();
void PackNewRecord();
// After the record PackRecord made was written: UnpackRecord, with only the
// fields the pack wrote read again (each field it kept holds in the image
// the value its text reads as already).
void UnpackWrittenFields();
// True when field f's text in the raw record is well formed: one the engine
// reads as it stands (a number, or blanks, in a number or memo field, a
// logical letter, a date that does not read as the blank date unless it is
// one; any character text). Only such a text is kept when the value it reads
// as is written back unchanged; anything else (asterisks or garbage that read
// as 0, false or no date) is written in the engine's form, so that a value a
// program sets is never lost to it.
bool FieldTextWellFormed(const FieldDescriptor& f, const std::uint8_t* raw);
// The integer the text of a number field without decimals or a memo field
// reads as (0 when it is not wholly a number), and that integer written there
// in the engine's form (a memo field without a note: blanks).
std::int32_t FieldInteger(const FieldDescriptor& f, const std::uint8_t* raw);
void PutFieldInteger(const FieldDescriptor& f, std::uint8_t* raw, std::int32_t v);
// The fields (numbers from 1) that record reads of the current area convert
// into its image from now on; an empty list, every field again. A field left
// out is neither read into the image (it keeps what it held) nor written from
// it by Replace, which keeps its text; a new record (Append) is written whole.
// For a walk that reads a few fields of every record.
void SetUnpackFields(std::initializer_list<std::uint8_t> fields);
// The empty record in the caller's image.
void ClearRecord();

// Type of field n (1 to FieldCount); ' ' and error 220 otherwise.
char FieldType(std::uint8_t n);
// Address of field n inside the caller's image (0: the deletion flag);
// nullptr and error 220 past FieldCount.
void* FieldAddress(std::uint8_t n);
// Number of fields of the current table, 0 when none.
std::uint8_t FieldCount();

}  // namespace engine

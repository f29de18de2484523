// The work areas: the record of one open table, the table of areas with the
// current-area number, Select, the small queries every table operation uses,
// the engine's settings with their setters and the engine's error setter.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/hooks.h"
#include "platform/files.h"

namespace engine {

// The memo module's record of an area's open memo file (the memo module
// defines it; the engine only carries the pointer).
struct MemoFileRec;

// One field of a table, in field order. Offset is the position of the field's
// first character in the raw record (the deletion byte is position 0); it is
// computed at open, never read from the file.
struct FieldDescriptor {
  std::string Name;  // at most 10 characters
  char Type = 'C';   // C, D, F, L, M, N
  std::uint8_t Len = 0;
  std::uint8_t Dec = 0;
  std::uint16_t Offset = 0;
};

using FilterProc = bool (*)();

// The states of a table (WorkArea::State): closed; open with its header as
// written; a record rewritten since; a record appended since (the header's
// update then writes the end-of-file mark too).
constexpr std::uint8_t kAreaClosed = 0;
constexpr std::uint8_t kAreaClean = 1;
constexpr std::uint8_t kAreaRewritten = 2;
constexpr std::uint8_t kAreaAppended = 3;

// One open table.
struct WorkArea {
  std::string Path;                  // full path of the .DBF file
  std::uint8_t Header[32] = {};      // bytes 0 to 31 of the file
  bool HasMemo = false;              // the table has a .DBT file
  std::uint16_t HeaderLen = 0;       // position of record 1
  std::uint16_t RecLen = 0;          // record length, deletion byte included
  std::uint8_t FieldCount = 0;
  std::vector<FieldDescriptor> Fields;
  std::uint8_t State = kAreaClosed;  // kAreaClosed to kAreaAppended
  std::string LastUpdate;            // "MM/DD/YY" of the header
  std::vector<std::uint8_t> RecBuf;  // raw record, RecLen bytes
  std::int32_t Count = 0;            // number of records
  std::int32_t RecNo = 0;            // current record; Count + 1 past the end; 0 when empty
  bool Eof = false;                  // the table's own flags
  bool Bof = false;
  platform::OpenMode OpenMode = platform::OpenMode::ReadWrite;
  int File = -1;                     // the open .DBF file
  bool Virtual = false;              // never true: no virtual-file driver exists
  std::uint8_t* UserBuf = nullptr;   // the caller's native record image
  std::uint16_t UserSize = 0;
  bool OwnsBuf = false;              // the engine allocated UserBuf
  FilterProc Filter = nullptr;
  base::RelationProc Relation = nullptr;
  std::string Alias;                 // at most 10 characters
  FilterProc ContinueTest = nullptr; // always nil
  MemoFileRec* Memo = nullptr;       // filled by the memo module
  bool DbaseTwo = false;             // header in the dBASE II layout (version 02h)
  std::vector<std::uint8_t> UnpackOnly;  // per field, 1: read into the image; empty: every field
};

// Areas 1 to 33 are the programs'; 34 is reserved to the engine; 35 is the
// target of CopyTo. Slot 0 is never used. A closed area is nullptr.
constexpr int kLastUserArea = 33;
constexpr int kEngineArea = 34;
constexpr int kCopyArea = 35;
extern std::array<WorkArea*, 36> Areas;

// The record of the current area (base::CurrentArea), nullptr when closed.
WorkArea* CurrentWorkArea();

// Settings (ShowErrors belongs to the error state, base/errors.h).
extern bool DeletedOn;      // GoTop, GoBottom and SKIP pass over deleted records
extern bool TalkOn;         // CopyTo and Pack write progress lines
extern bool SpinnerOn;      // record reads and writes turn the spinner
extern bool SafetyOn;       // CopyTo and Pack ask first (no setter)
extern bool FlushOn;        // commit every record write (no setter)
extern bool RecountOnOpen;  // OpenDbf takes the count from the file size (no setter)
// The file-open mode tables are opened in (read and write by default).
extern platform::OpenMode FileOpenMode;

void Set_Errors_On();
void Set_Errors_Off();
void Set_Deleted_On();
void Set_Talk_Off();
void Set_Spinner_On();
void Set_Spinner_Off();

// N from 1 to 33 makes N current; 0 the lowest free area of 1 to 33. Anything
// else, or no free area, is error 220 and leaves the current area.
void Select(std::uint8_t n);

// True, after error 215 naming routine and the area, when the current area
// holds no table.
bool CheckDbInUse(std::string_view routine);
// True, after error 214, when an area of 1 to 33 other than the current one
// holds the table fullPath.
bool IsFileInUse(const std::string& fullPath, std::string_view routine);
// True, after the same error 214, when any area of 1 to 35 (the current one
// and the engine's own included) holds the table fullPath.
bool IsFileOpenAnywhere(const std::string& fullPath, std::string_view routine);
// Path / Alias of the current area, empty when none.
std::string CurrentDbfName();
std::string CurrentAlias();

// The engine's error setter: SetBaseError's contract.
void SetDbfError(int code, std::string_view text);
// Error 222 for a damaged table: the error display heads it as a damaged
// table, not as the index file the code's own text names.
void SetDamagedTableError(std::string_view text);

}  // namespace engine

// Opening a table in the current work area (USE with its option string),
// closing areas, the engine's initialisation and exit procedure, and the memo
// slots through which the engine reaches the memo module.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/work_area.h"

namespace engine {

// The memo operations the engine calls, each only when it is set. Emptied by
// TableEngineInit; the memo module fills them at its own initialisation.
struct MemoHooksTable {
  void (*PackMemoFile)() = nullptr;                      // by Pack, current area
  void (*OpenMemoFile)(const std::string& tableName) = nullptr;  // by USE: path without extension
  void (*CloseMemoFile)() = nullptr;                     // by CloseArea, current area
  // By CopyTo, with the target area current: copies memo `block` of `source`
  // into the current area's memo file and returns the copy's block.
  std::int32_t (*CopyMemo)(WorkArea& source, std::int32_t& block) = nullptr;
  // By CopyTo around its run of CopyMemo calls: the copies are gathered and
  // written in large pieces; FlushMemoCopy writes them (before the records
  // that name them), with last true ending the run.
  void (*StartMemoCopy)() = nullptr;
  void (*FlushMemoCopy)(bool last) = nullptr;
  void (*CreateMemoFile)(const std::string& tableName) = nullptr;  // no caller
  std::int32_t (*WriteMemoString)(const std::string& text) = nullptr;  // no caller
};
extern MemoHooksTable MemoHooks;

// Set by TableEngineInit: the engine's TableHooks slots are filled.
extern bool TableUnitPresent;

// Closes the current area, then opens the table that spec names there:
// "name [ALIAS alias]". buffer/size are the caller's native image; nullptr and
// 0 make the engine allocate and own one. An empty spec only closes.
void USE(std::string_view spec, void* buffer, std::uint16_t size);

// The full path a table name stands for: cut before its first blank, '\'
// taken as '/', a drive letter dropped, the default extension DBF, made
// absolute, and an existing file found whatever its case.
std::string TableFullPath(std::string_view name);
// USE's work after the option string: opens the table fullPath in the current
// area (closed first) with the given alias and image. name is the table's name
// as the option string gives it; the memory messages show it upper-cased.
void UseTable(const std::string& fullPath, const std::string& alias, void* buffer, std::uint16_t size,
              std::string_view name);

// Closes the current area's table (indexes, memo file, file, image).
void CloseArea();
// Closes areas 1 to 33 and makes area 1 current.
void CloseDatabases();

// Module start-up and the exit procedure (closes every area).
void TableEngineInit();
void TableEngineExit();

}  // namespace engine

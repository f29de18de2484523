// The procedure slots through which modules that must not link each other call
// one another, with the present flags of the modules that fill them. Each table
// is a plain record of procedure pointers; empty means none. The base module
// empties them at start-up; a caller calls a slot through CallSlot or
// CallSlotOr below, which give what stands for it when it is empty.
//
// Two tables are here: IndexHooks (filled by the index module, see
// engine/index_init.h) and TableHooks (filled by the table engine). The third,
// MemoHooks, lives with the table engine in engine/table_use.h, since its slots
// take the engine's work areas: the memo module fills it (engine/memo_init.h)
// and the engine's start-up empties it.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace base {

// An index-key function: the key string of the current record of its table.
using KeyMakerProc = std::string (*)();
// A relation procedure: positions the related table for the current record.
using RelationProc = void (*)();

struct IndexHooksTable {
  void (*FindHook)(const std::string& key) = nullptr;
  bool (*IndexActive)() = nullptr;
  void (*SyncIndexHook)() = nullptr;
  std::int32_t (*NextKeyRecHook)() = nullptr;
  std::int32_t (*PrevKeyRecHook)() = nullptr;
  std::int32_t (*FindFirstRecHook)() = nullptr;
  std::int32_t (*FindLastRecHook)() = nullptr;
  bool (*IndexEof)() = nullptr;
  bool (*IndexBof)() = nullptr;
  void (*AppendKeys)() = nullptr;
  std::string (*IndexFileName)(int& order) = nullptr;
  void (*SaveKeys)() = nullptr;
  void (*ReplaceKeys)() = nullptr;
  KeyMakerProc (*KeyMakerOf)(int& order) = nullptr;
  void (*SetIndexBof)() = nullptr;
  void (*SetIndexEof)() = nullptr;
  bool* KeyFound = nullptr;  // the last search's result
  void (*REINDEX)() = nullptr;
  void (*CloseIndexesHook)() = nullptr;
  bool (*IsAscending)(int& order) = nullptr;
  bool (*IsSoundex)(int& order) = nullptr;
};

struct TableHooksTable {
  void (*NextPhysical)() = nullptr;
  bool (*RawEof)() = nullptr;
  void (*FirstPhysical)() = nullptr;
  std::int32_t (*RecNo)() = nullptr;
  void (*ShowErrorAndHalt)() = nullptr;  // set by the base module
  void (*GoPhysical)(std::int32_t& n) = nullptr;
  std::string (*CurrentDbfName)() = nullptr;
  bool (*RecordVisible)() = nullptr;
  std::int32_t (*RecCount)() = nullptr;
  void (*SpinnerStep)() = nullptr;
  RelationProc (*GetRelation)() = nullptr;
  void (*SetRelation)(RelationProc& p) = nullptr;
  // The current area's table is open only for reading: its index and memo
  // files are then opened for reading too.
  bool (*ReadOnlyTable)() = nullptr;
};

extern IndexHooksTable IndexHooks;
extern TableHooksTable TableHooks;
extern bool IndexUnitPresent;

// The memo-field edit procedure of the forms module: the memo field's block
// address (by reference) and the options string.
extern void (*MemoFieldHook)(std::int32_t& block, const std::string& options);
// The editor entry that the memo module calls with its options string.
extern void (*EditMemoProc)(const std::string& options);
extern bool EditUnitPresent;
// The help procedure of the key reader: the key's scan code by reference.
extern void (*HelpProc)(std::uint8_t& scan);
// The idle procedure of the key reader.
extern void (*IdleHook)();
// The read-progress procedure of an open progress scale.
extern void (*ProgressHook)();

// The number of the current work area, shared by the table engine, the index
// module and the memo module.
extern std::uint8_t CurrentArea;

// Calls slot with args; an empty slot gives fallback instead: a value of the
// slot's result, or a routine called with the same arguments.
//   base::CallSlotOr(base::TableHooks.RecCount, 0)
//   base::CallSlotOr(HelpProc, [](std::uint8_t&) { /* no help */ }, scan)
template <class R, class... P, class F, class... A>
R CallSlotOr(R (*slot)(P...), F&& fallback, A&&... args) {
  if (slot != nullptr) return slot(std::forward<A>(args)...);
  if constexpr (std::is_invocable_v<F&, A...>) {
    return static_cast<R>(fallback(std::forward<A>(args)...));
  } else {
    return static_cast<R>(std::forward<F>(fallback));
  }
}

// Calls slot with args; an empty slot does nothing.
template <class... P, class... A>
void CallSlot(void (*slot)(P...), A&&... args) {
  CallSlotOr(slot, [](auto&&...) {}, std::forward<A>(args)...);
}

}  // namespace base

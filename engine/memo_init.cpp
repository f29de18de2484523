/*
 * Connects the memo functions to slots in two places, MemoHooks and base, so that code calling
 * through a slot needs no memo header.
 */
#include "engine/memo_init.h"

#include "base/hooks.h"
#include "engine/memo_copy.h"
#include "engine/memo_edit.h"
#include "engine/memo_file.h"
#include "engine/memo_pack.h"
#include "engine/table_use.h"

namespace engine {

// Only assigns: it opens no file, and calling it again replaces whatever these nine slots hold.
void MemoInit() {
  MemoHooks.PackMemoFile = PackMemoFile;
  MemoHooks.OpenMemoFile = OpenMemoFile;
  MemoHooks.CloseMemoFile = CloseMemoFile;
  MemoHooks.CopyMemo = CopyMemo;
  MemoHooks.StartMemoCopy = StartMemoCopy;
  MemoHooks.FlushMemoCopy = FlushMemoCopy;
  MemoHooks.CreateMemoFile = CreateMemoFile;
  MemoHooks.WriteMemoString = WriteMemoString;
  base::MemoFieldHook = EditMemo;
}

}  // namespace engine

/*
 * Runs one editing session on a memo: the text is read into the shared line table, the editor slot
 * works on it there, and EditResult decides whether block gets a new address, becomes 0 or stays.
 */
#include "engine/memo_edit.h"

#include "base/error_codes.h"
#include "base/errors.h"
#include "base/hooks.h"
#include "base/str_utils.h"
#include "engine/memo_file.h"
#include "engine/memo_lines.h"

namespace engine {

void EditMemo(std::int32_t& block, const std::string& options) {
  if (CheckMemoField("EditMemo")) return;
  if (!AllocMemoLines()) {
    SetMemoError(base::kErrNoMemory, MemoFileName() + " [EditMemo]");
    return;
  }
  ShowOnly = base::UpperNationalCopy(options).find("SHOW") != std::string::npos;
  if (ReadMemo(block)) {
    MemoMode = true;
    if (!base::EditUnitPresent || !base::EditMemoProc) {
      FreeMemoLines(true);
      ShowOnly = false;
      SetMemoError(base::kErrInvalidParameter, "Editor unit EDIT not linked in. [EditMemo]");
      return;
    }
    base::EditMemoProc(options);
    MemoMode = false;
    if (EditResult == 0) {
      // A failed write leaves the address as it was; an empty text gives 0.
      std::uint16_t before = base::ErrorCode;
      // Cleared so that only an error raised by WriteMemo itself holds back the new address; the
      // earlier code is put back after a success.
      base::ErrorCode = 0;
      std::int32_t written = WriteMemo();
      if (base::ErrorCode == 0) {
        block = written;
        base::ErrorCode = before;
      }
    } else if (EditResult == 2) {
      block = 0;
    }
  }
  FreeMemoLines(true);
  ShowOnly = false;
}

}  // namespace engine

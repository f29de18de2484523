// Showing and editing one memo through the editor slot.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Loads the memo at block into the MemoLineTable, hands it to the editor with
// options ("SHOW" in any case: look only) and stores the result: by
// EditResult 0 block becomes the new copy's address (0 for an empty text),
// 2 block becomes 0, 1 block stays. After an error block is unchanged. The
// caller writes the changed address into its record.
void EditMemo(std::int32_t& block, const std::string& options);

}  // namespace engine

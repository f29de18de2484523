// The block commands: the begin and end marks, hiding the block, copying,
// moving and deleting it, and the cursor moves to its ends. A copy or move
// is worked out on a copy of the document's lines first, so that a refusal
// (a line past 254 characters, a document past MaxLines lines, too little
// memory) leaves the document as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

void MarkBlockBegin();
void MarkBlockEnd();
void HideBlock();
// Copy (move false) or move the block to the cursor.
void CopyBlock(bool move);
void DeleteBlock();
void CursorToBlockBegin();
void CursorToBlockEnd();

// The block's text as pieces between its line breaks: a block that ends
// inside a line gives one piece per line, one that ends with a whole line
// an empty piece after its last line's break.
std::vector<std::string> BlockPieces();

// Puts the cursor on line, column col, the view following.
void CursorTo(std::uint16_t line, std::uint16_t col);

}  // namespace editor

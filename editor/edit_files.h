// The document's files: loading a text file at the start of a file edit and
// saving it. Reading blocks, backups, writing blocks and the file prompts come
// with the file commands; until then a file edit starts from an empty
// document and saving reports that nothing could be written.
#pragma once
#include <string>

namespace editor {

// Loads the text file FileName into the document (true when it was read).
bool LoadDocument();
// Saves the document to FileName (false: nothing was written).
bool SaveDocument();

}  // namespace editor

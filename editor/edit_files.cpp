#include "editor/edit_files.h"

namespace editor {

bool LoadDocument() { return false; }

bool SaveDocument() { return false; }

}  // namespace editor

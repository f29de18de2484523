// The file picker: the entries of a directory that match a mask with DOS
// wildcards, sorted with the directories first (shown as [NAME]), in the
// pick-list window; the chosen name comes back with the mask's directory in
// front. Names are kept as the file system has them (case, length, blanks).
//
// The request is a mask, optionally with a directory in front, then option
// keywords: NOEXTENSION (names shown without their extension, the chosen one
// gets the mask's), READONLY, HIDDEN (names beginning with '.'), DIRECTORY,
// SYSTEM (nothing here has it), ANYFILE, NORMAL, SEED=name (highlighted
// first) and ADDDIRECTORIES (every subdirectory and [..] listed as well).
// Only files the user may read are listed; a read-only file is listed as a
// plain one. No entry at all shows the "No Files" box until Esc.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

struct PickWindowRec;
// The pick window record the editor keeps and puts back around an edit,
// known once FilePickerInit has run (the module's start-up).
extern PickWindowRec* EditorPickWindow;
void FilePickerInit();

// The chosen name, or empty after Esc or when nothing matched. A directory
// entry steps the busy spinner; with too little memory for one more entry
// the error state gets 217 "[PickFile]" and the list holds what was read.
void PickFile(std::string& result, const std::string& request);
// PickFile as a function.
std::string PickFileForEditor(const std::string& request);
// Item n of the list shown (the pick list's item function).
std::string PickFileItem(std::uint16_t& n);
// The names listed by the last PickFile, directories with a leading
// character 0 and their brackets (for tests).
const std::vector<std::string>& PickedEntries();

}  // namespace editor

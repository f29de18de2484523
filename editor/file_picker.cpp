/*
 * Turns a request string into a chosen path in one blocking call. PickFile splits the request,
 * scans the directory into gEntries, sorts it, fits PickWin to the names and hands PickFileItem to
 * PickList, which calls back for the text of the rows it draws. gEntries and gNoExtension link the
 * scan to that callback, so both are set before the list opens. PickWin's size is changed for the
 * call and put back at the end.
 */
#include "editor/file_picker.h"

#include <algorithm>
#include <vector>

#include "base/boxes.h"
#include "base/errors.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "base/video_writes.h"
#include "base/key_input.h"
#include "editor/pick_list.h"
#include "editor/screen_links.h"
#include "engine/dbf_file.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "screen/form_settings.h"

namespace editor {

namespace {

// A directory is stored as character 0 followed by its name in brackets. The 0 marks it for Shown
// and PickFile and sorts it ahead of the files.
std::vector<std::string> gEntries;
bool gNoExtension = false;

constexpr std::uint8_t kReadOnly = 1, kHidden = 2, kSystem = 4, kDirectory = 16;
constexpr std::size_t kEntryBytes = 22;  // a list entry's size

// Under NOEXTENSION the last dot counts: "a.tar.gz" shows as "a.tar". A leading dot starts no
// extension, so ".profile" stays whole instead of showing as nothing.
std::string Shown(const std::string& stored) {
  if (!stored.empty() && stored[0] == '\0') return stored.substr(1);
  if (!gNoExtension) return stored;
  std::size_t dot = stored.rfind('.');
  return dot == std::string::npos || dot == 0 ? stored : stored.substr(0, dot);
}

std::uint8_t AttributesOf(const std::string& path, const std::string& name, bool directory) {
  std::uint8_t a = 0;
  if (directory) a |= kDirectory;
  if (!name.empty() && name[0] == '.') a |= kHidden;
  if (!directory && platform::IsReadOnly(path)) a |= kReadOnly;
  return a;
}

// A file the user may open for reading (a directory is always listed).
bool Readable(const std::string& path, bool directory) {
  if (directory) return true;
  int h = -1;
  if (platform::FileOpen(path, platform::OpenMode::Read, h) != 0) return false;
  platform::FileClose(h);
  return true;
}

// Room for one more entry; otherwise error 217 through the error state
// (which ends the program while errors are shown) and the scan stops.
bool RoomForEntry() {
  if (platform::MaxAvail() > kEntryBytes) return true;
  base::SetBaseError(217, "Insufficient memory [PickFile]");
  return false;
}

// The "No Files" box at the window's top left corner, until Esc.
void NoFilesBox() {
  const PickWindowRec& w = PickWin;
  const bool shadow = (w.Style & 0x80) != 0;
  // PickWin counts from 0 and the saved area from 1, hence the + 1; a shadow needs two more
  // columns and one more row.
  const bool saved = SavePickArea(w.LeftCol + 1, w.TopRow + 1, w.LeftCol + (shadow ? 16 : 14),
                                  w.BottomRow + (shadow ? 2 : 1));
  PushEditColors();
  screen::SetColors(w.NormalFg, w.NormalBg, w.HiFg, w.HiBg);
  const bool coords = base::DbaseCoords;
  base::DbaseCoords = true;
  base::SayColor = base::MakeAttr(w.NormalFg, w.NormalBg);
  base::ExplodeBox(w.TopRow, w.LeftCol, w.TopRow + 2, w.LeftCol + 13, w.Style, "Press <Esc>");
  base::DbaseCoords = coords;
  base::FastWrite("No Files", w.TopRow + 2, w.LeftCol + 2, base::MakeAttr(w.NormalFg, w.NormalBg));
  PopEditColors();
  for (;;) {
    std::uint8_t key = base::GetKey();
    // Without this read, a scan code of 27 would be taken for Esc.
    if (key == 0) base::GetKey();  // an extended key is read whole
    else if (key == 27) break;
  }
  if (saved) RestorePickArea();
}

}  // namespace

const std::vector<std::string>& PickedEntries() { return gEntries; }

// Pads to exactly ItemWidth: at 14, "A.DBF" gets one blank in front and 8 behind. A longer name is
// cut later, in the list's WriteItem; a number outside the list gives only blanks.
std::string PickFileItem(std::uint16_t& n) {
  std::string s = " ";
  if (n >= 1 && n <= gEntries.size()) s += Shown(gEntries[n - 1]);
  std::size_t width = PickWin.ItemWidth;
  if (s.size() + 1 < width) s.append(width - 1 - s.size(), ' ');
  s.push_back(' ');
  return s;
}

void PickFile(std::string& result, const std::string& request) {
  result.clear();
  const PickWindowRec kept = PickWin;
  std::string text = base::RTrim(base::LTrim(request));
  std::size_t blank = text.find(' ');
  std::string mask = text.substr(0, blank);
  std::string options = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  std::string upper = options;
  base::UpperStr437(upper);

  gNoExtension = upper.find("NOEXTENSION") != std::string::npos;
  std::uint8_t attr = 0;
  if (upper.find("READONLY") != std::string::npos) attr |= kReadOnly;
  if (upper.find("HIDDEN") != std::string::npos) attr |= kHidden;
  if (upper.find("DIRECTORY") != std::string::npos) attr |= kDirectory;
  if (upper.find("SYSTEM") != std::string::npos) attr |= kSystem;
  if (upper.find("ANYFILE") != std::string::npos) attr = 63;
  const bool normal = upper.find("NORMAL") != std::string::npos;
  std::string seed;
  std::size_t at = upper.find("SEED=");
  if (at != std::string::npos) {
    // The position comes from upper but is used on options, so the seed keeps its case. Without a
    // blank after the name, npos - from is still huge and the limit of 79 applies.
    std::size_t from = options.find_first_not_of(' ', at + 5);
    if (from != std::string::npos) seed = options.substr(from, std::min<std::size_t>(options.find(' ', from) - from, 79));
  }
  const bool addDirectories = upper.find("ADDDIRECTORIES") != std::string::npos;
  std::string dir;
  std::size_t slash = mask.find_last_of("/\\");
  if (slash != std::string::npos) {
    dir = mask.substr(0, slash + 1);
    mask = mask.substr(slash + 1);
  }
  // The extension a name chosen under NOEXTENSION gets (a dot in the
  // directory's name does not count).
  std::string maskExt;
  if (gNoExtension) {
    std::size_t dot = mask.find('.');
    maskExt = dot == std::string::npos ? mask : mask.substr(dot);
  }

  gEntries.clear();
  bool room = true;
  platform::SearchRec rec;
  for (int code = platform::FindFirst(dir + mask, (attr & kDirectory) != 0, rec); code == 0;
       code = platform::FindNext(rec)) {
    const std::string path = dir + rec.name;
    std::uint8_t a = AttributesOf(path, rec.name, rec.directory);
    // A read-only file counts as a plain one (a viewer picks it), and only
    // files the user may read are listed.
    const std::uint8_t plain = static_cast<std::uint8_t>(a & ~kReadOnly);
    // Without attribute keywords only plain files pass: a read-only file (1) has plain 0 and is
    // listed, a hidden one (2) is not. READONLY alone lists only names with that bit; NORMAL adds
    // the plain ones.
    bool listed = (attr == 0 && plain == 0) || (attr != 0 && (a & attr) != 0) || (normal && plain == 0);
    if (!listed || !Readable(path, rec.directory)) continue;
    if (!RoomForEntry()) {
      room = false;
      break;
    }
    gEntries.push_back(rec.directory ? std::string(1, '\0') + "[" + rec.name + "]" : rec.name);
    engine::SpinnerStep();
  }
  if (addDirectories && room) {
    // Returns false only when memory is short, which also clears room for the loop below. An entry
    // the first scan already listed counts as success, so the loop goes on.
    auto add = [&room](const std::string& stored) {
      if (std::find(gEntries.begin(), gEntries.end(), stored) != gEntries.end()) return true;
      if (!RoomForEntry()) return room = false;
      gEntries.push_back(stored);
      engine::SpinnerStep();
      return true;
    };
    add(std::string(1, '\0') + "[..]");
    for (int code = platform::FindFirst(dir + "*.*", true, rec); room && code == 0; code = platform::FindNext(rec)) {
      if (rec.directory && !add(std::string(1, '\0') + "[" + rec.name + "]")) break;
    }
  }
  std::stable_sort(gEntries.begin(), gEntries.end());
  std::int32_t start = 1;
  if (!seed.empty()) {
    auto it = std::find(gEntries.begin(), gEntries.end(), seed);
    if (it != gEntries.end()) start = static_cast<std::int32_t>(it - gEntries.begin()) + 1;
  }

  if (gEntries.empty()) {
    NoFilesBox();
  } else {
    const auto count = static_cast<int>(gEntries.size());
    // Shrinks a window with rows to spare: from 5 to 20 with 3 entries, the bottom becomes 9 and
    // rows 6 to 8 hold the names.
    if (PickWin.BottomRow - PickWin.TopRow > count) PickWin.BottomRow = static_cast<std::uint8_t>(PickWin.TopRow + count + 1);
    std::size_t longest = 0;
    for (const std::string& e : gEntries) longest = std::max(longest, Shown(e).size());
    int right = PickWin.LeftCol + (gNoExtension ? 11 : 15);
    // Leaves a blank on each side of the longest name: left 10 and 20 characters give right 33 and
    // an ItemWidth of 22.
    right = std::max<int>(right, PickWin.LeftCol + static_cast<int>(longest) + 3);
    if (PickWin.Title.size() > static_cast<std::size_t>(right - PickWin.LeftCol - 1)) right = std::max<int>(right, kept.RightCol);
    PickWin.RightCol = static_cast<std::uint8_t>(std::min(right, 79));
    PickWin.ItemWidth = static_cast<std::uint16_t>(PickWin.RightCol - PickWin.LeftCol - 1);
    std::int32_t n = PickList(PickFileItem, 1, count, start);
    // PickList gives 0 for Esc and -3 when the screen could not be saved; both leave result empty.
    if (n > 0 && n <= count) {
      const std::string& stored = gEntries[static_cast<std::size_t>(n - 1)];

      std::string name;
      // Cuts the marker and both brackets: character 0 and "[SRC]" make 6 characters, so 3 are
      // taken from position 2.
      if (!stored.empty() && stored[0] == '\0') name = stored.substr(2, stored.size() - 3);
      else name = gNoExtension ? Shown(stored) + maskExt : stored;
      result = dir + name;
    }
  }
  PickWin = kept;
}

PickWindowRec* EditorPickWindow = nullptr;

void FilePickerInit() { EditorPickWindow = &PickWin; }

std::string PickFileForEditor(const std::string& request) {
  std::string result;
  PickFile(result, request);
  return result;
}

}  // namespace editor

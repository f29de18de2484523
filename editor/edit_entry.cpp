/*
 * Sets up the editor and runs one edit from start to end. EditInit prepares colours and windows
 * and installs MemoEditorEntry as the procedure through which the rest of the program opens the
 * editor; that one passes its options to EditFile. EditFile takes the keywords out of the option
 * text, so that what remains is the file name, then fixes the window, keeps the screen state,
 * opens the document and runs EditLoop. FileMode decides between the file and memo sets of colours
 * and windows and must be set before either is used. RestoreState undoes the changes both after a
 * normal end and when the line table cannot be had.
 */
#include "editor/edit_entry.h"

#include "base/hooks.h"
#include "base/key_input.h"
#include "base/national.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "editor/edit_files.h"
#include "editor/edit_keys.h"
#include "editor/file_picker.h"
#include "editor/edit_search.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "editor/pick_list.h"
#include "editor/screen_links.h"
#include "engine/memo_lines.h"
#include "platform/current_dir.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "screen/windows.h"

namespace editor {

namespace {

struct PairInit {
  std::uint8_t fg, bg;
};
constexpr PairInit kFileColour[10] = {{14, 1}, {1, 7}, {7, 1}, {7, 1}, {15, 7}, {0, 7}, {0, 7}, {15, 0}, {15, 7}, {0, 7}};
constexpr PairInit kMemoColour[10] = {{14, 0}, {7, 0}, {15, 2}, {15, 2}, {15, 2}, {15, 2}, {0, 3}, {14, 0}, {15, 2}, {0, 2}};
constexpr PairInit kMono[10] = {{15, 0}, {0, 7}, {7, 0}, {7, 0}, {15, 7}, {0, 7}, {0, 7}, {15, 0}, {15, 7}, {0, 7}};

// Taking the table by reference to an array of ten makes one of any other length fail to compile.
void FillColors(EditColors& c, const PairInit (&from)[10]) {
  for (std::size_t i = 0; i < 10; ++i) c.Pair[i] = {from[i].fg, from[i].bg};

}

bool ColourDisplay() { return screen::IsColorDisplay(); }

std::uint8_t Rows() { return screen::ScreenRows(); }

// The whole screen. The row count is asked for on each call, so the window follows the present
// screen mode.
EditWindowRec DefaultWindow() {
  EditWindowRec w;
  w.X1 = 1;
  w.Y1 = 1;
  w.X2 = 80;
  w.Y2 = Rows();
  w.Style = 1;
  w.Title.clear();
  return w;
}

// Returns a reference, so an assignment through it changes the window that later edits of this
// kind start with.
EditWindowRec& ModeWindow() { return FileMode ? FileWindow : MemoWindow; }

// What an edit changes and puts back at its end.
struct Kept {
  bool dbaseCoords = false;
  PickWindowRec pick;
  std::uint8_t attr = 7;
  int winX1 = 1, winY1 = 1, winX2 = 80, winY2 = 25;
  int curX = 1, curY = 1;
  std::uint16_t maxLines = 1024;
};

// Fills in all but dbaseCoords and pick, which EditFile saves earlier because it changes them
// before this is called.
void KeepScreenState(Kept& k) {
  k.attr = platform::TextAttr();
  k.winX1 = platform::WindowLeft();
  k.winY1 = platform::WindowTop();
  k.winX2 = platform::WindowRight();
  k.winY2 = platform::WindowBottom();
  k.curX = platform::WhereX();
  k.curY = platform::WhereY();
  k.maxLines = engine::MaxLines;
}

void RestoreState(const Kept& k) {
  RestoreCurrentDirectory();
  engine::MaxLines = k.maxLines;
  platform::SetTextAttr(k.attr);
  platform::Window(k.winX1, k.winY1, k.winX2, k.winY2);
  platform::GotoXY(k.curX, k.curY);
  // With NORESTORE the editor's last picture stays on the screen; the saved copy is dropped either
  // way.
  if (!Options.NoRestore) RestoreScreenCopy();
  DropScreenCopy();
  base::DbaseCoords = k.dbaseCoords;
  RestoreMessageLook();
  if (EditorPickWindow != nullptr) *EditorPickWindow = k.pick;
}

// The number that follows "WRAP=": its digits up to the first other character.
bool ExtractWrapWidth(OptionText& s) {
  std::size_t at = s.upper.find(" WRAP=");
  if (at == std::string::npos) return false;
  // The 6 is the length of " WRAP=" with its leading blank. Both strings are cut at the same
  // offsets to keep them in step.
  std::size_t end = at + 6;
  while (end < s.upper.size() && s.upper[end] >= '0' && s.upper[end] <= '9') ++end;
  std::string digits = s.upper.substr(at + 6, end - at - 6);
  s.upper.erase(at, end - at);
  s.given.erase(at, end - at);
  unsigned value = 0;
  for (char c : digits) value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFF;
  // Only the low byte counts: WRAP=300 gives 44. WRAP= without digits gives 0 and so falls back to
  // TextWidth, which must have been worked out by then.
  value &= 0xFF;
  // A width below 2 would wrap after every character.
  WrapWidth = value >= 2 ? static_cast<std::uint8_t>(value) : TextWidth;
  return true;
}

// The text area of the current window; a window with no room for text is
// refused and the default window takes its place.
void SetUpTextArea() {
  if (ComputeTextArea()) return;
  // Style and title outlive the refused window; only its position is replaced, and for later edits
  // too.
  std::uint8_t style = CurrentWindow.Style;
  std::string title = CurrentWindow.Title;
  CurrentWindow = DefaultWindow();
  CurrentWindow.Style = style;
  CurrentWindow.Title = title;
  ModeWindow() = CurrentWindow;
  ComputeTextArea();
}

// A file edit sizes the line table itself; false when memory is too short.
bool AllocateFileLines() {
  if (engine::LinesAllocated) return true;
  std::size_t avail = platform::MaxAvail();
  std::uint16_t before = engine::MaxLines;
  // Reckons 4 bytes a line and keeps 10000 in reserve. With 14000 bytes free, 1024 lines would
  // need 14096, so the table shrinks to 4000 / 4 = 1000 lines. Below 10000 the subtraction would
  // wrap, hence the 0.
  if (avail < engine::MaxLines * 4u + 10000u) {
    std::size_t lines = avail < 10000 ? 0 : (avail - 10000) / 4;
    engine::MaxLines = static_cast<std::uint16_t>(std::min<std::size_t>(lines, 0xFFFF));
  }
  // Refuses only when the shortage pushed the limit under 25; a smaller limit set beforehand is
  // accepted.
  if (engine::MaxLines < 25 && before >= 25) {
    EditMessage("Insufficient memory to initialize editor." + PressAnyKeyText, "");
    return false;
  }
  engine::MemoLines.clear();
  engine::MemoLines.resize(engine::MaxLines);
  engine::LinesAllocated = true;
  engine::LineCount = 1;
  return true;
}

// The file name of a file edit; false when no usable name is left.
bool OpenFileName(const std::string& rest) {
  std::string n = base::RTrim(base::LTrim(rest));
  // A name with wildcards goes to the file picker, whose answer may be empty; any other name gets
  // the default extension.
  if (n.find_first_of("?*") != std::string::npos) n = PickFileForEditor(n);
  else n = WithDefaultExtension(n);
  FileName = n.empty() ? kNoName : FullPathOf(n);
  DocumentCut = false;
  if (platform::FileExists(FileName)) {
    // The file as it is named on disk: the exact name first, else one that
    // differs only in case.
    FileName = platform::ResolvePath(FileName);
    LoadDocument();
  } else if (FileName.find("NONAME.TXT") != std::string::npos) {
    int handle = -1;
    std::string trimmed = base::RTrim(FileName);
    // Tries the name out by creating the file, which is then closed and erased again, so that
    // nothing is left on disk until the text is saved.
    if (trimmed.empty() || FileName[0] == ' ' || platform::FileCreateNew(trimmed, handle) != 0) {
      EditMessage(FileName + " " + "is an Invalid filename. " + PressAnyKeyText, "");
      return false;
    }
    platform::FileClose(handle);
    platform::FileErase(trimmed);
  }
  NameOf(FileName, DisplayName);
  return true;
}

// Draws the window and the document; false when the edit ends at once.
bool OpenDocument(const std::string& rest) {
  HScroll = 1;
  QuitEdit = false;
  const EditWindowRec& w = CurrentWindow;
  if (!Options.FullScreen) DrawEditFrame(w.X1, w.Y1, w.X2, w.Y2, w.Style, w.Title);
  // The text window is set before the screen is cleared, so the frame just drawn around it stays.
  platform::Window(w.InnerX1, w.InnerY1, w.InnerX2, w.InnerY2);
  platform::SetTextAttr(PairAttr(1));
  platform::ClrScr();
  if (!FileMode) FileName = ".";
  else if (!OpenFileName(rest)) return false;
  ClearBlock();
  CurLine = CursorRow = CurCol = ScreenCol = HScroll = 1;
  DrawStatusLine();
  RedrawText();
  // SHOW stops after the drawing: false keeps EditFile from entering the key loop.
  if (Options.Show) {
    engine::EditResult = 1;
    return false;
  }
  return true;
}

}  // namespace

OptionText MakeOptionText(const std::string& options) {
  OptionText t;
  // The blank put in front lets the first keyword be found by the same " KEYWORD" search as the
  // later ones.
  t.given = " " + base::RTrim(base::LTrim(options));
  // Letter for letter, so that a keyword's place is the same in both.
  t.upper = base::UpperStr437Copy(t.given);
  return t;
}

bool ExtractOption(OptionText& s, const std::string& keyword) {
  // The blank before the keyword keeps WRAP from being found inside a longer word such as NOWRAP.
  // Only the first occurrence is taken out.
  std::size_t at = s.upper.find(" " + keyword);
  if (at == std::string::npos) return false;
  s.upper.erase(at, keyword.size() + 1);
  s.given.erase(at, keyword.size() + 1);
  return true;
}

void NameOf(std::string& name, std::string& display) {
  std::string trimmed = base::RTrim(name);
  std::size_t slash = trimmed.find_last_of("/\\:");
  std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // A name without any path is changed in place to lie in the default directory; the display name
  // has no path and is exactly 12 characters, so notes.txt becomes NOTES.TXT and three blanks.
  if (slash == std::string::npos && !DefaultDirectory.empty()) name = DefaultDirectory + name;
  base::UpperStr437(base);
  if (base.size() > 12) base.resize(12);
  display = base + std::string(12 - base.size(), ' ');
}

void EditInit() {
  ResetEditState();
  DefaultDirectory = platform::CurrentDirectory();
  ResetSearch();
  InitKeyTables();
  FilePickerInit();
  bool colour = ColourDisplay();
  FillColors(FileColors, colour ? kFileColour : kMono);
  FillColors(MemoColors, colour ? kMemoColour : kMono);
  CurrentColors = FileColors;
  FileWindow = DefaultWindow();
  MemoWindow = DefaultWindow();
  CurrentWindow = FileWindow;
  // A note line longer than a line of the editor is read as several lines,
  // so that saving it again loses none of its text.
  engine::WrapLongMemoLines = true;
  base::EditMemoProc = MemoEditorEntry;
  base::EditUnitPresent = true;
}

void MemoEditorEntry(const std::string& options) {
  std::uint8_t context = base::InputContext;
  // The input context is 9 during a memo edit and 8 during a file edit; the caller's value is put
  // back afterwards.
  base::InputContext = engine::MemoMode ? 9 : 8;
  EditFile(options);
  base::InputContext = context;
}

void SetEditWindow(std::uint8_t kind, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   std::uint8_t style, const std::string& title) {
  int ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  // In this mode callers give the row first and count from 0: x1 2 and y1 4 become column 5 and
  // row 3.
  if (base::DbaseCoords) {
    ax1 = y1 + 1;
    ay1 = x1 + 1;
    ax2 = y2 + 1;
    ay2 = x2 + 1;
  }
  EditWindowRec w = DefaultWindow();
  int rows = Rows();
  // If the window is too narrow, neither side is taken and the default 1 and 80 stay. With a
  // MinWindowWidth of 12, columns 10 to 22 are refused and 10 to 23 accepted. Height is judged
  // separately.
  bool widthOk = ax1 + MinWindowWidth < ax2;
  bool heightOk = ay1 + 2 < ay2;
  if (ax1 >= 1 && ax1 <= 80 && widthOk) w.X1 = static_cast<std::uint8_t>(ax1);
  if (ay1 >= 1 && ay1 <= rows && heightOk) w.Y1 = static_cast<std::uint8_t>(ay1);
  if (ax2 >= 1 && ax2 <= 80 && widthOk) w.X2 = static_cast<std::uint8_t>(ax2);
  if (ay2 >= 1 && ay2 <= rows && heightOk) w.Y2 = static_cast<std::uint8_t>(ay2);
  w.Style = style;
  w.Title = title.substr(0, 80);
  if (kind == 1) FileWindow = w;
  else MemoWindow = w;
}

void SetMemoEditWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t style,
                       const std::string& title) {
  SetEditWindow(2, x1, y1, x2, y2, style, title);
}

void SetMemoEditColor(std::uint8_t pair, std::uint8_t fg, std::uint8_t bg) {
  // Pairs are numbered from 1 while the array starts at 0; other numbers are ignored.
  if (pair < 1 || pair > 10) return;
  MemoColors.Pair[pair - 1] = {fg, bg};
}

void EditFile(const std::string& optionText) {
  Kept kept;
  EditHookQuit = false;
  kept.dbaseCoords = base::DbaseCoords;
  SavedDbaseCoords = base::DbaseCoords;
  // Switched off for the length of the edit, as the coordinates used here are columns and rows
  // from 1; RestoreState brings the caller's setting back.
  base::DbaseCoords = false;
  engine::EditResult = 1;
  FileMode = !engine::MemoMode;

  // Kept before SetPickWindow and SetPickColors below set the pick list up for the editor.
  if (EditorPickWindow != nullptr) kept.pick = *EditorPickWindow;
  CurrentColors = FileMode ? FileColors : MemoColors;
  UseEditMessageLook();
  SetPickWindow(5, 5, 19, 20, 129, "");
  SetPickColors(CurrentColors.Pair[6].Fg, CurrentColors.Pair[6].Bg, CurrentColors.Pair[7].Fg,
                CurrentColors.Pair[7].Bg);
  ResizeMode = 0;

  OptionText s = MakeOptionText(optionText);
  Options = EditOptions{};
  Options.FullScreen = ExtractOption(s, "FULLSCREEN");
  Options.NoBackup = ExtractOption(s, "NOBACKUP");
  Options.AutoSave = ExtractOption(s, "AUTOSAVE");
  Options.NoEdit = ExtractOption(s, "NOEDIT");
  Options.NoStatus = ExtractOption(s, "NOSTATUS");
  Options.NoResize = ExtractOption(s, "NORESIZE");
  Options.NoRestore = ExtractOption(s, "NORESTORE");
  Options.NoCreate = ExtractOption(s, "NOCREATE");
  Options.Ruler = ExtractOption(s, "RULER");
  Options.Show = ExtractOption(s, "SHOW");
  Options.Plain = ExtractOption(s, "PLAIN");
  Options.NoHelp = ExtractOption(s, "NOHELP");
  if (Options.FullScreen) {
    // A full-screen edit has no ruler and also resets the stored window of its kind.
    Options.Ruler = false;
    ModeWindow() = DefaultWindow();
  }
  if (Options.Show) EditCursorOff();

  CurrentWindow = ModeWindow();
  SetUpTextArea();
  // The form with a number is looked for first: a search for plain WRAP would also match WRAP=60
  // and leave =60 behind in the file name.
  if (ExtractWrapWidth(s)) {
    engine::WordWrapOn = true;
  } else if (ExtractOption(s, "WRAP")) {
    engine::WordWrapOn = true;
    WrapWidth = TextWidth;
  }
  if (Options.Plain) Options.NoEdit = Options.NoCreate = true;
  if (!FileMode && engine::LinesPassedOver) {
    // The note holds more lines than the editor: it is shown, never saved.
    Options.NoEdit = Options.NoCreate = true;
  }
  DocumentCut = false;
  MinWindowWidth = Options.NoEdit ? 4 : 12;
  AutosaveCount = 0;
  if (base::RTrim(base::LTrim(s.given)).empty()) FileName = kNoName;

  CopyScreenAtEntry();
  // Must come before AllocateFileLines, which may lower MaxLines; the kept value is what the next
  // edit starts from.
  KeepScreenState(kept);
  KeepCurrentDirectory();

  if (FileMode && !AllocateFileLines()) {
    RestoreState(kept);
    return;
  }
  Modified = false;
  if (OpenDocument(s.given)) {
    if (!FileMode && engine::LinesPassedOver) FullDocumentMessage();
    EditLoop();
  }
  // Only a file edit gives its lines up here; the lines of a memo stay for the code that called
  // the editor.
  if (FileMode) engine::FreeMemoLines(true);
  RestoreState(kept);
}

}  // namespace editor

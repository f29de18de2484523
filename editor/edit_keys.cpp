/*
 * Reads keys, turns them into numbered commands and carries these out until QuitEdit is set.
 * EditLoop gets a key through EditKeyRead; a typed character goes straight to TypeChar, while a
 * command key passes through TranslateKey, which looks it up and calls either a hook of the
 * program or HANDLEFUNC. LastKey and EditCommand carry the key and its command between these
 * steps, so they must be set before the next step runs. InitKeyTables has to run before the first
 * key, as empty tables bind nothing.
 */
#include "editor/edit_keys.h"

#include "base/key_input.h"
#include "base/shared_settings.h"
#include "base/str_utils.h"
#include "editor/edit_blocks.h"
#include "editor/edit_files.h"
#include "editor/edit_help.h"
#include "editor/edit_print.h"
#include "editor/edit_search.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "editor/edit_text.h"
#include "editor/screen_links.h"
#include "engine/memo_lines.h"

namespace editor {

std::array<ControlKeyRow, 28> ControlKeyTable{};
std::array<std::uint8_t, 241> ScanKeyTable{};
std::uint8_t EditCommand = kUndefined;
std::uint16_t LastKey = 0;

namespace {

// Ctrl gives a row and Col a column of ControlKeyTable. Both turn 'K' into 11, because ^K is also
// character code 11.
constexpr std::size_t Ctrl(char letter) { return static_cast<std::size_t>(letter - 'A' + 1); }
constexpr std::size_t Col(char letter) { return static_cast<std::size_t>(letter - 'A' + 1); }

void Bind(char key, std::uint8_t command) { ControlKeyTable[Ctrl(key)][0] = command; }
void Bind(char prefix, char second, std::uint8_t command) { ControlKeyTable[Ctrl(prefix)][Col(second)] = command; }

// Reads the rest of an extended key when its 0 has been read.
std::uint8_t ReadScanAfterZero() { return base::KeyWaiting() ? base::GetKey() : 0; }

void ShowWriteError() { EditMessage("Error writing current file." + PressAnyKeyText, ""); }

// A memo is not written here: EditResult tells the caller the outcome, 0 for changed and 1 for
// unchanged, and a 2 set earlier stays when nothing changed. In file mode the document is written
// first, and QuitEdit is set only once that succeeded.
void SaveAndExit() {
  if (!FileMode) {
    if (Modified) engine::EditResult = 0;
    else if (engine::EditResult != 2) engine::EditResult = 1;
  } else if (!Modified) {
    engine::EditResult = 0;
  } else if (SaveDocument()) {
    Modified = false;
  } else {
    // A failed or cancelled save keeps the edit going: nothing is lost.
    if (!SaveCancelled) ShowWriteError();
    return;
  }
  QuitEdit = true;
}

// Unlike SaveAndExit, this leaves an EditResult of 2 alone when an unchanged file is closed.
void ExitSaving() {
  if (!FileMode) {
    SaveAndExit();
    return;
  }
  // A changed document is saved whatever it held before (an emptied one
  // too); one without changes leaves as it is.
  if (Modified) {
    if (!SaveDocument()) {
      if (!SaveCancelled) ShowWriteError();
      return;
    }
    Modified = false;
    engine::EditResult = 0;
  } else if (engine::EditResult != 2) {
    engine::EditResult = 0;
  }
  QuitEdit = true;
}

// Leaves at once when nothing changed, else only after a 'Y'. With any other answer the edit goes
// on, and redrawText decides whether the text is drawn again along with the status line.
void Quit(bool redrawText) {
  if (!Modified) {
    engine::EditResult = 1;
    QuitEdit = true;
    return;
  }
  std::string question = FileMode ? "Abandon changes to " + base::RTrim(DisplayName) + "? [Y/N]"
                                  : std::string("Abandon changes to memo? [Y/N]");
  if (EditMessage(question, "YN") == 'Y') {
    engine::EditResult = 1;
    QuitEdit = true;
    return;
  }
  DrawStatusLine();
  if (redrawText) RedrawText();
}

// Columns count from 1: in a line of 5 characters, column 5 is on a character and column 6 is past
// the end.
bool CursorOnCharacter() { return CurCol <= LineText(CurLine).size(); }

// The second key of a prefix as its column, 0 when it has none.
std::size_t SecondKeyColumn() {
  // After ^K the keys b, B and ^B all give column 2; '[' and Esc both give 27. Result 0 points at
  // column 0, which is 0 in a prefix row, so the sequence ends up unbound.
  std::uint8_t key = base::GetKey();
  if (key == 0) {
    ReadScanAfterZero();  // an extended key is taken whole and binds nothing
    return 0;
  }
  char u = base::UpCaseChar(static_cast<char>(key));
  if (u >= 'A' && u <= 'Z') return static_cast<std::size_t>(u - 'A' + 1);
  if (u == '[') return 27;
  if (key >= 1 && key <= 27) return key;
  return 0;
}

// Runs a program's key procedure in the caller's settings.
template <typename Call>
void RunHook(Call call) {
  // Colors and DbaseCoords are switched for the call and put back before any quit request is
  // handled, so that HANDLEFUNC runs in the editor's own settings.
  PushEditColors();
  bool coords = base::DbaseCoords;
  base::DbaseCoords = SavedDbaseCoords;
  EditHookQuit = false;
  call();
  base::DbaseCoords = coords;
  PopEditColors();
  // The flag was cleared before the call, so it can only come from this hook. Command 23 is the
  // one Esc has, with the same question about changes.
  if (EditHookQuit) {
    EditCommand = 23;
    HANDLEFUNC();
  }
}

}  // namespace

void InitKeyTables() {
  // Clearing first matters: rows J, K, O, Q, U and Z get no command in column 0 below, and that 0
  // is what makes them prefixes. Binding one of them alone would cut off its two-key sequences.
  for (auto& row : ControlKeyTable) row.fill(0);
  ScanKeyTable.fill(0);
  Bind('A', 50);
  Bind('B', 61);
  Bind('C', 41);
  Bind('D', 43);
  Bind('E', 45);
  Bind('F', 51);
  Bind('G', 49);
  Bind('H', 1);
  Bind('I', 20);
  Bind('L', 12);
  Bind('M', 21);
  Bind('N', 22);
  Bind('P', 59);
  Bind('R', 46);
  Bind('S', 42);
  Bind('T', 18);
  Bind('V', 48);
  Bind('W', 10);
  Bind('X', 44);
  Bind('Y', 19);
  ControlKeyTable[27][0] = 23;  // Esc

  Bind('K', 'B', 54);
  Bind('K', 'C', 5);
  Bind('K', 'D', 10);
  Bind('K', 'H', 2);
  Bind('K', 'K', 55);
  Bind('K', 'P', 8);
  Bind('K', 'Q', 11);
  Bind('K', 'R', 3);
  Bind('K', 'S', 9);
  Bind('K', 'V', 6);
  Bind('K', 'W', 4);
  Bind('K', 'X', 10);
  Bind('K', 'Y', 7);
  Bind('O', 'M', 37);  // the window mode (a terminal sends no Scroll Lock)
  Bind('O', 'N', 36);
  Bind('O', 'R', 60);
  Bind('O', 'W', 62);
  Bind('Q', 'A', 15);
  Bind('Q', 'B', 16);
  Bind('Q', 'C', 52);
  Bind('Q', 'F', 14);
  Bind('Q', 'K', 17);
  Bind('Q', 'R', 53);

  // Pairs of scan code and command. Several repeat a control key's command: 72 gives 45, cursor
  // up, just as ^E does. Scan codes must stay below 241, the table's size.
  const std::pair<std::size_t, std::uint8_t> scans[] = {

      {15, 24}, {16, 11}, {35, 25}, {45, 10}, {59, 25}, {60, 9},  {61, 29}, {64, 34},  {65, 54},
      {66, 55}, {67, 14}, {71, 40}, {72, 45}, {73, 46}, {75, 42}, {77, 43}, {79, 56},  {80, 44},
      {81, 41}, {82, 48}, {83, 49}, {84, 26}, {85, 28}, {86, 30}, {89, 35}, {91, 2},   {92, 15},
      {93, 38}, {115, 50}, {116, 51}, {117, 58}, {118, 52}, {132, 53}};
  for (const auto& [scan, command] : scans) ScanKeyTable[scan] = command;
}

void EditKeyRead(bool& isCommand, std::uint8_t& ch) {
  ch = base::GetKey();
  if (ch == 0 && base::KeyWaiting()) {
    // Adding 128 keeps scan codes apart from control codes: cursor up, scan 72, becomes 200. The
    // sum can pass 255, as 132 does with 260, hence the 16-bit LastKey.
    LastKey = static_cast<std::uint16_t>(base::GetKey() + 128);
    isCommand = true;
    return;
  }
  LastKey = ch;
  isCommand = ch <= 27;
}

void TranslateKey() {
  EditCommand = kUndefined;
  if (LastKey >= 1 && LastKey <= 27) {
    const ControlKeyRow& row = ControlKeyTable[LastKey];
    // The second key is read only when column 0 is empty. ^K and then b: LastKey is 11, row[0] is
    // 0, column 2 holds 54, and the block's beginning is marked.
    EditCommand = row[0] != 0 ? row[0] : row[SecondKeyColumn()];
  } else if (LastKey >= 128 && LastKey - 128 <= 240) {
    EditCommand = ScanKeyTable[LastKey - 128];
  }
  if (EditCommand == kUserKey && UserKeyProc != nullptr) {
    RunHook([] { UserKeyProc(LastKey); });
    return;
  }
  // A function key with a procedure set runs that instead of its table command; without one it
  // falls through to HANDLEFUNC.
  if (LastKey >= 128 + kFirstFunctionScan && LastKey <= 128 + kLastFunctionScan) {
    FunctionKeyProcType proc = FunctionKeyProcs[LastKey - 128 - kFirstFunctionScan];
    if (proc != nullptr) {
      RunHook(proc);
      return;
    }
  }
  HANDLEFUNC();
}

void HANDLEFUNC() {
  const bool readOnly = ReadOnlyEdit();
  switch (EditCommand) {
    case 1: if (!readOnly) DeleteLeft(); break;
    // Blocks, find and replace, the file commands, printing and help are
    // dispatched here too, each under the condition it is noted with.
    case 2: if (!readOnly && EditInsertMode) HideBlock(); break;
    case 3: if (!readOnly && EditInsertMode) LoadFileDialog(true); break;
    case 4:
      // The tests run from left to right, so nothing is written without a block, and a save the
      // user cancelled brings up no error message.
      if (!readOnly && BlockOn && !WriteDocument(0) && !SaveCancelled) ShowWriteError();
      break;
    case 5: if (!readOnly && EditInsertMode && BlockOn) CopyBlock(false); break;
    case 6: if (!readOnly && EditInsertMode && BlockOn) CopyBlock(true); break;
    case 7: if (!readOnly && BlockOn) DeleteBlock(); break;
    case 8: PrintDocument(BlockOn); break;
    case 9:
      if (FileMode && !SaveDocument() && !SaveCancelled) ShowWriteError();
      break;
    case 10: SaveAndExit(); break;
    case 11: Quit(true); break;
    case 12:
      // Repeats the last search. Kind 2 is replacing, which a read-only document refuses; kind 1
      // only finds and stays allowed.
      if (!(LastSearchKind == 2 && readOnly)) FindReplace(LastSearchKind, true);
      break;
    case 14:
      FindReplace(1, false);
      LastSearchKind = 1;
      break;
    case 15:
      if (readOnly) break;
      FindReplace(2, false);
      LastSearchKind = 2;
      RedrawText();
      break;
    case 16: if (BlockOn) CursorToBlockBegin(); break;
    case 17: if (BlockOn) CursorToBlockEnd(); break;
    case 18: if (!readOnly) DeleteWord(); break;
    case 19: if (!readOnly) DeleteLine(); break;
    case 20: if (!readOnly) TabCommand(); break;
    case 21: if (!readOnly) NewLine(); break;
    case 22: if (!readOnly) BreakLine(); break;
    case 23:
      // When no question is wanted, Esc drops changes at once and reports 1, as Quit does.
      if (EscAsksToAbandon) {
        Quit(false);
      } else {
        engine::EditResult = 1;
        QuitEdit = true;
      }
      break;
    case 24: break;  // back tab
    case 25: if (!Options.NoHelp) ShowEditorHelp(); break;
    case 26: if (!Options.NoHelp) AskHelpFileName(); break;
    case 27:
      if (FileMode && !WriteDocument(1) && !SaveCancelled) ShowWriteError();
      break;
    case 28: AskDefaultDirectory(); break;
    case 29: if (FileMode) LoadFileDialog(false); break;
    case 30: AskDefaultExtension(); break;
    case 34: PrintDocument(false); break;
    case 35: PrinterSettings(); break;
    case 36: GoToLine(); break;
    case 37: ResizeWindow(); break;
    case 38: if (!readOnly) DeleteAllText(true); break;
    case 40: LineStart(); break;
    case 41: PageDown(); break;
    case 42: CursorLeft(); break;
    case 43: CursorRight(true); break;
    case 44: CursorDown(); break;
    case 45: CursorUp(); break;
    case 46: PageUp(); break;
    case 48: if (!readOnly) ToggleEditInsert(); break;
    // Without word wrap, deleting at a position past the line's last character does nothing.
    case 49: if (!readOnly && (engine::WordWrapOn || CursorOnCharacter())) EditDeleteChar(); break;
    case 50: EditWordLeft(); break;
    case 51: EditWordRight(); break;
    case 52: EndOfDocument(); break;
    case 53: TopOfDocument(); break;
    case 54: MarkBlockBegin(); break;
    case 55: MarkBlockEnd(); break;
    case 56: LineEnd(); break;
    case 58: ExitSaving(); break;
    case 59: if (!readOnly) TypeChar(0, true); break;
    case 60: AskWrapWidth(); break;
    case 61: if (!readOnly && engine::WordWrapOn) ReformatParagraph(WrapWidth); break;
    case 62: ToggleWordWrap(); break;
    // Reached when LastKey fits neither table, such as a 0 with no second byte. Unbound keys hold
    // 0 and beep below, as does a user key with no procedure set.
    case kUndefined: EditMessage("Undefined function in HANDLEFUNC", ""); break;
    default: UnboundBeep(); break;
  }
}

void EditLoop() {
  while (!QuitEdit) {
    PlaceCursor();
    bool isCommand = false;
    std::uint8_t ch = 0;
    EditKeyRead(isCommand, ch);
    if (isCommand) TranslateKey();
    else if (!ReadOnlyEdit()) TypeChar(ch);
    UpdateStatusNumbers();
    // Counts keys that changed the text, not all keys: with an interval of 100, the hundredth
    // change saves. The count starts over even after a failed save, so the next try comes a full
    // interval later.
    if (Options.AutoSave && ChangedByLastKey) {
      ++AutosaveCount;
      if (AutosaveCount >= AutosaveInterval) {
        if (FileMode) {
          if (SaveDocument()) Modified = false;
          else if (!SaveCancelled) ShowWriteError();
        }
        AutosaveCount = 0;
      }
    }
    // Cleared after the test above, so that a cursor key following a change is not counted as
    // another one.
    ChangedByLastKey = false;
  }
}

}  // namespace editor

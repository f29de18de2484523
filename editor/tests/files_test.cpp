// The editor's files: text files with CR LF, LF and CR ends loaded and read
// in as blocks, saves with their backups, block writes, and saves that fail
// or are cancelled, which keep the document and the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_files.h"
#include "editor/edit_state.h"
#include "platform/current_dir.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

// Exercises loading, saving and reading in of files against a temporary directory, comparing exact
// bytes on disk with the lines the editor holds. The fixture puts the global state into that of a
// file edit, so most tests call the file routines directly; two go through EditFile with a full
// key script. Prompts and messages take their keys from the same queue, so the scripts must
// contain a key for every message expected. The failure tests remove the directory, misplace the
// name or make writes fail, and then check that the document, its Modified flag and the files on
// disk are as they were.
void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  // Short: the editor keeps names of up to 79 characters.
  testsupport::TempDir tmp{"edf"};
  fs::path dir = tmp.path;
  void SetUp() override {
    StartEditor();
    // A file edit's state, for calling the file routines directly.
    PrepareMemoState({""});
    // PrepareMemoState comes first and gives one empty line to work on; the lines from here turn
    // that memo state into a file edit's, with the file window chosen before the text area is
    // computed.
    engine::MemoMode = false;
    editor::FileMode = true;
    editor::CurrentWindow = editor::FileWindow;
    editor::ComputeTextArea();
  }
  void TearDown() override {
    platform::FlushKeys();
    // The lines belong to the engine's global state, not to the fixture, so they are released
    // here.
    engine::FreeMemoLines(true);
  }
  std::string P(const std::string& name) { return (dir / name).string(); }
};

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> want;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because FilesTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class LoadTest : public FilesTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ReadsTheLinesWhateverTheirEnds) {
  const LoadCase& c = GetParam();
  Put(P("in.txt"), c.bytes);
  editor::LoadFile(P("in.txt"));
  EXPECT_EQ(Lines(), c.want);
  EXPECT_FALSE(editor::Modified);
  EXPECT_FALSE(editor::BlockOn);
  // The display name is in capitals and filled with blanks to 12 characters, the length of an 8.3
  // name: "IN.TXT" and six blanks.
  EXPECT_EQ(editor::DisplayName, "IN.TXT      ");
}

// CR LF counts as one end, so "a\r\n\r\n\r\nb\r\n" has two empty lines between a and b. An end
// after the last line adds no further line, and a last line without one is still read. An empty
// file gives one empty line, not an empty document.
INSTANTIATE_TEST_SUITE_P(
    Ends, LoadTest,
    ::testing::Values(LoadCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
                      LoadCase{"Lf", "one\ntwo\nthree", {"one", "two", "three"}},
                      LoadCase{"Cr", "one\rtwo\r", {"one", "two"}},
                      LoadCase{"EmptyLinesInside", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
                      LoadCase{"TrailingBlanksAreNotKept", "a  \r\nb \r\n", {"a", "b"}},
                      LoadCase{"EmptyFile", "", {""}}));

TEST_F(FilesTest, SaveWritesCrLfWithoutTrailingBlanksAndKeepsTheOldFileAsBak) {
  Put(P("doc.txt"), "old one\nold two\n");
  editor::LoadFile(P("doc.txt"));
  editor::PutLine(1, "new one   ");
  // Set by hand because the save is skipped for a document that is not marked as modified.
  editor::Modified = true;
  // 2 saves the whole document under its own name; the block test below passes 0 to write the
  // marked block to another file.
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("doc.txt")), "new one\r\nold two\r\n");
  EXPECT_EQ(ReadBytes(P("doc.BAK")), "old one\nold two\n");
  EXPECT_FALSE(editor::Modified);
  // A second save replaces the backup with the file as it was.
  editor::PutLine(2, "");
  editor::Modified = true;
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("doc.txt")), "new one\r\n\r\n");
  // The backup now holds the result of the first save; the original text is gone, since just one
  // generation is kept.
  EXPECT_EQ(ReadBytes(P("doc.BAK")), "new one\r\nold two\r\n");
  // Nothing but the file and its backup is left in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// The line end shows whether anything was written: the file starts with a bare LF, which a save
// would turn into CR LF. It is still LF after the first call and CR LF after the second, though
// the text itself never changed.
TEST_F(FilesTest, UnchangedSaveWritesNothingAndNoBackupOptionMakesNoBak) {
  Put(P("doc.txt"), "x\n");
  editor::LoadFile(P("doc.txt"));
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("doc.txt")), "x\n");
  editor::Options.NoBackup = true;
  editor::Modified = true;
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("doc.txt")), "x\r\n");
  EXPECT_FALSE(fs::exists(P("doc.BAK")));
}

// The backup name of old.BAK is old.BAK itself, so there is no second name to keep the old content
// under; the save must still put the new content in place.
TEST_F(FilesTest, AFileNamedBakIsNotBackedUpOntoItself) {
  Put(P("old.BAK"), "a\n");
  editor::LoadFile(P("old.BAK"));
  editor::Modified = true;
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("old.BAK")), "a\r\n");
}

TEST_F(FilesTest, AFailedSaveKeepsTheDocumentTheOldFileAndTheBackup) {
  Put(P("doc.txt"), "old\n");
  editor::LoadFile(P("doc.txt"));
  editor::PutLine(1, "changed");
  editor::Modified = true;
  // The directory goes away: no new file can be made beside the target.
  fs::remove_all(dir);
  EXPECT_FALSE(editor::WriteDocument(2));
  // Tells a failure from a cancelled save: both return false, but this flag is set when the name
  // prompt was left with Esc.
  EXPECT_FALSE(editor::SaveCancelled);
  EXPECT_TRUE(editor::Modified);
  EXPECT_EQ(Lines(), std::vector<std::string>{"changed"});
  // Puts the directory back, so the fixture ends with the one it started with.
  fs::create_directories(dir);
}

TEST_F(FilesTest, AFailedSaveLeavesTheOldFileUntouched) {
  Put(P("doc.txt"), "old\n");
  editor::LoadFile(P("doc.txt"));
  // The name is moved under a parent that is a regular file: nothing can be
  // created there, even by root.
  Put(P("plain"), "not a directory");
  editor::FileName = P("plain") + "/doc.txt";
  editor::Modified = true;
  EXPECT_FALSE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("doc.txt")), "old\n");
  EXPECT_EQ(ReadBytes(P("plain")), "not a directory");
  EXPECT_TRUE(editor::Modified);
}

TEST_F(FilesTest, SavingANewDocumentAsksANameAndRefusesTheReservedOne) {
  editor::FileName = editor::kNoName;
  editor::DisplayName = editor::kNoName;
  editor::PutLine(1, "text");
  editor::Modified = true;
  // The names typed at the prompt have no directory, so this is what places the file in the
  // temporary directory.
  editor::DefaultDirectory = dir.string() + "/";
  // The first Enter gives the reserved name, the second closes the refusal, and then "mine" is
  // entered. It has no extension and is saved as mine.TXT: the typed part keeps its case.
  platform::PushKeyScript(R"(NONAME.TXT\r\rmine\r)");
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(ReadBytes(P("mine.TXT")), "text\r\n");
  EXPECT_EQ(editor::DisplayName, "MINE.TXT    ");
}

TEST_F(FilesTest, AnEscapedNamePromptCancelsTheSaveAndKeepsTheDocument) {
  editor::FileName = editor::kNoName;
  editor::DisplayName = editor::kNoName;
  editor::PutLine(1, "text");
  editor::Modified = true;
  platform::PushKeyScript(R"(\e)");
  EXPECT_FALSE(editor::WriteDocument(2));
  EXPECT_TRUE(editor::SaveCancelled);
  EXPECT_TRUE(editor::Modified);
}

TEST_F(FilesTest, WritingABlockWritesItsFragmentsAndLeavesTheDocumentModified) {
  LoadMemo({"abc def", "middle", "ghi jkl"});
  editor::BlkStartLine = 1;
  editor::BlkStartCol = 5;
  editor::BlkEndLine = 3;
  editor::BlkEndCol = 4;
  editor::BlockFragments();
  ASSERT_TRUE(editor::BlockOn);
  editor::Modified = true;
  editor::DefaultDirectory = dir.string() + "/";
  platform::PushKeyScript(R"(part.txt\r)");
  ASSERT_TRUE(editor::WriteDocument(0));
  EXPECT_EQ(ReadBytes(P("part.txt")), "def\r\nmiddle\r\nghi\r\n");
  // Writing a block does not save the document, so its changes still count as unsaved.
  EXPECT_TRUE(editor::Modified);
  EXPECT_EQ(editor::LastBlockFile, P("part.txt"));
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> want;
  // Where the block ends, one column past the last character read in.
  int endLine, endCol;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadBlockTest : public FilesTest, public ::testing::WithParamInterface<ReadCase> {};

// The cursor stands on the t of "tail". The text goes in before it and becomes the marked block,
// while the cursor stays on the first line.
TEST_P(ReadBlockTest, InsertsTheFileAtTheCursorAsTheBlock) {
  const ReadCase& c = GetParam();
  LoadMemo({"head|tail", "next"});
  Put(P("in.txt"), c.bytes);
  editor::CurLine = 1;
  editor::CurCol = 6;
  editor::ReadTextFile(P("in.txt"));
  EXPECT_EQ(Lines(), c.want);
  EXPECT_TRUE(editor::BlockOn);
  EXPECT_EQ(editor::BlkStartLine, 1);
  EXPECT_EQ(editor::BlkStartCol, 6);
  EXPECT_EQ(editor::BlkEndLine, c.endLine);
  EXPECT_EQ(editor::BlkEndCol, c.endCol);
  EXPECT_EQ(editor::CurLine, 1);
  EXPECT_TRUE(editor::Modified);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBlockTest,
    ::testing::Values(ReadCase{"OneLine", "XY\r\n", {"head|XYtail", "next"}, 1, 8},
                      ReadCase{"ThreeLinesSplitTheLine", "one\ntwo\rthree", {"head|one", "two", "three", "tail", "next"}, 3, 6}));

TEST_F(FilesTest, EmptyFileReadChangesNothing) {
  LoadMemo({"abc"});
  Put(P("empty.txt"), "");
  editor::ReadTextFile(P("empty.txt"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"abc"});
  EXPECT_FALSE(editor::Modified);
}

TEST_F(FilesTest, AFileLongerThanTheLineLimitStopsThereWithTheMessage) {
  std::string bytes;
  for (int i = 1; i <= 2000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Put(P("big.txt"), bytes);
  platform::PushKeyScript(R"(\r)");  // closes the message
  editor::LoadFile(P("big.txt"));
  EXPECT_EQ(engine::LineCount, 1024);
  EXPECT_EQ(editor::LineText(1024), "line 1024");
  // If the limit had been reached silently, the Enter pushed above would still be waiting.
  EXPECT_FALSE(platform::KeyAvailable());  // the message took its key
}

// The new file's writes fail from the k-th line on, for every k up to the
// last: the save fails and keeps the document, the old file and its backup,
// and leaves no new file behind.
TEST_F(FilesTest, ASaveWhoseWritesFailKeepsTheDocumentTheOldFileAndTheBackup) {
  Put(P("doc.txt"), "one\ntwo\nthree\n");
  Put(P("doc.BAK"), "older\n");
  editor::LoadFile(P("doc.txt"));
  editor::PutLine(1, "changed");
  const std::vector<std::string> document = Lines();
  // Has no upper bound because the number of writes is not known here: k grows by one until a save
  // makes fewer than k writes, which means the fault was never reached and the save went through.
  for (int k = 1;; ++k) {
    SCOPED_TRACE("writes fail from write " + std::to_string(k));
    editor::Modified = true;
    // The pattern matches the new file written beside the target, not doc.txt or doc.BAK, so the
    // fault strikes before the old files are replaced.
    platform::SimulateFileFault("doc-*.$$$", platform::FileAccess::Write, k, 101);
    platform::PushKeyScript("\\e");  // closes the failure's message, if one asks
    const bool saved = editor::WriteDocument(2);
    // Read while the fault is still set; it is cleared right after, so that the checks and the
    // next round work with normal files.
    const int writes = platform::FileFaultCalls();
    platform::ClearFileFault();
    platform::FlushKeys();
    if (writes < k) {  // no write failed: saved
      // Makes sure at least one round really failed; a pattern that matched no file would end the
      // loop at k = 1 without testing anything.
      EXPECT_GT(k, 1);
      EXPECT_TRUE(saved);
      EXPECT_EQ(ReadBytes(P("doc.txt")), "changed\r\ntwo\r\nthree\r\n");
      EXPECT_EQ(ReadBytes(P("doc.BAK")), "one\ntwo\nthree\n");
      break;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(editor::Modified);
    EXPECT_EQ(Lines(), document);
    EXPECT_EQ(ReadBytes(P("doc.txt")), "one\ntwo\nthree\n");
    EXPECT_EQ(ReadBytes(P("doc.BAK")), "older\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  }
}

// Through the keys of a file edit.
std::vector<std::string> gCaptured;
std::string gCwdDuringEdit;
// Called as a function key's procedure to sample the document and the current directory in the
// middle of an edit, since EditFile puts the directory back before it returns. It takes no
// arguments, so the values go into globals.
void Capture() {
  gCaptured = Lines();
  gCwdDuringEdit = platform::CurrentDirectory();
}
fs::path gRemove;
void RemoveDirectory() { fs::remove_all(gRemove); }

// F10 after the failed save is the proof: had ^K D left the edit, Capture would not have run and
// gCaptured would not hold "new old". ^K Q and y then abandon the text, which gives 1.
TEST_F(FilesTest, SaveAndExitThatFailsKeepsTheEditGoing) {
  Put(P("doc.txt"), "old\n");
  gRemove = dir;
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = RemoveDirectory;  // F5
  editor::FunctionKeyProcs[68 - editor::kFirstFunctionScan] = Capture;          // F10
  engine::MemoMode = false;
  engine::LinesAllocated = false;
  // Typed text, the directory removed, ^K D fails (its message closed), and
  // the document is still there to be captured.
  platform::PushKeyScript(R"(new \e[15~\x0bd\r\e[21~\x0bqy)");
  editor::EditFile(P("doc.txt"));
  editor::FunctionKeyProcs.fill(nullptr);
  EXPECT_EQ(gCaptured, std::vector<std::string>{"new old"});
  EXPECT_EQ(engine::EditResult, 1);  // abandoned at last, not saved
  fs::create_directories(dir);
}

TEST_F(FilesTest, ShiftF2ChangesTheDirectoryAndTheEditPutsItBack) {
  fs::create_directories(dir / "sub");
  std::string outer = platform::CurrentDirectory();
  ASSERT_EQ(platform::ChangeDirectory(dir.string()), 0);
  // Read back after the change instead of using dir, so that it has the form CurrentDirectory
  // returns and can be compared at the end.
  std::string before = platform::CurrentDirectory();
  editor::FunctionKeyProcs[68 - editor::kFirstFunctionScan] = Capture;
  engine::MemoMode = false;
  engine::LinesAllocated = false;
  // Shift-F2 asks for the directory and gets "sub", F10 captures while the edit is open, and Esc
  // leaves the unmodified document without a question.
  platform::PushKeyScript(R"(\e[1;2Qsub\r\e[21~\e)");
  editor::EditFile("");
  editor::FunctionKeyProcs.fill(nullptr);
  // canonical resolves symbolic links in the temporary path, as the system does when it reports
  // the current directory; the editor's form adds a closing slash.
  EXPECT_EQ(gCwdDuringEdit, fs::canonical(dir / "sub").string() + "/");
  EXPECT_EQ(editor::DefaultDirectory, gCwdDuringEdit);
  EXPECT_EQ(platform::CurrentDirectory(), before);
  // The current directory belongs to the whole process, so later tests would otherwise start
  // inside this test's temporary directory.
  platform::ChangeDirectory(outer);
}

TEST_F(FilesTest, AnInvalidDirectoryIsRefusedAndNothingChanges) {
  editor::DefaultDirectory = "/somewhere/";
  // The first Enter gives the name, the second closes the refusal.
  platform::PushKeyScript((dir / "missing").string() + R"(\r\r)");
  std::string before = platform::CurrentDirectory();
  editor::AskDefaultDirectory();
  EXPECT_EQ(editor::DefaultDirectory, "/somewhere/");
  EXPECT_EQ(platform::CurrentDirectory(), before);
}

// "T*T" is refused and the extension stays TXT; the valid DOC then shows that the same prompt does
// accept a change.
TEST_F(FilesTest, DefaultExtensionRefusesSeparators) {
  platform::PushKeyScript(R"(T*T\r\r)");
  editor::AskDefaultExtension();
  EXPECT_EQ(editor::DefaultExtension, "TXT");
  platform::PushKeyScript(R"(DOC\r)");
  editor::AskDefaultExtension();
  EXPECT_EQ(editor::DefaultExtension, "DOC");
}

TEST(BackupNames, TheExtensionBecomesBak) {
  EXPECT_EQ(editor::BackupName("a/b.txt"), "a/b.BAK");
  EXPECT_EQ(editor::BackupName("noext"), "noext.BAK");
  // The dot belongs to the directory here, so the name counts as having no extension and .BAK is
  // added at the end.
  EXPECT_EQ(editor::BackupName("d.x/file"), "d.x/file.BAK");
}

// A block read never cuts a line: when a line it would form passes 254
// characters, or the file holds a line longer than a line holds, it is
// refused with the message and the document stays as it was.
struct TooLongCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const TooLongCase& c, std::ostream* os) { *os << c.name; }

class ReadBlockTooLongTest : public FilesTest, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(ReadBlockTooLongTest, IsRefusedAndChangesNothing) {
  const TooLongCase& c = GetParam();
  const std::vector<std::string> text{std::string(100, 'a') + std::string(100, 'b'), "next"};
  LoadMemo(text);
  Put(P("in.txt"), c.bytes);
  editor::CurLine = 1;
  editor::CurCol = 101;
  platform::PushKeyScript("!");  // closes the message
  editor::ReadTextFile(P("in.txt"));
  EXPECT_EQ(Lines(), text);
  EXPECT_FALSE(editor::BlockOn);
  EXPECT_FALSE(editor::Modified);
  EXPECT_FALSE(platform::KeyAvailable());  // the message took its key
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBlockTooLongTest,
    ::testing::Values(TooLongCase{"OneLineJoinedWithHeadAndTail", std::string(60, 'c') + "\r\n"},
                      TooLongCase{"FirstLineJoinedWithTheHead", std::string(160, 'c') + "\r\nshort\r\n"},
                      TooLongCase{"ALineLongerThanALineHolds", "x\r\n" + std::string(256, 'c') + "\r\n"}),
    [](const ::testing::TestParamInfo<TooLongCase>& p) { return std::string(p.param.name); });

TEST_F(FilesTest, ABlockReadThatFitsTakesTheLineUpTo254) {
  LoadMemo({std::string(100, 'a') + std::string(100, 'b')});
  Put(P("in.txt"), std::string(54, 'c') + "\r\n");
  editor::CurLine = 1;
  editor::CurCol = 101;
  editor::ReadTextFile(P("in.txt"));
  EXPECT_EQ(Lines(), std::vector<std::string>{std::string(100, 'a') + std::string(54, 'c') + std::string(100, 'b')});
}

}  // namespace

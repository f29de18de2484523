// Whole edits of text files (EditFile with a path, driven by key scripts):
// which file is read and written when names differ only in case, Ctrl-End
// after the text was emptied, the bytes a save writes back, files that
// were not read whole, and saves through links, of other owners' files
// and of read-only files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_files.h"
#include "editor/edit_screen.h"
#include "editor/edit_state.h"
#include "platform/current_dir.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

const std::string kSave = R"(\eOQ)", kCtrlEnd = R"(\e[1;5F)", kDeleteAll = R"(\e[21;2~)", kDel = R"(\e[3~)";

using Files = std::map<std::string, std::string>;

class FileModeTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp{"edm"};
  fs::path dir = tmp.path;
  void SetUp() override {
    StartEditor();
    engine::FreeMemoLines(true);
    engine::MemoMode = false;
  }
  void TearDown() override {
    platform::FlushKeys();
    engine::FreeMemoLines(true);
  }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  void Put(const Files& files) const {
    for (const auto& [name, bytes] : files) testsupport::WriteBytes(dir / name, bytes);
  }
  // Every file of the directory with its bytes.
  Files Directory() const {
    Files out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = ReadBytes(e.path());
    return out;
  }
  // Edits the file with the keys; the edit is then left, abandoning changes.
  void Edit(const std::string& options, const std::string& keys) {
    engine::FreeMemoLines(true);
    engine::MemoMode = false;
    RunEdit(options, keys, R"(\e\x0bqy)");
  }
};

// ---- Names: the exact name first, else one that differs only in case ----

struct NameCase {
  const char* name;
  Files before;
  const char* open;  // the name given to the editor
  Files after;       // after typing "X" at the start and saving
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameTest : public FileModeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ReadsAndSavesTheFileItNames) {
  const NameCase& c = GetParam();
  Put(c.before);
  Edit(P(c.open), "X" + kSave);
  EXPECT_EQ(Directory(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(
        NameCase{"ExactLowerCaseBesideUpperCase", {{"Notes.txt", "upper\n"}, {"notes.txt", "lower\n"}}, "notes.txt",
                 {{"Notes.txt", "upper\n"}, {"notes.txt", "Xlower\r\n"}, {"notes.BAK", "lower\n"}}},
        NameCase{"ExactMixedCaseBesideLowerCase", {{"Notes.txt", "upper\n"}, {"notes.txt", "lower\n"}}, "Notes.txt",
                 {{"Notes.txt", "Xupper\r\n"}, {"notes.txt", "lower\n"}, {"Notes.BAK", "upper\n"}}},
        NameCase{"OnlyACaseMatchIsTheFileWritten", {{"notes.txt", "lower\n"}}, "NOTES.TXT",
                 {{"notes.txt", "Xlower\r\n"}, {"notes.BAK", "lower\n"}}},
        NameCase{"ANewFileIsMadeAsTyped", {}, "newfile.txt", {{"newfile.txt", "X\r\n"}}},
        NameCase{"ANameWithoutExtensionGetsTheDefault", {}, "plain", {{"plain.TXT", "X\r\n"}}}),
    [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

TEST_F(FileModeTest, TheFileNameIsTheWholePathAndTheDefaultDirectoryTheCurrentOne) {
  EXPECT_EQ(editor::DefaultDirectory, platform::CurrentDirectory());
  Put({{"doc.txt", "text\n"}});
  fs::create_directory(dir / "other");
  // Shift-F2 to another directory, then F2: the file read is the one written.
  Edit(P("doc.txt"), "X" + std::string(R"(\e[1;2Q)") + P("other") + R"(\r)" + kSave);
  EXPECT_EQ(ReadBytes(dir / "doc.txt"), "Xtext\r\n");
  EXPECT_TRUE(fs::is_empty(dir / "other"));
  EXPECT_EQ(editor::FileName, P("doc.txt"));
}

// Under NOSTATUS the status row is the window's top frame: the notices of
// the load and the save are written over it and the frame is put back.
TEST_F(FileModeTest, NoticesOverTheFrameUnderNostatusPutItBack) {
  Put({{"doc.txt", "text\n"}});
  Edit(P("doc.txt") + " NOSTATUS NORESTORE NOBACKUP", "X" + kSave);
  EXPECT_EQ(ReadBytes(dir / "doc.txt"), "Xtext\r\n");
  const std::string top = ScreenText(1, 1, 80);
  EXPECT_EQ(top.find("Writing"), std::string::npos) << top;
  EXPECT_EQ(top.find("Reading"), std::string::npos) << top;
  EXPECT_EQ(top.substr(1, 78), std::string(78, '\xC4'));  // the frame's top edge
}

// ---- Whole paths: at entry, at "Load File:" and at the save prompt ----

TEST_F(FileModeTest, PathsLongerThanAPromptFieldAreTakenWhole) {
  const fs::path deep = dir / "a_directory_with_a_rather_long_name" / "and_another_one_below_it_too";
  fs::create_directories(deep);
  const std::string doc = (deep / "document_with_a_long_name.txt").string();
  ASSERT_GT(doc.size(), 100u);
  testsupport::WriteBytes(doc, "text\n");
  Edit(doc + " NOBACKUP", "X" + kSave);
  EXPECT_EQ(ReadBytes(doc), "Xtext\r\n");

  // F3: the long name typed at "Load File:" is loaded; nothing of it is typed
  // into the document.
  Put({{"first.txt", "first\n"}});
  Edit(P("first.txt") + " NOBACKUP", R"(\eOR)" + doc + R"(\rY)" + kSave);
  EXPECT_EQ(ReadBytes(doc), "YXtext\r\n");
  EXPECT_EQ(ReadBytes(dir / "first.txt"), "first\n");

  // A new document's save asks a name: the long one is taken whole.
  const std::string made = (deep / "a_new_file_with_another_long_name.txt").string();
  Edit("", "abc" + kSave + made + R"(\r)");
  EXPECT_EQ(ReadBytes(made), "abc\r\n");
}

// ---- Ctrl-End saves a changed document, whatever it held before ----

TEST_F(FileModeTest, CtrlEndSavesADocumentThatWasEmptiedOnce) {
  Put({{"doc.txt", "ab\n"}});
  Edit(P("doc.txt") + " NOBACKUP", kDel + kDel + "xy" + kCtrlEnd);
  EXPECT_EQ(Directory(), (Files{{"doc.txt", "xy\r\n"}}));
  EXPECT_EQ(engine::EditResult, 0);
}

TEST_F(FileModeTest, CtrlEndAfterDeleteAllAsksANameAndKeepsTheOldFile) {
  Put({{"doc.txt", "ab\n"}});
  editor::DefaultDirectory = dir.string() + "/";
  Edit(P("doc.txt"), kDeleteAll + "y" + "new" + kCtrlEnd + R"(other.txt\r)");
  EXPECT_EQ(Directory(), (Files{{"doc.txt", "ab\n"}, {"other.txt", "new\r\n"}}));
}

TEST_F(FileModeTest, CtrlEndWithoutChangesWritesNothing) {
  Put({{"doc.txt", "ab\n"}});
  Edit(P("doc.txt"), kCtrlEnd);
  EXPECT_EQ(Directory(), (Files{{"doc.txt", "ab\n"}}));
}

// ---- The bytes a save writes back ----

// Each file is loaded, changed and changed back ("x" and Backspace at the
// start, unless the case types something else) and saved: lines end in CR
// LF and lose their trailing blanks; every other byte is written as read.
struct BytesCase {
  const char* name;
  std::string bytes;
  std::string keys;
  std::string saved;
};
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public FileModeTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(RoundTripTest, SaveWritesTheBytes) {
  const BytesCase& c = GetParam();
  Put({{"f.txt", c.bytes}});
  Edit(P("f.txt") + " NOBACKUP", (c.keys.empty() ? std::string(R"(x\x7f)") : c.keys) + kSave);
  EXPECT_EQ(ReadBytes(dir / "f.txt"), c.saved);
}

const std::string k255(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Bytes, RoundTripTest,
    ::testing::Values(BytesCase{"SoftLineEndAtTheEnd", "a\x8D\r\nb\r\n", "", "a\x8D\r\nb\r\n"},
                      BytesCase{"SoftLineEndInTheMiddle", "a\x8D" "b\r\n", "", "a\x8D" "b\r\n"},
                      BytesCase{"Utf8EndingIn8D", "sla\xC4\x8D\r\n\xC3\x8D\r\n", "", "sla\xC4\x8D\r\n\xC3\x8D\r\n"},
                      BytesCase{"TypedCodePageCharacter8D", "ab\r\n", R"(\e[Fì)", "ab\x8D\r\n"},
                      BytesCase{"TabsStay", "a\tb\t\r\n\tc\r\n", "", "a\tb\t\r\n\tc\r\n"},
                      BytesCase{"NulStays", std::string("a\0b\r\n", 5), "", std::string("a\0b\r\n", 5)},
                      BytesCase{"EndOfFileMarkStays", "a\x1A" "b\r\n\x1A\r\n", "", "a\x1A" "b\r\n\x1A\r\n"},
                      BytesCase{"Line255Whole", k255 + "\r\nz\r\n", R"(\e[Bx\x7f)", k255 + "\r\nz\r\n"},
                      BytesCase{"LfEnds", "a\nb\n", "", "a\r\nb\r\n"},
                      BytesCase{"CrEnds", "a\rb\r", "", "a\r\nb\r\n"},
                      BytesCase{"MissingFinalEnd", "a\r\nb", "", "a\r\nb\r\n"},
                      BytesCase{"TrailingBlanksGo", "a  \r\n  \r\nb\r\n", "", "a\r\n\r\nb\r\n"}),
    [](const ::testing::TestParamInfo<BytesCase>& p) { return std::string(p.param.name); });

// ---- A file not read whole is shown read-only and never written ----

struct CutCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutFileTest : public FileModeTest, public ::testing::WithParamInterface<CutCase> {};

std::string NumberedLines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

TEST_P(CutFileTest, IsShownReadOnlyAndNeverWritten) {
  const CutCase& c = GetParam();
  Put({{"f.txt", c.bytes}});
  // The message's key, then typing, Enter, a line delete, saves of every kind.
  Edit(P("f.txt"), R"(!xyz\r\x19)" + kSave + R"(\x0bs\x0bd)");
  EXPECT_EQ(Directory(), (Files{{"f.txt", c.bytes}}));
  EXPECT_TRUE(editor::DocumentCut);
  EXPECT_FALSE(editor::Modified);
  EXPECT_NE(editor::StatusText().find("ReadOnly"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CutFileTest,
    ::testing::Values(CutCase{"MoreLinesThanTheEditorHolds", NumberedLines(1500)},
                      CutCase{"ALineOf256Characters", "a\r\n" + std::string(256, 'b') + "\r\nc\r\n"},
                      CutCase{"ALineOf300Characters", std::string(300, 'w') + "\r\n"}),
    [](const ::testing::TestParamInfo<CutCase>& p) { return std::string(p.param.name); });

TEST_F(FileModeTest, BlanksPastALineOf255CharactersCutNothing) {
  // 255 characters and blanks after them: nothing of the text is cut.
  Put({{"f.txt", k255 + "     \r\n"}});
  Edit(P("f.txt") + " NOBACKUP", R"(\e[1;5F)");
  EXPECT_FALSE(editor::DocumentCut);
}

// ---- Saves keep the file: its links, owner, mode, and its right to refuse ----

class KeepFileTest : public FileModeTest {
 protected:
  // Loads name, changes its first line and saves it.
  bool SaveChanged(const std::string& name) {
    engine::FreeMemoLines(true);
    engine::AllocMemoLines();
    editor::Options = editor::EditOptions{};
    editor::FileMode = true;
    editor::CurrentWindow = editor::FileWindow;
    editor::ComputeTextArea();
    editor::LoadFile(name);
    editor::PutLine(1, "new");
    editor::Modified = true;
    platform::PushKeyScript(R"(\e)");
    return editor::WriteDocument(2);
  }
};

TEST_F(KeepFileTest, ASymbolicLinkIsWrittenThroughAndStaysALink) {
  fs::create_directory(dir / "sub");
  Put({{"sub/real.txt", "old\n"}});
  fs::create_symlink("sub/real.txt", dir / "link.txt");
  ASSERT_TRUE(SaveChanged(P("link.txt")));
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(fs::read_symlink(dir / "link.txt"), "sub/real.txt");
  EXPECT_EQ(ReadBytes(dir / "sub/real.txt"), "new\r\n");
  EXPECT_EQ(ReadBytes(dir / "sub/real.BAK"), "old\n");
}

TEST_F(KeepFileTest, ALinkToAMissingFileMakesTheFileItNames) {
  fs::create_symlink("made.txt", dir / "link.txt");
  engine::FreeMemoLines(true);
  engine::AllocMemoLines();
  editor::FileMode = true;
  editor::FileName = P("link.txt");
  editor::DisplayName = "LINK.TXT    ";
  editor::PutLine(1, "new");
  editor::Modified = true;
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadBytes(dir / "made.txt"), "new\r\n");
}

TEST_F(KeepFileTest, AHardLinkedFileIsWrittenInPlaceWithACopyAsBackup) {
  Put({{"a.txt", "old\n"}});
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  ASSERT_TRUE(SaveChanged(P("a.txt")));
  EXPECT_EQ(ReadBytes(dir / "b.txt"), "new\r\n");
  EXPECT_EQ(fs::hard_link_count(dir / "a.txt"), 2u);
  EXPECT_EQ(Directory(), (Files{{"a.txt", "new\r\n"}, {"b.txt", "new\r\n"}, {"a.BAK", "old\n"}}));
}

TEST_F(KeepFileTest, AHardLinkedFileWithoutBackupLeavesNoWorkFile) {
  Put({{"a.txt", "old\n"}});
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  editor::Options.NoBackup = true;
  engine::FreeMemoLines(true);
  engine::AllocMemoLines();
  editor::FileMode = true;
  editor::LoadFile(P("a.txt"));
  editor::PutLine(1, "new");
  editor::Modified = true;
  ASSERT_TRUE(editor::WriteDocument(2));
  EXPECT_EQ(Directory(), (Files{{"a.txt", "new\r\n"}, {"b.txt", "new\r\n"}}));
}

TEST_F(KeepFileTest, AnotherUsersFileKeepsItsOwnerAndMode) {
  Put({{"theirs.txt", "old\n"}});
  ASSERT_EQ(::chown(P("theirs.txt").c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(P("theirs.txt").c_str(), 0640), 0);
  ASSERT_TRUE(SaveChanged(P("theirs.txt")));
  struct stat st {};
  ASSERT_EQ(::stat(P("theirs.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(dir / "theirs.txt"), "new\r\n");
}

TEST_F(KeepFileTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  Put({{"ro.txt", "old\n"}});
  ASSERT_EQ(::chmod(P("ro.txt").c_str(), 0444), 0);
  EXPECT_FALSE(SaveChanged(P("ro.txt")));
  EXPECT_FALSE(editor::SaveCancelled);
  EXPECT_TRUE(editor::Modified);
  EXPECT_EQ(Directory(), (Files{{"ro.txt", "old\n"}}));
  struct stat st {};
  ASSERT_EQ(::stat(P("ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// The in-place write of a hard-linked file fails: the file keeps its old
// text under both names and the document stays to be saved.
TEST_F(KeepFileTest, AFailedInPlaceWriteLeavesTheOldText) {
  Put({{"a.txt", "old\n"}});
  fs::create_hard_link(dir / "a.txt", dir / "b.txt");
  platform::SimulateFileFault("a.txt", platform::FileAccess::Write, 1, 101);
  EXPECT_FALSE(SaveChanged(P("a.txt")));
  platform::ClearFileFault();
  EXPECT_EQ(Directory(), (Files{{"a.txt", "old\n"}, {"b.txt", "old\n"}, {"a.BAK", "old\n"}}));
  EXPECT_TRUE(editor::Modified);
}

}  // namespace

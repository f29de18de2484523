// The file picker over a real directory: masks with DOS wildcards, the
// options, the order with directories first, and the name returned for the
// key pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "edit_harness.h"
#include "base/errors.h"
#include "base/scope_restore.h"
#include "editor/file_picker.h"
#include "tests/support/temp_dir.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

// Drives the file picker with a key script over a small real directory and checks both the list it
// showed and the name it returned. The fixture creates two directories and five files with mixed
// case, a blank and a leading dot in their names. A case adds its mask and options to the
// directory's path, and its keys must be queued before the picker is called, because the call
// returns only when a choice or Esc has ended it. The expected names leave the directory out, so
// they do not depend on where the temporary directory lies.
struct PickCase {
  const char* name;
  std::string request;  // after the directory
  std::string keys;
  std::vector<std::string> listed;  // directories as [NAME]
  std::string want;                 // after the directory; empty for none
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class FilePickerTest : public ::testing::TestWithParam<PickCase> {
 protected:
  // Must be declared before dir, which is initialized from its path; members are built in the
  // order of their declaration.
  testsupport::TempDir tmp{"edpick"};
  fs::path dir = tmp.path;
  void SetUp() override {
    StartEditor();
    fs::create_directories(dir / "Sub");
    fs::create_directories(dir / "docs");
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the picker reads the directory.
    for (const char* f : {"b.txt", "a.TXT", "c.doc", "My Notes.txt", ".hidden.txt"}) std::ofstream(dir / f) << "x";
  }
  void TearDown() override {
    // Keys a case did not use would otherwise be read by the next test.
    platform::FlushKeys();
  }
};

TEST_P(FilePickerTest, ListsAndReturnsTheChosenName) {
  const PickCase& c = GetParam();
  platform::PushKeyScript(c.keys);
  std::string prefix = dir.string() + "/";
  std::string got = editor::PickFileForEditor(prefix + c.request);
  std::vector<std::string> listed;
  // A directory's entry starts with a zero byte, which marks it and compares lower than any other
  // character. It is cut off here so that the expected lists can be written as plain text.
  for (const std::string& e : editor::PickedEntries()) listed.push_back(!e.empty() && e[0] == '\0' ? e.substr(1) : e);
  EXPECT_EQ(listed, c.listed);
  // An empty want stands for an empty result, not for the bare directory prefix.
  EXPECT_EQ(got, c.want.empty() ? std::string() : prefix + c.want);
}

const std::string kDown = R"(\e[B)";

// The order is by character code, so "My Notes.txt" comes before "a.TXT", while masks ignore case:
// *.txt finds a.TXT too. HIDDEN alone lists just the hidden file; NORMAL has to be added to get
// the others as well.
INSTANTIATE_TEST_SUITE_P(
    Specs, FilePickerTest,
    ::testing::Values(
        PickCase{"MaskSortedNamesKeptAsOnDisk", "*.txt", R"(\r)", {"My Notes.txt", "a.TXT", "b.txt"}, "My Notes.txt"},
        PickCase{"DownPicksTheNext", "*.TXT", kDown + R"(\r)", {"My Notes.txt", "a.TXT", "b.txt"}, "a.TXT"},
        PickCase{"EscReturnsNothing", "*.txt", R"(\e)", {"My Notes.txt", "a.TXT", "b.txt"}, ""},
        PickCase{"QuestionMark", "?.doc", R"(\r)", {"c.doc"}, "c.doc"},
        PickCase{"AddDirectoriesComeFirst", "*.doc ADDDIRECTORIES", R"(\r)", {"[..]", "[Sub]", "[docs]", "c.doc"}, ".."},
        PickCase{"ADirectoryIsReturnedWithoutBrackets", "*.doc ADDDIRECTORIES", kDown + R"(\r)",
                 {"[..]", "[Sub]", "[docs]", "c.doc"}, "Sub"},
        PickCase{"NoExtensionAddsTheMasksExtension", "*.doc NOEXTENSION", R"(\r)", {"c.doc"}, "c.doc"},
        PickCase{"SeedStartsOnItsName", "*.txt SEED=b.txt", R"(\r)", {"My Notes.txt", "a.TXT", "b.txt"}, "b.txt"},
        PickCase{"UnknownSeedStartsAtTheFirst", "*.txt SEED=zz.txt", R"(\r)", {"My Notes.txt", "a.TXT", "b.txt"},
                 "My Notes.txt"},
        PickCase{"HiddenOnlyWithHidden", "*.txt HIDDEN", R"(\r)", {".hidden.txt"}, ".hidden.txt"},
        PickCase{"HiddenAndNormal", "*.txt HIDDEN NORMAL", R"(\r)", {".hidden.txt", "My Notes.txt", "a.TXT", "b.txt"},
                 ".hidden.txt"},
        PickCase{"NothingMatchingShowsNoFilesUntilEsc", "*.xyz", R"(x\e)", {}, ""}));

// A read-only file is listed as a plain one: a viewer picks it.
TEST(FilePickerFiles, AReadOnlyFileIsListed) {
  StartEditor();
  testsupport::TempDir tmp{"edpick"};
  const fs::path dir = tmp.path;
  std::ofstream(dir / "plain.txt") << "x";
  std::ofstream(dir / "ro.txt") << "x";
  fs::permissions(dir / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  platform::PushKeyScript(R"(\e[B\r)");
  EXPECT_EQ(editor::PickFileForEditor(dir.string() + "/*.txt"), dir.string() + "/ro.txt");
  EXPECT_EQ(editor::PickedEntries(), (std::vector<std::string>{"plain.txt", "ro.txt"}));
}

// Too little memory for an entry: error 217 in the error state (not shown
// here; the "No Files" box, which cannot keep the screen under it either,
// raises its own), and the list holds nothing.
TEST(FilePickerFiles, MemoryRunningOutIsError217) {
  StartEditor();
  testsupport::TempDir tmp{"edpick"};
  std::ofstream(tmp.path + "/a.txt") << "x";
  base::Restore<bool> shown(base::ShowErrors, false);
  base::ErrorCode = 0;
  platform::SetMaxAvail(22);
  platform::PushKeyScript(R"(\e)");  // closes the "No Files" box
  EXPECT_EQ(editor::PickFileForEditor(tmp.path + "/*.txt"), "");
  platform::SetMaxAvail(platform::kDefaultMaxAvail);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_TRUE(editor::PickedEntries().empty());
  EXPECT_FALSE(platform::KeyAvailable());
}

}  // namespace

// The help file: its topics and sizes, the search through PATH, the topic
// menu typed through, and the help file that comes with the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "edit_harness.h"
#include "editor/edit_help.h"
#include "editor/edit_state.h"
#include "platform/current_dir.h"
#include "tests/support/temp_dir.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

// Checks how a help file is indexed, found and shown. A topic opens with a line of a star and its
// title and runs to a line holding #; text between topics is skipped. The index tests build such
// files with this helper and compare line numbers and window sizes. The tests that press F1 watch
// the memo text instead: a menu or message takes the following key, so a key that shows up in the
// text means no help was open. The last test reads the help file that comes with the editor.
std::string Topic(const std::string& title, int lines, const std::string& text = "text") {
  std::string s = "*" + title + "\r\n";
  for (int i = 0; i < lines; ++i) s += text + " " + std::to_string(i + 1) + "\r\n";
  return s + "#\r\n";
}

class HelpTest : public ::testing::Test {
 protected:
  testsupport::TempDir tmp{"edhelp"};
  fs::path dir = tmp.path;
  // PATH belongs to the process, so the tests that replace it rely on TearDown to put this value
  // back. An unset PATH comes back as an empty one.
  std::string oldPath;
  void SetUp() override {
    StartEditor();
    fs::create_directories(dir / "bin");
    const char* p = std::getenv("PATH");
    oldPath = p ? p : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    platform::FlushKeys();
    engine::FreeMemoLines(true);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

TEST_F(HelpTest, ThreeTopicsGiveTheirTitlesLinesAndSizes) {
  std::string name = Write("three.hlp", "intro line\r\n" + Topic("First", 5) + "between\r\n" + Topic("Second topic", 12) +
                                            Topic("Third", 3));
  editor::HelpIndex index;
  ASSERT_EQ(editor::ReadHelpIndex(name, 25, index), 0);
  ASSERT_EQ(index.Topics.size(), 3u);
  EXPECT_EQ(index.Topics[0].Title, "First");
  EXPECT_EQ(index.Topics[0].LineNo, 2);
  EXPECT_EQ(index.Topics[1].Title, "Second topic");
  EXPECT_EQ(index.Topics[1].LineNo, 10);
  EXPECT_EQ(index.Topics[2].LineNo, 24);
  EXPECT_EQ(index.LongestTopic, 12);
  EXPECT_EQ(index.TextWidth, 18);  // "text 12" is shorter than the least width
  EXPECT_EQ(index.MenuWidth, 17);  // "*Second topic" + 4
}

struct SizeCase {
  const char* name;
  std::string text;
  int rows;
  std::size_t topics;
  int textWidth, menuWidth;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
class HelpSizes : public HelpTest, public ::testing::WithParamInterface<SizeCase> {};

std::string ManyTopics(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += Topic("T" + std::to_string(i), 1);
  return s;
}

// The rows are passed in, so the limits can be tested without a real screen of that size.
TEST_P(HelpSizes, FollowTheFile) {
  const SizeCase& c = GetParam();
  editor::HelpIndex index;
  ASSERT_EQ(editor::ReadHelpIndex(Write("s.hlp", c.text), c.rows, index), 0);
  EXPECT_EQ(index.Topics.size(), c.topics);
  EXPECT_EQ(index.TextWidth, c.textWidth);
  EXPECT_EQ(index.MenuWidth, c.menuWidth);
}

// The number of topics is the rows less 2, with the rows counted as 50 at most: 25 gives 23, and
// 60 gives 48. The menu is the longest title line plus 4, up to 76: "*T23" gives 8, and no topics
// at all give 4. The text is at least 18 and at most 76 wide, and a long title does not widen it.
INSTANTIATE_TEST_SUITE_P(
    Files, HelpSizes,
    ::testing::Values(
        SizeCase{"ALongLineMakesTheWidth76", Topic("A", 1, std::string(79, 'x')), 25, 1, 76, 6},
        SizeCase{"LinesAreCutAt80", Topic(std::string(100, 't'), 1), 25, 1, 18, 76},
        SizeCase{"TwentyFiveRowsTakeTwentyThreeTopics", ManyTopics(30), 25, 23, 18, 8},
        SizeCase{"FiftyRowsAtMost", ManyTopics(60), 60, 48, 18, 8},
        SizeCase{"AStarInsideATopicIsText", "*A\r\n*not a title\r\n#\r\n", 25, 1, 18, 6},
        SizeCase{"NoTopics", "just text\r\n#\r\n", 25, 0, 18, 4}));

TEST_F(HelpTest, TheFileIsFoundOnPathAndThatPathIsKept) {
  std::string inBin = Write("bin/EDITOR.HLP", Topic("Keys", 2));
  setenv("PATH", ("/nonexistent:" + (dir / "bin").string()).c_str(), 1);
  std::string outer = platform::CurrentDirectory();
  // The file lies in bin, not in this directory, so it can be found only through PATH, and only
  // after the first entry, which does not exist, has been passed over.
  ASSERT_EQ(platform::ChangeDirectory(dir.string()), 0);
  EXPECT_EQ(editor::FindHelpFile("EDITOR.HLP"), inBin);
  LoadMemo({"text"});
  // F1, the only topic chosen, a key to close it, Esc from the menu.
  RunEdit("", R"(\eOP\rx\e)");
  EXPECT_EQ(editor::HelpFileName, inBin);
  EXPECT_EQ(Lines(), std::vector<std::string>{"text"});  // the help took every key
  platform::ChangeDirectory(outer);
}

// Both halves use the same sign: without a message, the x would be typed and the text would become
// "xtext". PATH is pointed at the empty bin directory so that no help file from elsewhere is found
// in place of the missing one.
TEST_F(HelpTest, AMissingOrTopiclessFileGetsAMessageAndNoMenu) {
  LoadMemo({"text"});
  editor::HelpFileName = (dir / "none.hlp").string();
  setenv("PATH", (dir / "bin").string().c_str(), 1);
  RunEdit("", R"(\eOPx)");  // the message takes the x
  EXPECT_EQ(Lines(), std::vector<std::string>{"text"});
  editor::HelpFileName = Write("empty.hlp", "no topics here\r\n");
  LoadMemo({"text"});
  RunEdit("", R"(\eOPx)");
  EXPECT_EQ(Lines(), std::vector<std::string>{"text"});
}

TEST_F(HelpTest, NoHelpLeavesF1Out) {
  // A usable file with a topic is set, so the option is the only reason F1 brings up nothing.
  editor::HelpFileName = Write("EDITOR.HLP", Topic("Keys", 2));
  LoadMemo({"text"});
  RunEdit("NOHELP", R"(\eOPa)");
  EXPECT_EQ(Lines(), std::vector<std::string>{"atext"});  // the a was typed, not taken by help
}

TEST(EditorHelpFile, HasATopicForEveryKeyGroup) {
  // Goes from this source file's path up to the editor directory, so the test needs the source
  // tree in place when it runs.
  fs::path file = fs::path(__FILE__).parent_path().parent_path() / "EDITOR.HLP";
  editor::HelpIndex index;
  ASSERT_EQ(editor::ReadHelpIndex(file.string(), 25, index), 0);
  std::vector<std::string> titles;
  for (const auto& t : index.Topics) titles.push_back(t.Title);
  for (const char* want : {"Moving the cursor", "Typing and deleting", "Word wrap and reformat", "Blocks",
                           "Find and replace", "Files", "Printing", "The window", "Help"})
    EXPECT_NE(std::find(titles.begin(), titles.end(), want), titles.end()) << want;
  EXPECT_LE(index.LongestTopic + 1, 23);  // every topic fits a 25-row screen
}

}  // namespace

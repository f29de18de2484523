// Find, replace and go to line typed as keys in a memo edit: each case looks
// at the text and the cursor that the edit leaves.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_search.h"
#include "editor/edit_state.h"

using namespace edit_test;

namespace {

// Types Ctrl-Q f, then the text and the option letters, each closed by Enter. Empty options still
// need their Enter, or the keys that follow would go into the prompt.
std::string Find(const std::string& text, const std::string& options) {
  return R"(\x11f)" + text + R"(\r)" + options + R"(\r)";
}
// Like Find, but with Ctrl-Q a and the new text between the two other answers. Without N among the
// options a match is asked about first, so such a case adds its answers (y, n, q or Esc) after
// this string.
std::string Replace(const std::string& text, const std::string& with, const std::string& options) {
  return R"(\x11a)" + text + R"(\r)" + with + R"(\r)" + options + R"(\r)";
}
// Ctrl-L, which repeats the last search.
const std::string kRepeat = R"(\x0c)";
const std::string kDismiss = R"(\r)";  // the key that closes a message

using SearchCase = EditCase;

class SearchTest : public ::testing::TestWithParam<SearchCase> {
 protected:
  void SetUp() override { StartEditor(); }
  void TearDown() override { engine::FreeMemoLines(true); }
};

TEST_P(SearchTest, LeavesTextAndCursor) { ExpectEditLeaves(GetParam()); }

// With " xx" behind it the line is 253 long; trading xx for ten digits would make it 261, past the
// limit of 254.
const std::string k250(250, 'a');

INSTANTIATE_TEST_SUITE_P(
    Keys, SearchTest,
    ::testing::Values(
        SearchCase{"FindStartsAfterTheCursorColumn", "", {"cat cat cat"}, Rights(4) + Find("cat", ""), {"cat cat cat"}, 1, 9},
        SearchCase{"FindFromColumnOneTakesTheWholeLine", "", {"dog", "cat x"}, Downs(1) + Find("cat", ""), {"dog", "cat x"}, 2, 1},
        SearchCase{"RepeatAfterAMatchInColumnOneFindsItAgain", "", {"dog", "cat x", "cat"},
                   Find("cat", "") + kRepeat, {"dog", "cat x", "cat"}, 2, 1},
        SearchCase{"RepeatFromLaterInTheLineGoesOn", "", {"cat cat cat"}, Rights(1) + Find("cat", "") + kRepeat, {"cat cat cat"}, 1, 9},
        SearchCase{"FindGoesToLaterLines", "", {"abc", "xyz", "a cat"}, Find("cat", ""), {"abc", "xyz", "a cat"}, 3, 3},
        SearchCase{"BackwardFromTheEndWithG", "", {"a x", "b x", "c x"}, Find("x", "bg"), {"a x", "b x", "c x"}, 3, 3},
        SearchCase{"BackwardVisitsEarlierLines", "", {"x a", "b", "c"}, Downs(2) + Find("x", "B"), {"x a", "b", "c"}, 1, 1},
        SearchCase{"WholeWordSkipsConcatAndCats", "", {"concat cats the cat sat"}, Find("cat", "W"),
                   {"concat cats the cat sat"}, 1, 17},
        SearchCase{"WholeWordAtTheLineEnd", "", {"concat cat"}, Find("cat", "W"), {"concat cat"}, 1, 8},
        SearchCase{"UnderscoreIsAWordCharacter", "", {"cat_ cat"}, Find("cat", "W"), {"cat_ cat"}, 1, 6},
        SearchCase{"AccentedLetterIsAWordCharacter", "", {"\x82" "cat cat"}, Find("cat", "W"), {"\x82" "cat cat"}, 1, 6},
        SearchCase{"IgnoreCase", "", {"say HeLLo"}, Find("hello", "U"), {"say HeLLo"}, 1, 5},
        SearchCase{"CaseCountsWithoutU", "", {"Hello", "hello"}, Find("hello", ""), {"Hello", "hello"}, 2, 1},
        SearchCase{"NotFoundLeavesTheCursor", "", {"abc", "def"}, Downs(1) + Rights(1) + Find("zz", "") + kDismiss,
                   {"abc", "def"}, 2, 2},
        SearchCase{"RepeatBeforeAnySearchFindsNothing", "", {"abc"}, Rights(1) + kRepeat + kDismiss, {"abc"}, 1, 2},
        SearchCase{"ReplaceGN5ReplacesTheFirstFiveFromTheTop", "", {"a", "a", "a", "a", "a", "a", "a"},
                   Downs(3) + Replace("a", "b", "GN5"), {"b", "b", "b", "b", "b", "a", "a"}, 5, 1},
        SearchCase{"ReplaceGNAllOnALine", "", {"a-a-a", "a"}, Replace("a", "bc", "GN"), {"bc-bc-bc", "bc"}, 2, 1},
        SearchCase{"ReplacingAByAADoesNotLoop", "", {"aaa"}, Replace("a", "aa", "GN"), {"aaaaaa"}, 1, 5},
        SearchCase{"ReplaceAsksYesNoYes", "", {"x x x"}, Replace("x", "y", "G") + "yny", {"y x y"}, 1, 5},
        SearchCase{"ReplaceQuitKeepsWhatWasReplaced", "", {"x x x"}, Replace("x", "y", "G") + "yq", {"y x x"}, 1, 3},
        SearchCase{"ReplaceEscQuits", "", {"x x x"}, Replace("x", "y", "G") + R"(\e)", {"x x x"}, 1, 1},
        SearchCase{"ReplaceCountMessage", "", {"x x"}, Replace("x", "y", "GNC") + kDismiss, {"y y"}, 1, 3},
        SearchCase{"ReplacePast254IsRefusedAndNothingIsCut", "", {k250 + " xx"}, Replace("xx", "0123456789", "GN") + kDismiss,
                   {k250 + " xx"}, 1, 252},
        SearchCase{"ReplaceUnderNoEditDoesNothing", "NOEDIT", {"x"}, Replace("x", "y", "GN"), {"x"}, 1, 1},
        SearchCase{"GoToLine", "", {"1", "2", "3", "4"}, R"(\x0fn3\r)", {"1", "2", "3", "4"}, 3, 1},
        SearchCase{"GoToLineKeepsTheColumn", "", {"12", "22", "3"}, Rights(1) + R"(\x0fn2\r)", {"12", "22", "3"}, 2, 2},
        SearchCase{"GoToLineAboveTheCountGoesToTheLast", "", {"1", "2", "3"}, R"(\x0fn99999\r)", {"1", "2", "3"}, 3, 1},
        SearchCase{"GoToLineZeroOrLettersDoesNothing", "", {"1", "2", "3"}, Downs(1) + R"(\x0fn0\r\x0fnab\r)",
                   {"1", "2", "3"}, 2, 1},
        SearchCase{"GoToLineAnswerIsCutToSeven", "", {"1", "2", "3"}, Downs(2) + R"(\x0fn000000123\r)", {"1", "2", "3"}, 1, 1}));

// The backquote lies between the capitals and the small letters and 127 is the last of the 128
// codes, so a wrong range bound would show there. 0x82 lies above them and counts as part of a
// word, which is why the accented case above passes over its first cat.
TEST(SearchWords, DelimitersAreThePunctuationOfTheFirst128CodesButTheUnderscore) {
  EXPECT_TRUE(editor::IsWordDelimiter(' '));
  EXPECT_TRUE(editor::IsWordDelimiter('-'));
  EXPECT_TRUE(editor::IsWordDelimiter('`'));
  EXPECT_TRUE(editor::IsWordDelimiter(127));
  EXPECT_FALSE(editor::IsWordDelimiter('_'));
  EXPECT_FALSE(editor::IsWordDelimiter('a'));
  EXPECT_FALSE(editor::IsWordDelimiter('7'));
  EXPECT_FALSE(editor::IsWordDelimiter(0x82));
}

}  // namespace

// Key-script editing: each case starts a memo edit on a text, types the keys
// and looks at the text and the cursor the edit leaves.
#include <gtest/gtest.h>

#include "edit_harness.h"
#include "key_helpers.h"
#include "editor/edit_state.h"

using namespace edit_test;

namespace {


// Runs scripted keystrokes through a memo edit and checks what the edit leaves behind. A case is
// plain data: options, starting lines and a key script; the parameterized suites feed it to a
// short test body, so a new behaviour usually needs just a new row. The first suite compares text
// and cursor, the second shows that a PLAIN edit cannot alter its text, and the third looks at the
// result code. Two single tests at the end need a function-key procedure or a changed setting. The
// editor's state is global, so StartEditor has to run before a test loads its lines.
class EditingTest : public ::testing::TestWithParam<EditCase> {
 protected:
  void SetUp() override { StartEditor(); }
};

TEST_P(EditingTest, LeavesTextAndCursor) { ExpectEditLeaves(GetParam()); }

// Five presses of cursor right, which take the cursor from column 1 to column 6, just behind
// "hello" in "hello world". It is a std::string because two plain literals cannot be joined with
// +. The raw literals keep the backslashes, so it is the key script's reader that turns \e or \x0e
// into a key.
const std::string kRight5 = R"(\e[C\e[C\e[C\e[C\e[C)";
// A row reads name, options, starting lines, keys, expected lines, cursor line, cursor column. In
// DelPastTheEndWithWrapPadsAndJoins, End gives column 4 and five rights give 9; six blanks fill
// columns 4 to 9 and "def" begins at 10. In DelJoinThatWouldPass254DoesNothing the joined line
// would need at least 200 + 60 = 260 characters, so both lines stay. "\x01" "abc" is written as
// two literals because a, b and c are hex digits and would be read into the escape. The names
// become test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingTest,
    ::testing::Values(
        EditCase{"InsertTypesBeforeTheCursor", "", {"abc"}, "X", {"Xabc"}, 1, 2},
        EditCase{"EndThenTypeAppends", "", {"abc"}, R"(\e[Fd)", {"abcd"}, 1, 5},
        EditCase{"OverwriteReplacesUnderTheCursor", "", {"abc"}, R"(\e[2~XY)", {"XYc"}, 1, 3},
        EditCase{"TypingRightOfTheEndPadsWithBlanks", "", {"ab"}, R"(\e[F\e[C\e[Cx)", {"ab  x"}, 1, 6},
        EditCase{"BlankTypedAtTheEndIsNotStoredButTheCursorMoves", "", {"ab"}, R"(\e[F )", {"ab"}, 1, 4},
        EditCase{"CharacterAfterATypedBlankLandsOneFurther", "", {"ab"}, R"(\e[F c)", {"ab c"}, 1, 5},
        EditCase{"EnterSplitsAtTheCursor", "", {"hello world"}, kRight5 + R"(\r)", {"hello", " world"}, 2, 1},
        EditCase{"EnterIndentsUnderTheLineAbove", "", {"  indented"}, R"(\e[F\rx)", {"  indented", "  x"}, 2, 4},
        EditCase{"EnterInOverwriteOnlyMovesDown", "", {"ab", "cd"}, R"(\e[2~\e[C\r)", {"ab", "cd"}, 2, 1},
        EditCase{"CtrlNBreaksAndStaysAtTheFirstPart", "", {"hello world"}, kRight5 + R"(\x0e)", {"hello", " world"}, 1, 6},
        EditCase{"BackspaceAtColumnOneJoinsWithOneBlank", "", {"abc", "def"}, R"(\e[B\x7f)", {"abc def"}, 1, 4},
        EditCase{"BackspaceDeletesLeft", "", {"abc"}, R"(\e[F\x08)", {"ab"}, 1, 3},
        EditCase{"BackspaceAtTheStartDoesNothing", "", {"abc"}, R"(\x08)", {"abc"}, 1, 1},
        EditCase{"BackspaceUnderAFullLineKeepsItsLastCharacter", "", {std::string(254, 'a'), "b"}, R"(\e[B\x08)",
                 {std::string(254, 'a'), "b"}, 2, 1},
        EditCase{"DelAtTheEndWithoutWrapDoesNothing", "", {"abc", "def"}, R"(\e[F\e[3~)", {"abc", "def"}, 1, 4},
        EditCase{"DelPastTheEndWithWrapPadsAndJoins", "WRAP", {"abc", "def"}, R"(\e[F)" + kRight5 + R"(\e[3~)",
                 {"abc" + std::string(6, ' ') + "def"}, 1, 9},
        EditCase{"DelJoinThatWouldPass254DoesNothing", "WRAP", {std::string(200, 'a'), std::string(60, 'b')},
                 R"(\e[F\e[3~)", {std::string(200, 'a'), std::string(60, 'b')}, 1, 201},
        EditCase{"DelDeletesUnderTheCursor", "", {"abc"}, R"(\e[C\e[3~)", {"ac"}, 1, 2},
        EditCase{"CtrlYDeletesTheLine", "", {"one", "two", "three"}, R"(\e[B\x19)", {"one", "three"}, 2, 1},
        EditCase{"CtrlYOnTheLastLineEmptiesIt", "", {"one", "two"}, R"(\e[B\e[C\x19)", {"one", ""}, 2, 1},
        EditCase{"CtrlTDeletesTheWord", "", {"abc,def"}, R"(\x14)", {",def"}, 1, 1},
        EditCase{"CtrlTOnACommaTakesItAndTheWordAfter", "", {"abc,def"}, R"(\e[C\e[C\e[C\x14)", {"abc"}, 1, 4},
        EditCase{"CtrlTOnBlanksDeletesTheBlanks", "", {"ab   cd"}, R"(\e[C\e[C\x14)", {"abcd"}, 1, 3},
        EditCase{"CtrlTRightOfTheEndJoins", "", {"ab", "cd"}, R"(\e[F\x14)", {"ab cd"}, 1, 3},
        EditCase{"WrapMovesTheLastWordDown", "WRAP=20", {""}, "the quick brown fox jumps",
                 {"the quick brown ", "fox jumps"}, 2, 10},
        EditCase{"WrapIndentsUnderTheLineAbove", "WRAP=20", {"  aaaa bbbb cccc"}, R"(\e[Fddd)",
                 {"  aaaa bbbb ", "  ccccddd"}, 2, 10},
        EditCase{"WrapBreaksALongWordAtTheCursor", "WRAP=10", {""}, "abcdefghijk", {"abcdefghi", "jk"}, 2, 3},
        EditCase{"TabGoesToTheNextWordOfTheLineAbove", "", {"abc def ghi", ""}, R"(\e[B\tx)",
                 {"abc def ghi", "    x"}, 2, 6},
        EditCase{"TabOnTheFirstLineDoesNothing", "", {"abc"}, R"(\t)", {"abc"}, 1, 1},
        EditCase{"LiteralTypesAControlCharacter", "", {"abc"}, R"(\x10\x01)", {"\x01" "abc"}, 1, 2},
        EditCase{"LiteralEnterChangesNothing", "", {"abc"}, R"(\x10\r)", {"abc"}, 1, 1},
        EditCase{"ExtendedKeyAfterAPrefixIsTakenWhole", "", {"abc"}, R"(\x0b\e[Cx)", {"xabc"}, 1, 2},
        EditCase{"ExtendedKeyAfterCtrlQIsTakenWhole", "", {"abc"}, R"(\x11\e[6~x)", {"xabc"}, 1, 2},
        EditCase{"EmptyPrefixRowSwallowsTheNextKey", "", {"abc"}, R"(\nxy)", {"yabc"}, 1, 2},
        EditCase{"WordRightStopsAtTheNextWord", "", {"abc def"}, R"(\x06)", {"abc def"}, 1, 5},
        EditCase{"WordRightAtTheEndGoesDown", "", {"ab", "cd"}, R"(\e[F\x06)", {"ab", "cd"}, 2, 1},
        EditCase{"WordLeftFromPastTheEndIsOnTheLastCharacter", "", {"abc def"}, R"(\e[F\x01)", {"abc def"}, 1, 7},
        EditCase{"WordLeftAtColumnOneGoesToTheLineAbove", "", {"abc", "def"}, R"(\e[B\x01)", {"abc", "def"}, 1, 3},
        EditCase{"CursorLeftStopsAtColumnOne", "", {"abc", "def"}, R"(\e[B\e[D\e[D)", {"abc", "def"}, 2, 1},
        EditCase{"CursorMayStandRightOfTheEnd", "", {"a"}, kRight5, {"a"}, 1, 6},
        EditCase{"EndStopsAt254OnAFullLine", "", {std::string(254, 'z')}, R"(\e[F)", {std::string(254, 'z')}, 1, 254},
        EditCase{"TypingOnAFullLineChangesNothing", "", {std::string(255, 'z')}, "q", {std::string(255, 'z')}, 1, 1},
        EditCase{"TypingAtColumn255ChangesNothing", "", {"ab"}, R"(\e[F)" + Repeated(R"(\e[C)", 252) + "x", {"ab"}, 1, 255},
        EditCase{"CursorStopsAtColumn255", "", {"ab"}, Repeated(R"(\e[C)", 260), {"ab"}, 1, 255},
        EditCase{"WordRightWithWrapStopsAtTheNextWord", "WRAP=10", {"abc def"}, R"(\x06)", {"abc def"}, 1, 5},
        EditCase{"WordRightWithWrapRunsOnToTheWrapColumn", "WRAP=10", {"abc def"}, R"(\x06\x06)", {"abc def"}, 1, 10},
        EditCase{"CtrlQCGoesToTheLastLine", "", {"a", "b", "c"}, R"(\x11c)", {"a", "b", "c"}, 3, 1}),
    [](const ::testing::TestParamInfo<EditCase>& p) { return std::string(p.param.name); });

// Whatever is typed in a read-only edit, the text stays and the result is
// "unchanged"; moving the cursor still works.
struct ReadOnlyCase {
  const char* name;
  std::string keys;
};
// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. With it a failure shows the case's name instead of a dump of the bytes.
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }


class ReadOnlyTest : public ::testing::TestWithParam<ReadOnlyCase> {
 protected:
  void SetUp() override { StartEditor(); }
};

// The text, the result code and the Modified flag are checked separately, because a key could be
// refused in the text and still mark the document as changed.
TEST_P(ReadOnlyTest, PlainLeavesTheNoteUnchanged) {
  // The lines differ on purpose: words above an indented line give Tab a stop to go to, and the
  // last line is empty. The Tab case moves down first, since Tab does nothing on the first line.
  const std::vector<std::string> text = {"first line", "  second", ""};
  LoadMemo(text);
  // The third argument holds the keys that leave the edit, kept apart so that the rows list just
  // the keys under test.
  RunEdit("PLAIN", GetParam().keys, R"(\e\p)");
  EXPECT_EQ(Lines(), text);
  EXPECT_EQ(engine::EditResult, 1);
  EXPECT_FALSE(editor::Modified);
}

// Keys that ask a question in a normal edit are followed by their answer: the y after \e[21;2~
// would confirm deleting everything. Whether it is taken as an answer or as typing, the text must
// stay. SaveAndExitAfterTyping leaves by ^K D itself and still has to give 1, not the 0 of a saved
// text.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadOnlyTest,
    ::testing::Values(ReadOnlyCase{"Typing", "xyz 123"}, ReadOnlyCase{"EnterAndCtrlN", R"(\e[C\r\x0e)"},
                      ReadOnlyCase{"BackspaceAndDel", R"(\e[B\x7f\x08\e[3~\x07)"},
                      ReadOnlyCase{"LineAndWordDeletes", R"(\x19\x14)"},
                      ReadOnlyCase{"TabAndLiteral", R"(\e[B\t\x10a)"},
                      ReadOnlyCase{"ReformatAndDeleteAll", R"(\x02\e[21;2~y)"},
                      ReadOnlyCase{"InsertToggleThenType", R"(\e[2~zz)"},
                      ReadOnlyCase{"SaveAndExitAfterTyping", R"(abc\x0bd)"},
                      ReadOnlyCase{"WrapOnThenType", R"(\x0fwlong words typed here\x02)"}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& p) { return std::string(p.param.name); });

// The results of leaving an edit.
struct ResultCase {
  const char* name;
  std::vector<std::string> text;
  std::string keys;
  // 0 means the text is to be saved, 1 that it is unchanged or was abandoned, 2 that it was
  // deleted.
  int result;
};
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }


class ResultTest : public ::testing::TestWithParam<ResultCase> {
 protected:
  void SetUp() override { StartEditor(); }
};

TEST_P(ResultTest, LeavesTheResult) {
  LoadMemo(GetParam().text);
  // No closing keys are added here: how the edit is left is what decides the result, so every row
  // must end with keys that leave it.
  RunEdit("", GetParam().keys, "");
  EXPECT_EQ(engine::EditResult, GetParam().result);
}

// EscModifiedNoGoesOn shows the order of the questions: x modifies the text, Esc asks, n goes back
// to the edit, and ^K D then saves, giving 0. With y at the question the same text gives 1. The
// last row empties the text with Del and gives 0, whereas the delete-all key followed by y gives
// 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, ResultTest,
    ::testing::Values(ResultCase{"SaveAndExitUnchangedIsUnchanged", {"abc"}, R"(\x0bd)", 1},
                      ResultCase{"SaveAndExitModifiedSaves", {"abc"}, R"(x\x17)", 0},
                      ResultCase{"AltXIsSaveAndExit", {"abc"}, R"(x\ex)", 0},
                      ResultCase{"CtrlKXIsSaveAndExit", {"abc"}, R"(x\x0bx)", 0},
                      ResultCase{"CtrlEndInMemoModeSavesLikeCtrlKD", {"abc"}, R"(x\e[1;5F)", 0},
                      ResultCase{"EscUnchangedAsksNothing", {"abc"}, R"(\e\p)", 1},
                      ResultCase{"EscModifiedYesAbandons", {"abc"}, R"(x\e\py)", 1},
                      ResultCase{"EscModifiedNoGoesOn", {"abc"}, R"(x\e\pn\x0bd)", 0},
                      ResultCase{"DeleteAllThenSaveIsDeleted", {"abc", "def"}, R"(\e[21;2~y\x0bd)", 2},
                      ResultCase{"DeleteAllAnsweredNoKeepsTheText", {"abc"}, R"(\e[21;2~n\x0bd)", 1},
                      ResultCase{"DeletingTheLastCharacterThenSavingSaves", {"a"}, R"(\e[3~\x0bd)", 0}),
    [](const ::testing::TestParamInfo<ResultCase>& p) { return std::string(p.param.name); });

// Starts at -1, which is none of the result codes, so the check fails if the procedure is never
// called. It is a global because RecordResult takes no arguments and has nowhere else to leave
// what it saw.
int resultSeenByF5 = -1;
void RecordResult() { resultSeenByF5 = engine::EditResult; }

// The result is sampled from inside the edit because leaving it can set another value: the same
// deletion followed by ^K D ends with 0 in the suite above.
TEST(EditResultTest, DeletingTheOnlyCharacterMarksTheTextDeletedWhileEditing) {
  StartEditor();
  // The table is indexed by scan code less that of the first function key; 63 is the scan code of
  // F5, whose key sequence is \e[15~.
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = RecordResult;
  LoadMemo({"a"});
  // F5 is pressed before and after the Del. The second press overwrites what the first recorded,
  // so the value checked below belongs to the emptied text.
  RunEdit("", R"(\e[15~\e[3~\e[15~)");
  EXPECT_EQ(Lines(), std::vector<std::string>{""});
  EXPECT_EQ(resultSeenByF5, 2);
  // The table is global and would otherwise keep the procedure after this test.
  editor::FunctionKeyProcs[63 - editor::kFirstFunctionScan] = nullptr;
}

TEST(EditResultTest, EscWithoutTheQuestionSettingLeavesAtOnce) {
  StartEditor();
  editor::EscAsksToAbandon = false;
  LoadMemo({"abc"});
  // The q shows that the edit is already over: x leaves the cursor at column 2, so a q still taken
  // as typing would give "xqabc".
  RunEdit("", R"(x\e\pq)", "");
  EXPECT_EQ(engine::EditResult, 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"xabc"});  // the memo module discards it on 1
}

}  // namespace

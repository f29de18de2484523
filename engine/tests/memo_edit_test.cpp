// EditMemo through the editor slot, with a fake editor in the slot.
#include "memo_test_util.h"

#include "engine/memo_edit.h"
#include "platform/files.h"
#include "platform/memory.h"

using namespace memo_test;

namespace {

// What the fake editor saw and does.
std::uint16_t fakeResult = 1;
std::vector<std::string> fakeNewText;
// When false, the fake editor leaves the lines as EditMemo loaded them and only sets the result.
bool fakeReplaces = false;
bool sawShowOnly = false;
bool sawMemoMode = false;
std::vector<std::string> sawLines;
std::string sawOptions;

// Stands in for the editor: it notes the state EditMemo set up, then optionally swaps the text,
// then reports how the edit ended. The notes are taken first because the swap destroys the loaded
// lines.
void FakeEditor(const std::string& options) {
  sawOptions = options;
  sawShowOnly = engine::ShowOnly;
  sawMemoMode = engine::MemoMode;
  sawLines = TableLines();
  if (fakeReplaces) {
    // With false the table stays usable, so new lines can be stored at once; true would give the
    // table itself back.
    engine::FreeMemoLines(false);
    // Slots in the line table count from 1, the vector from 0.
    for (std::size_t i = 0; i < fakeNewText.size(); ++i)
      engine::StoreMemoLine(fakeNewText[i], static_cast<std::uint16_t>(i + 1));
    // StoreMemoLine is given only a slot, so the number of lines is set here for the save to go
    // by.
    engine::LineCount = static_cast<std::uint16_t>(fakeNewText.size());
  }
  // The tests below use 0 for save, 1 for abandon and 2 for delete.
  engine::EditResult = fakeResult;
}

class EditMemoTest : public MemoFixture {
 protected:
  void SetUp() override {
    MemoFixture::SetUp();
    // The slot and the flag are globals. They are set for each test and cleared in TearDown, so
    // the fake doesn't stay in place for other suites.
    base::EditMemoProc = FakeEditor;
    base::EditUnitPresent = true;
    fakeResult = 1;
    fakeReplaces = false;
    sawShowOnly = sawMemoMode = false;
    HandMade(1, "NOTES", MemoImage("first\r\nsecond\r\n\x1A"));
  }
  void TearDown() override {
    base::EditMemoProc = nullptr;
    base::EditUnitPresent = false;
    MemoFixture::TearDown();
  }
};

TEST_F(EditMemoTest, EditorSeesTheMemoInMemoMode) {
  std::int32_t block = 1;
  engine::EditMemo(block, "PLAIN");
  // The last line is empty because the text ends with CR LF before its end mark: what follows a
  // line end is a line, even with nothing in it.
  EXPECT_EQ(sawLines, (std::vector<std::string>{"first", "second", ""}));
  EXPECT_TRUE(sawMemoMode);
  EXPECT_FALSE(sawShowOnly);
  EXPECT_EQ(sawOptions, "PLAIN");
  EXPECT_EQ(block, 1);
  // EditMemo gives the line table back and resets both modes itself, so a test that reads a memo
  // afterwards must allocate the table again.
  EXPECT_FALSE(engine::LinesAllocated);
  EXPECT_FALSE(engine::MemoMode);
  EXPECT_FALSE(engine::ShowOnly);
}

TEST_F(EditMemoTest, ShowInAnyCaseSetsShowOnly) {
  std::int32_t block = 1;
  engine::EditMemo(block, "window show");
  EXPECT_TRUE(sawShowOnly);
  EXPECT_FALSE(engine::ShowOnly);
}

TEST_F(EditMemoTest, EditResultDecidesTheAddress) {
  std::string before = ReadBytes(MemoPath());
  struct Case { std::uint16_t result; std::vector<std::string> text; std::int32_t block; };
  // Abandoning keeps address 1 although the text changed. Deleting gives 0, and so does a save of
  // one empty line. In all three cases the file isn't touched.
  const Case cases[] = {
      {1, {"changed but abandoned"}, 1},
      {2, {"deleted"}, 0},
      {0, {""}, 0},  // cleared to one empty line: no memo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    fakeResult = c.result;
    fakeReplaces = true;
    fakeNewText = c.text;
    std::int32_t block = 1;
    engine::EditMemo(block, "");
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(ReadBytes(MemoPath()), before);  // the old memo stays; nothing written
  }
}

TEST_F(EditMemoTest, SavedTextBecomesANewCopyAndTheOldOneStays) {
  fakeResult = 0;
  fakeReplaces = true;
  fakeNewText = {"rewritten"};
  std::int32_t block = 1;
  engine::EditMemo(block, "");
  // Block 0 is the header and the old memo fills block 1, so the new copy starts at block 2.
  EXPECT_EQ(block, 2);
  ASSERT_TRUE(engine::AllocMemoLines());
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(TableLines(), (std::vector<std::string>{"first", "second", ""}));
  ASSERT_TRUE(engine::ReadMemo(2));
  EXPECT_EQ(TableLines(), (std::vector<std::string>{"rewritten", ""}));
}

TEST_F(EditMemoTest, NoEditorIs220AndTheAddressStays) {
  base::EditMemoProc = nullptr;
  base::EditUnitPresent = false;
  std::int32_t block = 1;
  engine::EditMemo(block, "");
  EXPECT_EQ(base::ErrorCode, 220);
  EXPECT_EQ(base::ErrorMsg, "Editor unit EDIT not linked in. [EditMemo]");
  EXPECT_EQ(block, 1);
  EXPECT_FALSE(engine::LinesAllocated);
}

TEST_F(EditMemoTest, ErrorsLeaveTheAddressAsItWas) {
  std::int32_t block = 99;  // past the file's end
  engine::EditMemo(block, "");
  EXPECT_EQ(base::ErrorCode, 1003);
  EXPECT_EQ(block, 99);

  // Too little memory for the edit: the error must come before the address is changed. The limit
  // is raised again before the checks so that it can't affect later tests.
  platform::SetMaxAvail(1000);
  block = 1;
  base::ErrorCode = 0;
  engine::EditMemo(block, "");
  platform::SetMaxAvail(1u << 30);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, dir + "/NOTES.DBT [EditMemo]");
  EXPECT_EQ(block, 1);
}

// The memo file's writes fail from the k-th on, for every k up to the last
// write of the save: the address stays, and so does the old note.
TEST_F(EditMemoTest, FailedSaveKeepsTheAddress) {
  fakeResult = 0;
  fakeReplaces = true;
  fakeNewText = {"not saved"};
  // The loop has no upper bound of its own. If a save makes 3 writes, rounds 1 to 3 fail, and in
  // round 4 only 3 writes are counted, which is fewer than k, so the save went through and the
  // loop ends.
  for (int k = 1;; ++k) {
    SCOPED_TRACE("writes fail from write " + std::to_string(k));
    base::ErrorCode = 0;
    std::int32_t block = 1;
    platform::SimulateFileFault("NOTES.DBT", platform::FileAccess::Write, k, 101);
    engine::EditMemo(block, "");
    // The count is taken before the fault is cleared.
    const int writes = platform::FileFaultCalls();
    platform::ClearFileFault();
    if (writes < k) {  // no write failed: saved
      // Success in the first round would mean that no write to the file was counted at all, and
      // the test would have proved nothing.
      EXPECT_GT(k, 1);
      EXPECT_EQ(base::ErrorCode, 0);
      break;
    }
    EXPECT_EQ(base::ErrorCode, 101);
    EXPECT_EQ(block, 1);
    ASSERT_TRUE(engine::AllocMemoLines());
    ASSERT_TRUE(engine::ReadMemo(1));
    EXPECT_EQ(TableLines(), (std::vector<std::string>{"first", "second", ""}));
  }
}

TEST_F(EditMemoTest, AreaWithoutMemoFileIs1019) {
  // The area SetUp made is closed first, because its place in Areas is taken by one that has a
  // path but no memo file.
  CloseHandMade(1);
  auto* area = new engine::WorkArea;
  area->Path = dir + "/PLAIN.DBF";
  engine::Areas[1] = area;
  base::CurrentArea = 1;
  std::int32_t block = 5;
  engine::EditMemo(block, "");
  EXPECT_EQ(base::ErrorCode, 1019);
  EXPECT_EQ(base::ErrorMsg, dir + "/PLAIN.DBF No Memo Field [EditMemo]");
  EXPECT_EQ(block, 5);
}

}  // namespace

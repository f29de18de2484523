// Copying memos into another table's memo file, and writing a string as a memo.
#include "memo_test_util.h"

#include "engine/memo_copy.h"

using namespace memo_test;

namespace {

class MemoCopyTest : public MemoFixture {
 protected:
  // Source area 1 (SOURCE.DBT) with the memos given; target area 2 (a new
  // TARGET.DBT) current.
  engine::WorkArea& Source(const std::string& memos) {
    engine::WorkArea& source = HandMade(1, "SOURCE", MemoImage(memos));
    std::string fresh(513, '\0');
    fresh[0] = 1;
    fresh[512] = '\x1A';
    HandMade(2, "TARGET", fresh);
    return source;
  }
  std::vector<std::string> TargetMemo(std::int32_t block) {
    base::CurrentArea = 2;
    EXPECT_TRUE(engine::ReadMemo(block)) << base::ErrorMsg;
    return TableLines();
  }
};

TEST_F(MemoCopyTest, CopyGoesToTheTargetsEndWithItsLines) {
  std::string second = std::string(700, 'b') + "\r\nend\r\n\x1A";
  engine::WorkArea& source = Source("one\r\n\x1A" + std::string(505, '\0') + second);
  std::int32_t block = 2;
  EXPECT_EQ(engine::CopyMemo(source, block), 1);
  block = 1;
  EXPECT_EQ(engine::CopyMemo(source, block), 3);  // the first copy took two blocks
  EXPECT_EQ(TargetMemo(1), (std::vector<std::string>{std::string(255, 'b'), "end", ""}));
  EXPECT_EQ(TargetMemo(3), (std::vector<std::string>{"one", ""}));
}

TEST_F(MemoCopyTest, AddressZeroCopiesNothing) {
  engine::WorkArea& source = Source("one\r\n\x1A");
  std::string before = ReadBytes(MemoPath("TARGET"));
  std::int32_t block = 0;
  EXPECT_EQ(engine::CopyMemo(source, block), 0);
  EXPECT_EQ(ReadBytes(MemoPath("TARGET")), before);
}

TEST_F(MemoCopyTest, BlockPastTheSourceEndCopiesNothingAndGivesZero) {
  engine::WorkArea& source = Source("one\r\n\x1A");
  source.RecNo = 4;
  std::string before = ReadBytes(MemoPath("TARGET"));
  std::int32_t block = 9;
  EXPECT_EQ(engine::CopyMemo(source, block), 0);
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(ReadBytes(MemoPath("TARGET")), before);
  // The next memo copied is not attached to the record that got 0.
  block = 1;
  std::int32_t copy = engine::CopyMemo(source, block);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(TargetMemo(copy), (std::vector<std::string>{"one", ""}));
}

TEST_F(MemoCopyTest, MemoRunningToTheSourceEndIsEndedInTheCopy) {
  engine::WorkArea& source = Source("no end mark");
  std::int32_t block = 1;
  std::int32_t first = engine::CopyMemo(source, block);
  std::int32_t second = engine::CopyMemo(source, block);
  EXPECT_EQ(TargetMemo(first), std::vector<std::string>{"no end mark"});
  EXPECT_EQ(TargetMemo(second), std::vector<std::string>{"no end mark"});
}

// A copy is the note up to its first end mark and then two end marks,
// whatever the source block holds after the note or however it ended.
TEST_F(MemoCopyTest, CopyEndsWithTwoEndMarksAndLeavesTheRestOfTheBlock) {
  struct Case {
    const char* what;
    std::string source;  // after the header block
    std::string copied;  // what the target holds from the copy's block on
  };
  const std::vector<Case> cases = {
      {"one end mark, the rest of the block left over", "one\r\n\x1A" "left over", "one\r\n\x1A\x1A"},
      {"two end marks", "two\r\n\x1A\x1A" "more", "two\r\n\x1A\x1A"},
      {"no end mark", "none", "none\x1A\x1A"},
      {"end mark on the block's last byte", std::string(511, 'b') + "\x1A" "next block", std::string(511, 'b') + "\x1A\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::WorkArea& source = Source(c.source);
    std::int32_t block = 1;
    std::int32_t copy = engine::CopyMemo(source, block);
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(ReadBytes(MemoPath("TARGET")).substr(512), c.copied);
    CloseHandMade(2);
    CloseHandMade(1);
  }
}

TEST_F(MemoCopyTest, WriteMemoStringWritesTheStringAsGiven) {
  HandMade(1, "NOTES", MemoImage(""));
  EXPECT_EQ(engine::WriteMemoString("   "), 0);
  EXPECT_EQ(ReadBytes(MemoPath()).size(), 512u);
  EXPECT_EQ(engine::WriteMemoString("AB  "), 1);
  EXPECT_EQ(ReadBytes(MemoPath()).substr(512), "AB  \x1A\x1A");
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(TableLines(), std::vector<std::string>{"AB  "});
}

}  // namespace

// Whether a note reads whole: an end mark must come before the file's end,
// however many blocks the note spans; a note the end cuts off, or a block at
// or past the end, does not.
TEST_F(MemoCopyTest, NoteReadsWholeOnlyUpToAnEndMarkInsideTheFile) {
  struct Case {
    const char* what;
    std::string memos;  // after the header block
    std::int32_t block;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"no note", "one\r\n\x1A", 0, true},
      {"one block", "one\r\n\x1A", 1, true},
      {"end mark in the second block", std::string(700, 'a') + "\x1A", 1, true},
      {"end mark as the file's last byte", std::string(511, 'a') + "\x1A", 1, true},
      {"cut off by the end", std::string(700, 'a'), 1, false},
      {"block at the end", std::string(511, 'a') + "\x1A", 2, false},
      {"block past the end", "one\r\n\x1A", 9, false},
      {"negative block", "one\r\n\x1A", -1, false},
  };
  for (const Case& c : cases) {
    engine::WorkArea& source = Source(c.memos);
    EXPECT_EQ(engine::MemoReadsWhole(source, c.block), c.whole) << c.what;
    CloseHandMade(1);
    CloseHandMade(2);
  }
}

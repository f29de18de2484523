// The memo file: creation, reading a memo into the line table, writing it
// back, the header, bad addresses and failing files.
#include "memo_test_util.h"

#include "platform/files.h"
#include "platform/memory.h"

using namespace memo_test;
using engine::BlocksRead;
using engine::LineCount;

namespace {

// Tests on memo files laid out byte by byte. They go through the line table: SetTableLines fills
// it and WriteMemo appends it to the file, or ReadMemo fills it from a block and TableLines shows
// it.
class MemoFileTest : public MemoFixture {};

// A memo file without memos: a header block of 512 bytes whose first byte, the next free block, is
// 1, then a single end mark at the start of block 1.
std::string NewFile() {
  std::string bytes(513, '\0');
  bytes[0] = 1;
  bytes[512] = '\x1A';
  return bytes;
}

TEST_F(MemoFileTest, CreateMemoFileWritesTheEmpty513ByteFile) {
  engine::CreateMemoFile(dir + "/FRESH");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(ReadBytes(dir + "/FRESH.DBT"), NewFile());
}

TEST_F(MemoFileTest, FirstMemoOverwritesTheEndMarkAndTheNextIsPaddedToItsBlock) {
  HandMade(1, "NOTES", NewFile());
  SetTableLines({"12345678"});  // 8 + CR LF = 10 bytes, plus two 1Ah
  EXPECT_EQ(engine::WriteMemo(), 1);
  EXPECT_EQ(engine::WriteMemo(), 2);
  std::string bytes = ReadBytes(MemoPath());
  // The first memo starts at 512 and ends at 524. The second starts at the next block boundary,
  // 1024, and takes 12 bytes, so the file ends at 1036 and isn't filled up to a full block.
  ASSERT_EQ(bytes.size(), 1024u + 12u);
  EXPECT_EQ(bytes.substr(512, 12), "12345678\r\n\x1A\x1A");
  // The gap is filled only when the next memo is added.
  EXPECT_EQ(bytes.substr(524, 1024 - 524), std::string(1024 - 524, '\0'));
  EXPECT_EQ(bytes.substr(1024), "12345678\r\n\x1A\x1A");
  EXPECT_EQ(bytes[0], 3);  // NextFree: 1036 bytes make 3 blocks
}

TEST_F(MemoFileTest, OneLineTextIsStoredWithItsLineEndAndReadsBackWithAnEmptyLine) {
  HandMade(1, "NOTES", NewFile());
  SetTableLines({"AB"});
  std::int32_t block = engine::WriteMemo();
  EXPECT_EQ(ReadBytes(MemoPath()).substr(512), "AB\r\n\x1A\x1A");
  ASSERT_TRUE(engine::ReadMemo(block));
  // Writing ends the last line too with CR LF, and reading takes what follows as a line, so a text
  // gains one empty line on its first trip through the file.
  EXPECT_EQ(TableLines(), (std::vector<std::string>{"AB", ""}));
  EXPECT_EQ(LineCount, 2);
  EXPECT_EQ(BlocksRead, 1);
}

TEST_F(MemoFileTest, OneEmptyLineIsNotWritten) {
  HandMade(1, "NOTES", NewFile());
  SetTableLines({""});
  // Set to another value first, so that the 1 below is known to come from WriteMemo.
  engine::EditResult = 0;
  EXPECT_EQ(engine::WriteMemo(), 0);
  EXPECT_EQ(engine::EditResult, 1);
  EXPECT_EQ(ReadBytes(MemoPath()), NewFile());
}

TEST_F(MemoFileTest, BlockZeroIsOneEmptyLine) {
  HandMade(1, "NOTES", NewFile());
  // Address 0 means no memo. Its bytes are the header, so it is answered without reading a block.
  ASSERT_TRUE(engine::ReadMemo(0));
  EXPECT_EQ(TableLines(), std::vector<std::string>{""});
  EXPECT_EQ(BlocksRead, 0);
}

// Notes of n bytes before their 1Ah, lines of 60 characters with CR LF,
// written by another program: read line by line, then written back.
TEST_F(MemoFileTest, NotesOfEverySizeReadAndRoundTrip) {
  struct Case { std::size_t bytes; std::int32_t blocks; };
  // The end mark counts: 511 bytes and the mark fill one block exactly, 512 bytes need a second,
  // and 20001 bytes take 39 full blocks and part of a 40th.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{511, 1}, Case{512, 2}, Case{513, 2}, Case{20000, 40}}) {
    SCOPED_TRACE(c.bytes);
    std::string text;
    std::vector<std::string> expected{""};
    while (text.size() < c.bytes) {
      char ch = static_cast<char>('a' + text.size() % 26);
      // A line end takes two bytes. With just one byte left a letter is added instead, so the text
      // comes out at exactly the size wanted.
      if (expected.back().size() == 60 && c.bytes - text.size() >= 2) {
        text += "\r\n";
        expected.emplace_back();
      } else {
        text.push_back(ch);
        expected.back().push_back(ch);
      }
    }
    HandMade(1, "NOTES", MemoImage(text + "\x1A"));
    ASSERT_TRUE(engine::ReadMemo(1));
    EXPECT_EQ(TableLines(), expected);
    EXPECT_EQ(BlocksRead, c.blocks);

    std::int32_t copy = engine::WriteMemo();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    if (c.bytes == 0) {  // one empty line is no memo
      EXPECT_EQ(copy, 0);
      CloseHandMade(1);
      continue;
    }
    // The note read had no line end after its last line, but the copy gets one. That is why one
    // more empty line is expected when the copy is read.
    std::string joined;
    for (const std::string& line : expected) joined += line + "\r\n";
    std::string bytes = ReadBytes(MemoPath());
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(copy) * 512), joined + "\x1A\x1A");
    ASSERT_TRUE(engine::ReadMemo(copy));
    expected.emplace_back();
    EXPECT_EQ(TableLines(), expected);
    // Closed so that the next case can put its own file in area 1.
    CloseHandMade(1);
  }
}

TEST_F(MemoFileTest, LineEndSplitAcrossBlocksReadsAsIfAdjacent) {
  // The 511 letters fill bytes 0 to 510 of the block. They form one line, of which the table keeps
  // 255.
  std::string text = std::string(511, 'x') + "\r\nnext line\r\n\x1A";  // CR on byte 511, LF on byte 0
  HandMade(1, "NOTES", MemoImage(text));
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(TableLines(), (std::vector<std::string>{std::string(255, 'x'), "next line", ""}));
}

TEST_F(MemoFileTest, LineLongerThan255KeepsItsFirst255AcrossBlocks) {
  std::string line;
  for (int i = 0; i < 300; ++i) line.push_back(static_cast<char>('A' + i % 26));
  // The second line starts at byte 402 of the memo, so its first 110 characters are in block 1.
  // The other 145 of the 255 kept come from block 2.
  HandMade(1, "NOTES", MemoImage(std::string(400, 'p') + "\r\n" + line + "\r\n\x1A"));
  ASSERT_TRUE(engine::ReadMemo(1));
  ASSERT_EQ(LineCount, 3);
  EXPECT_EQ(engine::MemoLine(1), std::string(255, 'p'));
  EXPECT_EQ(engine::MemoLine(2), line.substr(0, 255));
}

// With long lines wrapped (the editor's reading) no character of a note is
// lost: a line breaks after its last blank within 255, else after 255.
TEST_F(MemoFileTest, LongLinesWrappedKeepEveryCharacter) {
  struct Case {
    std::string line;
    std::vector<std::string> lines;
  };
  // The 255th character is itself a blank (51 times 5), so the break after the last blank leaves a
  // full first line of 255 and a second one of 35.
  std::string words;
  while (words.size() < 290) words += "word ";  // 290 characters, blanks at every fifth
  const Case cases[] = {
      {std::string(300, 'q'), {std::string(255, 'q'), std::string(45, 'q')}},
      {words, {words.substr(0, 255), words.substr(255)}},
      {std::string(600, 'r'), {std::string(255, 'r'), std::string(255, 'r'), std::string(90, 'r')}},
      {std::string(255, 's'), {std::string(255, 's')}},
  };
  // The flag is global and is off for the other tests, which expect long lines to be cut.
  engine::WrapLongMemoLines = true;
  for (const Case& c : cases) {
    HandMade(1, "NOTES", MemoImage(c.line + "\r\nafter\r\n\x1A"));
    ASSERT_TRUE(engine::ReadMemo(1));
    std::vector<std::string> expected = c.lines;
    expected.push_back("after");
    expected.emplace_back();
    EXPECT_EQ(TableLines(), expected) << c.line.size();
    CloseHandMade(1);
  }
  engine::WrapLongMemoLines = false;
}

TEST_F(MemoFileTest, LinesPastTheTableAreCountedAsPassedOver) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\r\n";
  text += "\x1A";
  HandMade(1, "NOTES", MemoImage(text));
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_FALSE(engine::LinesPassedOver);
  CloseHandMade(1);
  // The table is given back before MaxLines changes and allocated again after, so that it has 20
  // slots. The 30 lines of text then leave at least 10 without one.
  engine::FreeMemoLines(true);
  engine::MaxLines = 20;
  ASSERT_TRUE(engine::AllocMemoLines());
  HandMade(1, "NOTES", MemoImage(text));
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(engine::LineCount, 20);
  EXPECT_TRUE(engine::LinesPassedOver);
  CloseHandMade(1);
  // Freed while MaxLines still has the value the table was allocated with. Freeing also resets
  // LinesPassedOver.
  engine::FreeMemoLines(true);
  engine::MaxLines = 1024;
  EXPECT_FALSE(engine::LinesPassedOver);
}

TEST_F(MemoFileTest, LineEndsOfEveryKindSplitAsTheFormatSays) {
  struct Case { std::string raw; std::vector<std::string> lines; };
  const Case cases[] = {
      {"one\r\ntwo\x1A", {"one", "two"}},
      {"lone\nfeed\r\n\x1A", {"lone\nfeed", ""}},          // LF alone is no line end
      {"soft\x8D\nhard\r\n\x1A", {"soft", "hard", ""}},     // 8Dh LF ends a line
      {"cr\rXnext\r\n\x1A", {"cr", "next", ""}},           // the byte after CR is its LF
      {"end\r\x1A" "after", {"end", ""}},                  // a 1Ah right after CR still ends
      {"\x1A", {""}},
      {"tail without mark", {"tail without mark"}},        // runs to the file's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    HandMade(1, "NOTES", MemoImage(c.raw));
    ASSERT_TRUE(engine::ReadMemo(1));
    EXPECT_EQ(TableLines(), c.lines);
    CloseHandMade(1);
  }
}

TEST_F(MemoFileTest, MemoRunningToTheFileEndCountsOneMoreBlock) {
  // The 600 letters take blocks 1 and 2, and with no end mark found the reader counts a third. The
  // same text with a mark counts as 2.
  HandMade(1, "NOTES", MemoImage(std::string(600, 'z')));
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(BlocksRead, 3);
  EXPECT_EQ(LineCount, 1);
}

TEST_F(MemoFileTest, SoftLineEndsAreWrittenFromTheMarkerWithWordWrap) {
  HandMade(1, "NOTES", NewFile());
  engine::WordWrapOn = true;
  // A marker at the end of a line is replaced by 8Dh LF, a soft line end; a line without one gets
  // CR LF. Reading accepts both and doesn't bring the marker back.
  SetTableLines({"wrapped\xAE", "hard"});
  std::int32_t block = engine::WriteMemo();
  EXPECT_EQ(ReadBytes(MemoPath()).substr(512), "wrapped\x8D\nhard\r\n\x1A\x1A");
  // The soft end used for the first line must not remain in force after the write.
  EXPECT_EQ(engine::MemoLineEnd, '\r');
  ASSERT_TRUE(engine::ReadMemo(block));
  EXPECT_EQ(TableLines(), (std::vector<std::string>{"wrapped", "hard", ""}));

  // Without word wrap the marker is ordinary text and is stored in front of a normal line end.
  engine::WordWrapOn = false;
  SetTableLines({"kept\xAE"});
  block = engine::WriteMemo();
  EXPECT_EQ(ReadBytes(MemoPath()).substr(static_cast<std::size_t>(block) * 512), "kept\xAE\r\n\x1A\x1A");
}

TEST_F(MemoFileTest, OnlyMaxLinesLinesAreLoaded) {
  std::string text;
  for (int i = 1; i <= 1100; ++i) text += "line " + std::to_string(i) + "\r\n";
  HandMade(1, "NOTES", MemoImage(text + "\x1A"));
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(LineCount, 1024);
  EXPECT_EQ(engine::MemoLine(1024), "line 1024");
}

TEST_F(MemoFileTest, TextOf1024LinesRoundTrips) {
  HandMade(1, "NOTES", NewFile());
  std::vector<std::string> lines;
  // Lengths vary so that lines fall across block boundaries in many places. The longest is 202
  // characters, below the 255 at which a line would be cut.
  for (int i = 1; i <= 1024; ++i) lines.push_back(std::string(static_cast<std::size_t>(i % 200), 'q') + std::to_string(i));
  SetTableLines(lines);
  std::int32_t block = engine::WriteMemo();
  ASSERT_GT(block, 0);
  ASSERT_TRUE(engine::ReadMemo(block));
  EXPECT_EQ(TableLines(), lines);  // the trailing empty line has no slot left
}

TEST_F(MemoFileTest, BadAddressesRaise1003NamingTheRecord) {
  HandMade(1, "NOTES", MemoImage("AB\r\n\x1A"));
  // The file has 517 bytes. Block 3 would start at 1536, past its end, and 4194304 times 512 is
  // 2147483648, one more than a signed 32-bit number holds.
  for (std::int32_t block : {4194304, 3, -1}) {
    SCOPED_TRACE(block);
    // The error code stays set until it is cleared, so each round starts from 0 to show that it
    // raised the error itself.
    base::ErrorCode = 0;
    EXPECT_FALSE(engine::ReadMemo(block));
    EXPECT_EQ(base::ErrorCode, 1003);
    EXPECT_EQ(base::ErrorMsg, MemoPath() + " Record # 7");
  }
  // The file is 1024 bytes long, and block 2 starts exactly there, with no byte to read.
  std::string grown = MemoImage(std::string(512, 'x'));  // exactly two blocks
  CloseHandMade(1);
  HandMade(1, "NOTES", grown);
  base::ErrorCode = 0;
  EXPECT_TRUE(engine::ReadMemo(2));  // the address at the file's size is an empty memo
  EXPECT_EQ(TableLines(), std::vector<std::string>{""});
}

TEST_F(MemoFileTest, FileShorterThanABlockNeverGetsAMemoInBlockZero) {
  // The file is shorter than its header block. A block number worked out from its size alone could
  // be 0, which would mean no memo, so the note must still go to block 1.
  HandMade(1, "NOTES", std::string(100, '\0'));
  base::ErrorCode = 0;
  EXPECT_FALSE(engine::ReadMemo(1));
  EXPECT_EQ(base::ErrorCode, 1003);
  SetTableLines({"note"});
  base::ErrorCode = 0;
  EXPECT_EQ(engine::WriteMemo(), 1);
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(engine::MemoLine(1), "note");
}

TEST_F(MemoFileTest, MissingMemoFileIsFileNotFound) {
  // The area is built by hand because the memo file is meant to be missing. A failed open leaves
  // Memo null, which CheckMemoField then reports as 1019.
  auto* area = new engine::WorkArea;
  area->Path = dir + "/LONELY.DBF";
  engine::Areas[2] = area;
  base::CurrentArea = 2;
  engine::OpenMemoFile(dir + "/LONELY");
  EXPECT_EQ(base::ErrorCode, 2);
  EXPECT_EQ(base::ErrorMsg, dir + "/LONELY.DBT [USE or PACK]");
  EXPECT_EQ(area->Memo, nullptr);
  base::ErrorCode = 0;
  // The result true means that there is no memo file to work with.
  EXPECT_TRUE(engine::CheckMemoField("EditMemo"));
  EXPECT_EQ(base::ErrorCode, 1019);
  EXPECT_EQ(base::ErrorMsg, dir + "/LONELY.DBF No Memo Field [EditMemo]");
}

TEST_F(MemoFileTest, OpeningTwiceIs1007) {
  HandMade(1, "NOTES", NewFile());
  // The area already has its memo file open from HandMade, and a second open is refused.
  engine::OpenMemoFile(dir + "/NOTES");
  EXPECT_EQ(base::ErrorCode, 1007);
  EXPECT_EQ(base::ErrorMsg, dir + "/NOTES.DBT [USE or PACK]");
}

TEST_F(MemoFileTest, MemoFileIsFoundWhateverTheCaseOfItsName) {
  WriteBytes(dir + "/lower.dbt", MemoImage("hi\r\n\x1A"));
  auto* area = new engine::WorkArea;
  area->Path = dir + "/lower.dbf";
  engine::Areas[3] = area;
  base::CurrentArea = 3;
  engine::OpenMemoFile(dir + "/lower");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  ASSERT_TRUE(engine::ReadMemo(1));
  EXPECT_EQ(engine::MemoLine(1), "hi");
}

// The memo file's writes fail from the k-th on, for every k up to the last
// write of the note: the code is reported and the old note stays.
TEST_F(MemoFileTest, FailedWriteReportsItsCodeAndLosesNoNote) {
  HandMade(1, "NOTES", MemoImage("old note\r\n\x1A"));
  for (int k = 1;; ++k) {
    SCOPED_TRACE("writes fail from write " + std::to_string(k));
    base::ErrorCode = 0;
    // Filled again in each round, because the read at the end of the loop puts the old note into
    // the line table.
    SetTableLines({"new note"});
    platform::SimulateFileFault("NOTES.DBT", platform::FileAccess::Write, k, 101);
    std::int32_t block = engine::WriteMemo();
    const int writes = platform::FileFaultCalls();
    platform::ClearFileFault();
    if (writes < k) {  // no write failed: the note is written
      EXPECT_GT(k, 1);
      EXPECT_EQ(base::ErrorCode, 0);
      break;
    }
    // Only a failure of the first write settles the result. After later failures the block
    // returned isn't checked, just the code and the old note.
    if (k == 1) {
      EXPECT_EQ(block, 0);  // nothing written: no block
    }
    EXPECT_EQ(base::ErrorCode, 101);
    ASSERT_TRUE(engine::ReadMemo(1));
    EXPECT_EQ(TableLines(), (std::vector<std::string>{"old note", ""}));
  }
}

TEST_F(MemoFileTest, EveryWriteAfterAReadAddsItsBlocksToAbandoned) {
  HandMade(1, "NOTES", MemoImage(std::string(600, 'a') + "\x1A"));
  ASSERT_TRUE(engine::ReadMemo(1));
  ASSERT_EQ(BlocksRead, 2);
  // Each write adds the 2 blocks of the memo last read, so byte 32 of the header ends at 4,
  // although nothing was read between the two writes.
  engine::WriteMemo();
  engine::WriteMemo();
  std::string bytes = ReadBytes(MemoPath());
  EXPECT_EQ(static_cast<unsigned char>(bytes[32]), 4);
  // The copies start at blocks 3 and 4, and the file ends at 2307 bytes. 2307 / 512 is 4, and one
  // more gives 5 as the next free block.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), bytes.size() / 512 + 1);
}

TEST_F(MemoFileTest, ShortMemoryRaises217) {
  HandMade(1, "NOTES", MemoImage("a\r\nb\r\n\x1A"));
  platform::SetMaxAvail(14096);
  EXPECT_FALSE(engine::AllocMemoLines());
  // With this little memory the read fails as well, and its message names the file it was reading.
  platform::SetMaxAvail(900);
  EXPECT_FALSE(engine::ReadMemo(1));
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, "Reading memo field in " + MemoPath());
  platform::SetMaxAvail(1u << 30);
  // The code of the failed read is still set here, and it doesn't stop the next read.
  EXPECT_TRUE(engine::ReadMemo(1));

  // Closed first, or the open below would fail with 1007 before it came to ask for memory.
  engine::CloseMemoFile();
  platform::SetMaxAvail(207);
  base::ErrorCode = 0;
  engine::OpenMemoFile(dir + "/NOTES");
  platform::SetMaxAvail(1u << 30);
  EXPECT_EQ(base::ErrorCode, 217);
  EXPECT_EQ(base::ErrorMsg, dir + "/NOTES.DBT [USE or PACK]");
}

// Runs without the fixture, so it allocates the line table itself and must give it back at the
// end.
TEST(MemoLineTableTest, LinesAreCutTo255AndFreedSlotsAreEmpty) {
  ASSERT_TRUE(engine::AllocMemoLines());
  EXPECT_TRUE(engine::LinesAllocated);
  EXPECT_TRUE(engine::MemoMode);
  engine::StoreMemoLine(std::string(300, 'k'), 5);
  EXPECT_EQ(engine::MemoLine(5).size(), 255u);
  engine::FreeMemoLine(5);
  EXPECT_EQ(engine::MemoLine(5), "");
  engine::FreeMemoLines(true);
  EXPECT_FALSE(engine::LinesAllocated);
  EXPECT_FALSE(engine::MemoMode);
  // An unallocated table counts one line, the same as an empty memo.
  EXPECT_EQ(engine::LineCount, 1);
}

}  // namespace

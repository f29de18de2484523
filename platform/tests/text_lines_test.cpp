// The text-line reader over files with every kind of line end, long lines
// and ends that fall on the reader's block boundary; the writer's CR LF.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files.h"
#include "platform/text_lines.h"

namespace {

// The process id keeps test programs running at the same time off each other's files; the tag does
// the same for the tests inside one process.
std::string TempName(const char* tag) {
  return ::testing::TempDir() + "text_lines_" + tag + "_" + std::to_string(::getpid()) + ".txt";
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  // Binary mode stops the library from translating line ends, which would change the very bytes
  // under test. The stream closes when the function returns, so the reader then finds the whole
  // file.
  std::ofstream f(name, std::ios::binary);
  f << bytes;
}

std::vector<std::string> ReadAll(const std::string& name, std::size_t max = 255) {
  platform::TextLineReader r;
  EXPECT_EQ(platform::OpenTextLines(name, r), 0);
  std::vector<std::string> lines;
  std::string line;
  int code;
  while ((code = platform::ReadTextLine(r, line, max)) == 0) lines.push_back(line);
  // The loop stops on any nonzero code, so this check tells a normal end of file from a read error
  // that would only shorten the list.
  EXPECT_EQ(code, 100);
  platform::CloseTextLines(r);
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> want;
};
// Failure messages show the case's name this way, not a dump of the struct, whose block cases hold
// over 16000 bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class TextLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TextLinesTest, ReadsTheLines) {
  const LinesCase& c = GetParam();
  std::string name = TempName("read");
  WriteBytes(name, c.bytes);
  EXPECT_EQ(ReadAll(name), c.want);
  std::remove(name.c_str());
}

// One byte less than the reader's block of 16384. A CR appended to it is the last byte of the
// first block, and a LF after that is the first byte of the second. The length must follow kChunk
// if that changes.
const std::string kBlock(16383, 'x');

// A LF belongs to the line before it only directly after a CR. So "\r\n\r\nx\r\n\n\r" splits as CR
// LF, CR LF, x CR LF, LF, CR: five lines, four of them empty.
INSTANTIATE_TEST_SUITE_P(
    Ends, TextLinesTest,
    ::testing::Values(
        LinesCase{"CrLf", "one\r\ntwo\r\n", {"one", "two"}},
        LinesCase{"Lf", "one\ntwo\n", {"one", "two"}},
        LinesCase{"Cr", "one\rtwo\r", {"one", "two"}},
        LinesCase{"Mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LinesCase{"LastLineWithoutEnd", "one\r\ntwo", {"one", "two"}},
        LinesCase{"EmptyLinesKept", "\r\n\r\nx\r\n\n\r", {"", "", "x", "", ""}},
        LinesCase{"CrCrIsTwoLines", "a\r\rb", {"a", "", "b"}},
        LinesCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        LinesCase{"EmptyFile", "", {}},
        LinesCase{"LongLineCut", std::string(300, 'a') + "\r\nb", {std::string(255, 'a'), "b"}},
        LinesCase{"CrLfAcrossTheBlockBoundary", kBlock + "\r\nnext\r\n", {kBlock.substr(0, 255), "next"}},
        LinesCase{"CrAtTheBlockEndThenText", kBlock + "\rnext", {kBlock.substr(0, 255), "next"}}));

TEST(TextLines, WriterEndsEveryLineWithCrLfAndTheReaderGivesThemBack) {
  std::string name = TempName("write");
  int h = -1;
  ASSERT_EQ(platform::FileCreate(name, h), 0);
  for (const char* s : {"first", "", "third"}) ASSERT_EQ(platform::WriteTextLine(h, s), 0);
  ASSERT_EQ(platform::FileClose(h), 0);
  std::string data;
  ASSERT_EQ(platform::ReadWholeFile(name, data), 0);
  EXPECT_EQ(data, "first\r\n\r\nthird\r\n");
  EXPECT_EQ(ReadAll(name), (std::vector<std::string>{"first", "", "third"}));
  std::remove(name.c_str());
}

TEST(TextLines, RewindStartsAgainAndAMissingFileIsRefused) {
  std::string name = TempName("rewind");
  WriteBytes(name, "a\rb\r");
  platform::TextLineReader r;
  ASSERT_EQ(platform::OpenTextLines(name, r), 0);
  std::string line;
  ASSERT_EQ(platform::ReadTextLine(r, line), 0);
  // This read ends on a CR and leaves the reader waiting to skip a LF, so the rewind has that
  // flag, the position and the line count to reset.
  ASSERT_EQ(platform::ReadTextLine(r, line), 0);
  EXPECT_EQ(platform::RewindTextLines(r), 0);
  ASSERT_EQ(platform::ReadTextLine(r, line), 0);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(r.lineNo, 1);
  platform::CloseTextLines(r);
  std::remove(name.c_str());
  platform::TextLineReader missing;
  // The file was removed just above, so the open reports DOS code 2, file not found.
  EXPECT_EQ(platform::OpenTextLines(name, missing), 2);
}

TEST(TextLines, WritingToAFullDeviceFails) {
  int h = -1;
  // On Linux this device opens normally and then refuses every write as if the disk were full;
  // systems without it skip the test.
  if (platform::FileOpen("/dev/full", platform::OpenMode::Write, h) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_NE(platform::WriteTextLine(h, "x"), 0);
  platform::FileClose(h);
}

}  // namespace

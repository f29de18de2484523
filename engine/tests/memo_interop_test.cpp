// Memo files against independent dBASE tools: what the engine writes reads
// back note by note the same in python3-dbfread, and what python3-dbf writes
// reads the same in the engine.
#include "memo_test_util.h"
#include "table_test_util.h"

#include <cstdlib>
#include <sstream>

#include "engine/memo_init.h"

namespace {

using memo_test::SetTableLines;
using memo_test::TableLines;
using table_test::ReadBytes;
using table_test::WriteBytes;
using Lines = std::vector<std::string>;

const char kPython[] = "/usr/bin/python3";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The lines the memo reader makes of text ending in a 1Ah (CR LF line ends).
Lines ReaderLines(const std::string& text) {
  Lines lines{""};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size()) {
      lines.emplace_back();
      ++i;
    } else if (lines.back().size() < 255) {
      lines.back().push_back(text[i]);
    }
  }
  if (lines.size() > 1024) lines.resize(1024);
  return lines;
}

class MemoInteropTest : public table_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::MemoInit();
    if (std::system((std::string(kPython) + " -c 'import dbf, dbfread' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "python3-dbf and python3-dbfread are not installed";
  }
  void TearDown() override {
    for (int i = 1; i <= engine::kCopyArea; ++i) {
      base::CurrentArea = static_cast<std::uint8_t>(i);
      engine::CloseArea();
    }
    engine::FreeMemoLines(true);
    EngineTest::TearDown();
  }
  // Runs a python script in the test's directory; its output file's lines.
  std::vector<std::string> RunPython(const std::string& script) {
    WriteBytes(Path("script.py"), script);
    std::string cmd = "cd '" + dir + "' && " + kPython + " script.py > out.txt 2> err.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(Path("err.txt"));
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(Path("out.txt")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(MemoInteropTest, EngineMemosReadTheSameInDbfread) {
  ASSERT_TRUE(table_test::Create(Path("ENGINE"), table_test::Fields({{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}})));
  Open("ENGINE");
  // Texts as the editor leaves them: lines, each ended when written.
  const std::vector<Lines> notes = {
      {"AB"},
      {},
      {std::string(255, 'p'), std::string(252, 'p')},  // 511 bytes and the 1Ah: one full block
      {std::string(255, 'q'), std::string(253, 'q')},  // the 1Ah goes to the next block
      {std::string(255, 'r'), std::string(255, 's'), "t"},
      Lines(80, std::string(248, 'u')),         // 20,000 bytes of text
      Lines(1024, "line"),
      {"caf\x82", "\xB0\xB1\xB2 box"},          // code page 437 bytes pass through
  };
  std::vector<std::string> written;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    std::int32_t block = 0;
    std::string text;
    if (!notes[i].empty()) {
      SetTableLines(notes[i]);
      block = engine::WriteMemo();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      for (const std::string& line : notes[i]) text += line + "\r\n";
    }
    written.push_back(block ? Hex(text) : "-");
    table_test::SetText(engine::FieldAddress(1), "rec" + std::to_string(i + 1));
    table_test::SetInt(engine::FieldAddress(2), block);
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  engine::USE("", nullptr, 0);
  std::vector<std::string> read = RunPython(
      "import dbfread\n"
      "for r in dbfread.DBF('ENGINE.DBF', encoding='latin-1', char_decode_errors='strict'):\n"
      "    n = r['NOTE']\n"
      "    print('-' if n is None else n.encode('latin-1').hex())\n");
  EXPECT_EQ(read, written);
}

TEST_F(MemoInteropTest, DbfMemosReadTheSameInTheEngine) {
  std::vector<std::string> texts = RunPython(
      "import dbf\n"
      "notes = ['hello\\r\\nworld', '', 'x' * 600, 'y' * 511, 'z' * 512,\n"
      "         '\\r\\n'.join('line %d' % i for i in range(1100)),\n"
      "         '\\r\\n'.join(chr(97 + i % 26) * 200 for i in range(100)),\n"
      "         'lone\\nfeed\\r\\n', 'w' * 300]\n"
      "t = dbf.Table('WRITTEN.DBF', 'NAME C(10); NOTE M', dbf_type='db3', codepage='cp437')\n"
      "t.open(dbf.READ_WRITE)\n"
      "for i, n in enumerate(notes):\n"
      "    t.append(('rec%d' % i, n))\n"
      "t.close()\n"
      "for n in notes:\n"
      "    print(n.encode('latin-1').hex())\n");
  ASSERT_EQ(texts.size(), 9u);
  Open("WRITTEN");
  ASSERT_EQ(engine::RecCount(), 9);
  for (std::int32_t r = 1; r <= 9; ++r) {
    SCOPED_TRACE(r);
    engine::GO(r);
    std::int32_t block = table_test::GetInt(engine::FieldAddress(2));
    ASSERT_TRUE(engine::ReadMemo(block)) << base::ErrorMsg;
    EXPECT_EQ(TableLines(), ReaderLines(Unhex(texts[static_cast<std::size_t>(r - 1)])));
  }
}

TEST_F(MemoInteropTest, PackedMemoFileReadsTheSameInDbfread) {
  ASSERT_TRUE(table_test::Create(Path("PACKED"), table_test::Fields({{"NOTE", 'M', 10, 0}})));
  Open("PACKED");
  for (int i = 0; i < 4; ++i) {
    SetTableLines({"note " + std::to_string(i), std::string(static_cast<std::size_t>(80 * i), 'n')});
    engine::WriteMemo();  // left behind
    table_test::SetInt(engine::FieldAddress(1), engine::WriteMemo());
    engine::Append();
  }
  engine::GO(2);
  engine::DeleteRec();
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  engine::USE("", nullptr, 0);
  std::vector<std::string> read = RunPython(
      "import dbfread\n"
      "for r in dbfread.DBF('PACKED.DBF', encoding='latin-1'):\n"
      "    print(r['NOTE'].encode('latin-1').hex())\n");
  std::vector<std::string> expected;
  for (int i : {0, 2, 3}) expected.push_back(Hex("note " + std::to_string(i) + "\r\n" + std::string(static_cast<std::size_t>(80 * i), 'n') + "\r\n"));
  EXPECT_EQ(read, expected);
}

}  // namespace

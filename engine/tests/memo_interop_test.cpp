// Memo files against independent dBASE tools: what the engine writes reads
// back note by note the same in python3-dbfread and python3-dbf, and what
// python3-dbf writes reads the same in the engine, also after the engine
// copied, moved and packed it.
#include "memo_test_util.h"
#include "table_test_util.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/memo_copy.h"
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
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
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


// Both readers' view of tables, one line per record and reader: the reader
// (R dbfread, D dbf), the name, the date and the note in hex ('-' for none).
const char kShowTables[] =
    "import dbf, dbfread\n"
    "def hexed(n):\n"
    "    return n.encode('latin-1').hex() if n else '-'\n"
    "for name in names:\n"
    "    for r in dbfread.DBF(name, encoding='latin-1', char_decode_errors='strict'):\n"
    "        print('R %s %s|%s|%s' % (name, r['NAME'].rstrip(), r['BOUGHT'], hexed(r['NOTE'])))\n"
    "    t = dbf.Table(name, codepage='cp1252')\n"
    "    t.open(dbf.READ_ONLY)\n"
    "    for r in t:\n"
    "        print('D %s %s|%s|%s' % (name, r.name.rstrip(), r.bought, hexed(r.note)))\n"
    "    t.close()\n";

struct Note {
  const char* name;
  const char* date;  // as a program types it with the century shown
  const char* iso;   // as the readers give it
  Lines lines;       // empty: no note
};

std::string NoteHex(const Lines& lines) {
  if (lines.empty()) return "-";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return Hex(text);
}

// What both readers show for the notes in table file name.
std::vector<std::string> Shown(const std::string& name, const std::vector<Note>& notes) {
  std::vector<std::string> out;
  for (const char* reader : {"R ", "D "})
    for (const Note& n : notes) out.push_back(reader + name + " " + n.name + "|" + n.iso + "|" + NoteHex(n.lines));
  return out;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The note of the current record of the current area, as lines.
Lines EngineNote() {
  std::int32_t block = table_test::GetInt(engine::FieldAddress(3));
  if (block == 0) return {};
  EXPECT_TRUE(engine::ReadMemo(block)) << base::ErrorMsg;
  Lines lines = TableLines();
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
  return lines;
}

class BothReadersTest : public MemoInteropTest {
 protected:
  // NAME C 10, BOUGHT D, NOTE M in lower case, opened in area.
  void MakeTable(const std::string& name, std::uint8_t area) {
    ASSERT_TRUE(table_test::Create(Path(name), table_test::Fields({{"NAME", 'C', 10, 0}, {"BOUGHT", 'D', 8, 0},
                                                                    {"NOTE", 'M', 10, 0}})));
    base::CurrentArea = area;
    Open(name);
  }
  // Moves every record of area 1 to the table open in area 2, its note
  // copied into area 2's memo file, as the retirement moves assets.
  void MoveAll() {
    base::CurrentArea = 1;
    std::int32_t count = engine::RecCount();
    for (std::int32_t r = 1; r <= count; ++r) {
      base::CurrentArea = 1;
      engine::GO(r);
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
      engine::WorkArea& from = *engine::Areas[1];
      engine::WorkArea& to = *engine::Areas[2];
      std::memcpy(to.UserBuf, from.UserBuf, from.UserSize);
      base::CurrentArea = 2;
      std::int32_t block = table_test::GetInt(engine::FieldAddress(3));
      table_test::SetInt(engine::FieldAddress(3), engine::CopyMemo(from, block));
      engine::Append();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
  }
  void CloseAll() {
    for (std::uint8_t a = 1; a <= 2; ++a) {

      base::CurrentArea = a;
      engine::USE("", nullptr, 0);
    }
  }
  std::vector<std::string> Show(const std::string& names) {
    return RunPython("names = '" + names + "'.split()\n" + kShowTables);
  }
};

// The engine writes, moves (copying each note), copies and packs lower-case
// tables; both readers find every note, every record without one, and the
// dates before 1978 and after 1999 with their centuries.
TEST_F(BothReadersTest, EngineTablesReadTheSameInBothReaders) {
  const std::vector<Note> notes = {
      {"alpha", "03/31/1965", "1965-03-31", {"first note", "second line"}},
      {"beta", "  /  /    ", "None", {}},
      {"gamma", "07/04/2031", "2031-07-04", {std::string(255, 'g'), std::string(255, 'h'), "i"}},
      // 511 bytes: the first 1Ah ends the block, the second starts the next
      {"delta", "12/31/1977", "1977-12-31", {std::string(255, 'd'), std::string(252, 'e')}},
      {"epsilon", "01/01/1978", "1978-01-01", {}},
      {"zeta", "02/29/2000", "2000-02-29", {"last"}},
  };
  MakeTable("assets.dbf", 1);
  base::CenturyOn = true;  // the dates typed with their centuries
  for (const Note& n : notes) {
    std::int32_t block = 0;
    if (!n.lines.empty()) {
      SetTableLines(n.lines);
      engine::WriteMemo();  // left behind, for the pack
      block = engine::WriteMemo();
      ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
    }
    table_test::SetText(engine::FieldAddress(1), n.name);
    table_test::SetText(engine::FieldAddress(2), n.date);
    table_test::SetInt(engine::FieldAddress(3), block);
    engine::Append();
    ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  }
  base::CenturyOn = false;  // the programs run with two-digit years
  MakeTable("hist.dbf", 2);
  MoveAll();
  base::CurrentArea = 1;
  engine::CopyTo(Path("copy.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  base::CurrentArea = 2;
  engine::GO(4);
  engine::DeleteRec();
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  CloseAll();
  EXPECT_TRUE(std::filesystem::exists(Path("hist.dbt")));
  EXPECT_TRUE(std::filesystem::exists(Path("copy.dbt")));
  std::vector<Note> packed = notes;
  packed.erase(packed.begin() + 3);
  EXPECT_EQ(Show("assets.dbf hist.dbf copy.dbf"),
            Joined({Shown("assets.dbf", notes), Shown("hist.dbf", packed), Shown("copy.dbf", notes)}));
}

// Notes and dates python3-dbf wrote read the same in the engine, and stay
// whole for both readers after the engine moved the records to a table of
// its own and packed the original.
TEST_F(BothReadersTest, DbfTablesStayWholeThroughTheEngine) {
  const std::vector<Note> notes = {
      {"one", "", "1965-03-31", {"hello", "world"}},
      {"two", "", "None", {}},
      {"three", "", "2031-07-04", {std::string(255, 'x'), std::string(255, 'y')}},
      {"four", "", "1977-12-31", {std::string(255, 'z'), std::string(252, 'z')}},  // 1Ah 1Ah across blocks
      {"five", "", "1999-12-31", {"a", "b", "c"}},
      {"six", "", "2000-01-01", {"end"}},
  };
  std::string script =
      "import datetime, dbf\n"
      "t = dbf.Table('given.dbf', 'NAME C(10); BOUGHT D; NOTE M', dbf_type='db3', codepage='cp1252')\n"
      "t.open(dbf.READ_WRITE)\n";
  for (const Note& n : notes) {
    std::string date = std::string(n.iso) == "None" ? "None"
                                                    : "datetime.date(" + std::string(n.iso).substr(0, 4) + ", " +
                                                          std::to_string(std::stoi(std::string(n.iso).substr(5, 2))) +
                                                          ", " + std::to_string(std::stoi(std::string(n.iso).substr(8, 2))) + ")";
    std::string text;
    for (std::size_t i = 0; i < n.lines.size(); ++i) text += (i ? "\\r\\n" : "") + n.lines[i];
    script += "t.append(('" + std::string(n.name) + "', " + date + ", '" + text + "\\r\\n' if '" + text +
              "' else ''))\n";
  }
  script += "t.close()\n";
  RunPython(script);
  base::CurrentArea = 1;
  Open("given.dbf");
  ASSERT_EQ(engine::RecCount(), static_cast<std::int32_t>(notes.size()));
  for (std::int32_t r = 1; r <= engine::RecCount(); ++r) {
    SCOPED_TRACE(r);
    engine::GO(r);
    EXPECT_EQ(EngineNote(), notes[static_cast<std::size_t>(r - 1)].lines);
  }
  MakeTable("moved.dbf", 2);
  MoveAll();
  base::CurrentArea = 1;
  engine::GO(2);
  engine::DeleteRec();
  engine::Pack();
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  CloseAll();
  std::vector<Note> packed = notes;
  packed.erase(packed.begin() + 1);
  EXPECT_EQ(Show("given.dbf moved.dbf"), Joined({Shown("given.dbf", packed), Shown("moved.dbf", notes)}));
}
// A copy keeps the table's code page: a code-page-437 table python3-dbf
// wrote with accented names and notes reads the same in both readers as its
// copy, each reader taking the code page from the header.
TEST_F(BothReadersTest, ACopyReadsInTheCodePageOfItsTable) {
  RunPython(
      "import dbf\n"
      "t = dbf.Table('hist437.dbf', 'NAME C(20); NOTE M', dbf_type='db3', codepage='cp437')\n"
      "t.open(dbf.READ_WRITE)\n"
      "for row in (('Caf\u00e9 M\u00fcller', 'Ann\u00e9e \u00fcber \u00e7a'), ('Se\u00f1or', ''),\n"
      "            ('\u00c5ngstr\u00f6m', 'na\u00efve r\u00e9sum\u00e9')):\n"
      "    t.append(row)\n"
      "t.close()\n");
  base::CurrentArea = 1;
  Open("hist437.dbf");
  engine::CopyTo(Path("copy437.dbf"), nullptr);
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  CloseAll();
  EXPECT_EQ(ReadBytes(Path("copy437.dbf"))[29], ReadBytes(Path("hist437.dbf"))[29]);
  std::vector<std::string> shown = RunPython(
      "import dbf, dbfread\n"
      "for name in ('hist437.dbf', 'copy437.dbf'):\n"
      "    for r in dbfread.DBF(name):\n"
      "        print('dbfread', name[:4], repr(r['NAME'].rstrip()), repr(r['NOTE']))\n"
      "    t = dbf.Table(name)\n"
      "    t.open(dbf.READ_ONLY)\n"
      "    for r in t:\n"
      "        print('dbf', name[:4], repr(r.name.rstrip()), repr(r.note))\n"
      "    t.close()\n");
  ASSERT_EQ(shown.size(), 12u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].substr(12), shown[i + 6].substr(12));
    EXPECT_EQ(shown[i + 3].substr(8), shown[i + 9].substr(8));
  }
  EXPECT_EQ(shown[0], "dbfread hist 'Caf\u00e9 M\u00fcller' 'Ann\u00e9e \u00fcber \u00e7a'");
  EXPECT_EQ(shown[6].substr(0, 12), "dbfread copy");
}

}  // namespace

// The screens the build encodes from their text sources show, through
// ShowSqzFile and PopObjLib, exactly the cells their sources hold, and the
// texts, frames and colours the programs rely on stand where they must.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <tuple>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "browser/history_screens.h"
#include "platform/presenter.h"
#include "platform/video.h"
#include "screen/screen_library.h"
#include "screen/sqz_image.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"
#include "tools/selection_screen.h"

namespace {

using platform::Cell;

constexpr Cell kBack = 0x5F2E;

// The cells a source describes: (col, row) -> cell, with the rows of its
// rectangle as the screen shows them.
struct SourceCells {
  int top = 0, left = 0, bottom = 0, right = 0;
  std::map<std::pair<int, int>, Cell> cells;
};

// Reads a source the plain way: the rectangle, the legend, the text and attr
// lines. Characters are UTF-8 and become code page 437 bytes.
SourceCells ReadSource(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  SourceCells s;
  std::map<char, int> legend;
  std::vector<std::u32string> text;
  std::vector<std::string> attr;
  std::string line, section;
  while (std::getline(in, line)) {
    if (section == "text" && line == "attr") {
      section = "attr";
      continue;
    }
    if (section == "text") {
      std::u32string row;
      for (std::size_t i = 0; i < line.size();) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t u = n == 1 ? b : b & (0xFFu >> (n + 1));
        for (std::size_t k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        row += u;
        i += n;
      }
      text.push_back(row);
      continue;
    }
    if (section == "attr") {
      attr.push_back(line);
      continue;
    }
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "rows") w >> s.top >> s.bottom;
    if (key == "cols") w >> s.left >> s.right;
    if (key == "text") section = "text";
    if (key == "legend") section = "legend";
    if (section == "legend" && key.size() == 1) {
      std::string hex;
      w >> hex;
      legend[key[0]] = std::stoi(hex, nullptr, 16);
    }
  }
  for (int r = 0; r <= s.bottom - s.top; ++r)
    for (int c = 0; c <= s.right - s.left; ++c) {
      const auto row = static_cast<std::size_t>(r), col = static_cast<std::size_t>(c);
      const char32_t u = col < text[row].size() ? text[row][col] : U' ';
      const int ch = platform::Cp437FromUnicode(u);
      EXPECT_GE(ch, 0) << path << " row " << r;
      s.cells[{s.left + c, s.top + r}] = platform::MakeCell(static_cast<std::uint8_t>(ch),
                                                            static_cast<std::uint8_t>(legend.at(attr[row][col])));
    }
  return s;
}

std::string SourcePath(const std::string& rel) { return std::string(DEPR_SOURCE_DIR) + "/" + rel; }

class ScreenImages : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessScreen();
    testsupport::ResetErrors(false);
    FillScreen(kBack);
  }
  void TearDown() override { base::ShowErrors = true; }

  // Every cell of the source is on the screen; every other cell is as before
  // (the spare row of a 24-row screen apart, which must hold spare).
  static void ExpectScreenShows(const SourceCells& s, int spareRow = 0, Cell spare = 0) {
    int wrong = 0;
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        auto it = s.cells.find({col, row});
        const Cell want = it != s.cells.end() ? it->second : row == spareRow ? spare : kBack;
        const Cell got = platform::GetCell(col, row);
        if (got != want && ++wrong <= 5)
          ADD_FAILURE() << "col " << col << " row " << row << ": " << std::hex << got << " instead of " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
  static std::string Text(int col, int row, std::size_t len) {
    std::string s;
    for (std::size_t i = 0; i < len; ++i) s += static_cast<char>(platform::CellChar(platform::GetCell(col + static_cast<int>(i), row)));
    return s;
  }
  static std::uint8_t Attr(int col, int row) { return platform::CellAttr(platform::GetCell(col, row)); }
};

TEST_F(ScreenImages, EachLibraryScreenShowsExactlyTheCellsOfItsSource) {
  struct Case {
    const char* name;
    const char* source;
  } cases[] = {{"QM300", "browser/screens/qm300.scr"},
               {"AACCT", "browser/screens/aacct.scr"},
               {"ASSETNO", "browser/screens/assetno.scr"},
               {"MORE2", "browser/screens/more2.scr"}};
  for (const Case& c : cases) {
    SetUp();
    screen::PopObjLib(browser::kHistoryScreens, browser::kHistoryScreensSize, c.name);
    ASSERT_EQ(base::ErrorCode, 0) << c.name << ": " << base::ErrorMsg;
    const SourceCells s = ReadSource(SourcePath(c.source));
    // QM300 is the 24-row screen: row 1 is painted in its border colour, blue.
    if (std::string(c.name) == "QM300") ExpectScreenShows(s, 1, platform::MakeCell(' ', 0x10));
    else ExpectScreenShows(s);
  }
}

TEST_F(ScreenImages, TheSelectionScreenFileShowsExactlyTheCellsOfItsSource) {
  screen::ShowSqzFile(std::string(DEPR_BINARY_DIR) + "/tools/screens/SELECTION.SQZ");
  ASSERT_EQ(base::ErrorCode, 0) << base::ErrorMsg;
  ExpectScreenShows(ReadSource(SourcePath("tools/screens/selection.scr")));
  // The sample company's copy is the same image.
  SetUp();
  screen::ShowSqz(tools::SelectionScreen, tools::SelectionScreenSize);
  ExpectScreenShows(ReadSource(SourcePath("tools/screens/selection.scr")));
}

TEST_F(ScreenImages, TheHistoryScreenHoldsItsLabelsWhereTheBrowserWritesItsFields) {
  screen::PopObjLib(browser::kHistoryScreens, browser::kHistoryScreensSize, "qm300");
  ASSERT_EQ(base::ErrorCode, 0);
  struct Label {
    int col, row;
    const char* text;
    std::uint8_t attr;
  } labels[] = {
      {29, 5, "Fixed Asset History", 0x1E},  {8, 7, "Asset Account:", 0x17},
      {40, 7, "Asset Number:", 0x17},        {59, 7, "-", 0x17},
      {10, 9, "Description:", 0x17},         {8, 10, "Serial Number:", 0x17},
      {13, 11, "Location:", 0x17},           {11, 12, "Other Info:", 0x17},
      {7, 13, "Purchase Price:", 0x17},      {51, 13, "Book Value:", 0x17},
      {8, 14, "Purchase Date:", 0x17},       {39, 14, "Last Depreciation Date:", 0x17},
      {7, 15, "Residual Value:", 0x17},      {45, 15, "YTD Depreciation:", 0x17},
      {6, 16, "Tot Units/Yield:", 0x17},     {40, 16, "Last Yrs Depreciation:", 0x17},
      {6, 17, "Yield-Units/Per:", 0x17},     {35, 17, "Total To Date Depreciation:", 0x17},
      {13, 24, "F1", 0x1E},                  {15, 24, " - Help", 0x1A},
      {26, 24, "F2", 0x1E},                  {28, 24, " - Delete", 0x1A},
      {41, 24, "F3", 0x1E},                  {43, 24, " - Exit", 0x1A},
      {54, 24, "F4", 0x1E},                  {56, 24, " - Display Note", 0x1A},
      {33, 25, "F5", 0x1E},                  {35, 25, " - Change File", 0x1A},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(Text(l.col, l.row, std::strlen(l.text)), l.text) << l.col << "," << l.row;
    for (std::size_t i = 0; i < std::strlen(l.text); ++i)
      EXPECT_EQ(Attr(l.col + static_cast<int>(i), l.row), l.attr) << l.text;
  }
  // The shade (176, dark grey on light grey) on rows 3 and 23 and at the sides.
  for (auto [col, row] : {std::pair{1, 3}, {80, 3}, {1, 23}, {80, 23}, {3, 10}, {78, 10}, {15, 20}, {68, 21}}) {
    EXPECT_EQ(platform::GetCell(col, row), platform::MakeCell(176, 0x78)) << col << "," << row;
  }
  // The main box from column 4 to 77, rows 4 to 18, with its divider on row 6,
  // bright white on blue; the hint box from 16 to 67, rows 19 to 22, light red
  // on black and empty.
  struct Corner {
    int col, row;
    std::uint8_t ch, attr;
  } frame[] = {{4, 4, 0xC9, 0x1F},   {77, 4, 0xBB, 0x1F},  {4, 18, 0xC8, 0x1F},  {77, 18, 0xBC, 0x1F},
               {4, 6, 0xC7, 0x1F},   {77, 6, 0xB6, 0x1F},  {40, 6, 0xC4, 0x1F},  {40, 4, 0xCD, 0x1F},
               {4, 12, 0xBA, 0x1F},  {16, 19, 0xC9, 0x0C}, {67, 19, 0xBB, 0x0C}, {16, 22, 0xC8, 0x0C},
               {67, 22, 0xBC, 0x0C}, {16, 20, 0xBA, 0x0C}, {17, 20, ' ', 0x0C},  {66, 21, ' ', 0x0C}};
  for (const Corner& f : frame)
    EXPECT_EQ(platform::GetCell(f.col, f.row), platform::MakeCell(f.ch, f.attr)) << f.col << "," << f.row;
  // The field cells are blank on blue, ready for the field table.
  for (auto [col, row, len] : {std::tuple{23, 7, std::size_t{2}}, {54, 7, 5}, {60, 7, 1}, {23, 9, 30}, {24, 13, 13},
                               {64, 13, 13}, {63, 14, 8}, {63, 17, 13}, {23, 17, 11}})
    EXPECT_EQ(Text(col, row, len), std::string(len, ' ')) << col << "," << row;
}

TEST_F(ScreenImages, TheHelpScreensHoldTheirFramedLinesInTheirColours) {
  struct Box {
    const char* name;
    int left, top, right, bottom;
    std::uint8_t attr;
    int textCol, textRow;
    std::vector<std::string> lines;
  } boxes[] = {
      {"AACCT", 33, 5, 54, 9, 0x30, 35, 6, {"This is the account", "that was set up in", "the master file."}},
      {"ASSETNO", 8, 6, 37, 13, 0x20, 10, 7,
       {"This is a unique number", "assigned to this asset.", "It may be any combination",
        "of letters and numbers.", "The added digit will cause", "the assets to list together"}},
      {"MORE2", 42, 4, 76, 20, 0x0E, 49, 7,
       {"F1 - Help", "F2 - Delete Record", "F3 - Save and Exit", "F4 - Edit Memo", "F5 - Change Files",
        "F6 - Delete Memo", "F7 - Copy Previous Field", "F8 - Add New Record", "F9 - Save Record",
        "F10- Find Record", "^Y - Delete Field", "PgUp Previous Record", "PgDn Next Record"}},
  };
  for (const Box& b : boxes) {
    SetUp();
    screen::PopObjLib(browser::kHistoryScreens, browser::kHistoryScreensSize, b.name);
    ASSERT_EQ(base::ErrorCode, 0) << b.name;
    for (int row = b.top; row <= b.bottom; ++row)
      for (int col = b.left; col <= b.right; ++col) ASSERT_EQ(Attr(col, row), b.attr) << b.name;
    EXPECT_EQ(platform::CellChar(platform::GetCell(b.left, b.top)), 0xC9);
    EXPECT_EQ(platform::CellChar(platform::GetCell(b.right, b.bottom)), 0xBC);
    EXPECT_EQ(platform::GetCell(b.left - 1, b.top), kBack);
    EXPECT_EQ(platform::GetCell(b.right + 1, b.bottom), kBack);
    for (std::size_t i = 0; i < b.lines.size(); ++i)
      EXPECT_EQ(Text(b.textCol, b.textRow + static_cast<int>(i), b.lines[i].size()), b.lines[i]) << b.name;
    if (std::string(b.name) == "MORE2") {
      EXPECT_EQ(Text(52, 5, 12), "Special Keys");
    }
  }
}

TEST_F(ScreenImages, TheSelectionScreenLeavesThePromptPlacesInOneColour) {
  screen::ShowSqz(tools::SelectionScreen, tools::SelectionScreenSize);
  ASSERT_EQ(base::ErrorCode, 0);
  // The report writes its title on row 4 from column 20, its questions from
  // column 9 (rows 6 to 13) and 11 (rows 14 to 19), its hints on row 21: all
  // of that is blank in one colour, inside the frame.
  struct Place {
    int col, row, len;
  } places[] = {{20, 4, 37}, {9, 6, 56}, {9, 7, 40}, {9, 8, 54}, {9, 9, 25}, {9, 10, 36},
                {9, 11, 34}, {9, 13, 48}, {11, 14, 38}, {11, 17, 26}, {11, 19, 26}, {9, 21, 66}};
  for (const Place& p : places) {
    const auto len = static_cast<std::size_t>(p.len);
    EXPECT_EQ(Text(p.col, p.row, len), std::string(len, ' ')) << p.col << "," << p.row;

    for (int i = 0; i < p.len; ++i) EXPECT_EQ(Attr(p.col + i, p.row), 0x6E) << p.col + i << "," << p.row;
  }
  EXPECT_EQ(platform::CellChar(platform::GetCell(5, 3)), 0xC9);
  EXPECT_EQ(platform::CellChar(platform::GetCell(76, 22)), 0xBC);
}

}  // namespace

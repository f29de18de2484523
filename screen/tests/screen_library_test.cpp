/*
 * Checks that a named screen image is found in a library held in memory and drawn, and that
 * damaged or missing entries draw nothing. Library lays the block out byte by byte from one-cell
 * images, Pop hands a copy of it to PopObjLib, and the outcome is read from the global error code
 * and from the column on row 1 that changed. Both outlive a lookup, so Clear has to run before the
 * next one. Further tests cover the BCD and upper-case helpers and the freeing of disk library
 * slots.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/errors.h"
#include "platform/files.h"
#include "platform/video.h"
#include "screen/screen_library.h"
#include "tests/support/error_state.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::MakeCell;

constexpr platform::Cell kBack = 0x5F2E;

// A one-cell window image at (col, row) holding ch in 1Eh.
Bytes Tiny(int col, int row, std::uint8_t ch) {
  // Both corners are the same row and column, which makes the window one cell; the last two bytes
  // are that cell's character and attribute. The image is 14 bytes long.
  return {'S', 3, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row),
          static_cast<std::uint8_t>(col), 0, 0x70, 0x29, 0, 0, 0, ch, 0x1E};
}

struct Screen {
  std::string name;  // as stored: upper case, padded to 8 here
  Bytes image;
};

std::uint8_t Bcd(int pair) { return static_cast<std::uint8_t>((pair / 10) << 4 | pair % 10); }

// A library laid out by hand: header, 100 directory slots, the images.
Bytes Library(const std::vector<Screen>& screens, int count = -1) {
  // The header takes 46 bytes and the directory 100 slots of 15, so the first image starts at
  // 1546. Unused slots stay zero. More than 100 screens would write past the directory.
  Bytes lib(46 + 1500, 0);
  lib[0] = 2;
  lib[1] = 'S';
  lib[2] = 'L';
  lib[3] = 2;
  lib[4] = 17;
  // Its 17 characters match the length byte at 4 and fill bytes 5 to 21, right up to the count at
  // 22.
  const std::string date = "12/27/26 06:30 pm";
  std::copy(date.begin(), date.end(), lib.begin() + 5);
  const int n = count < 0 ? static_cast<int>(screens.size()) : count;
  base::PutLe16(&lib[22], static_cast<std::uint16_t>(n));
  lib[27] = 46;
  base::PutLe16(&lib[28], 1500);
  std::size_t offset = lib.size();
  for (std::size_t i = 0; i < screens.size(); ++i) {
    std::string name = screens[i].name;
    name.resize(8, ' ');
    std::uint8_t* e = lib.data() + 46 + 15 * i;
    std::copy(name.begin(), name.end(), e);
    // Three decimal pairs hold offsets up to 999999: 1546 is stored as 00 15 46, and the second
    // 14-byte image, at 1560, as 00 15 60.
    e[8] = Bcd(static_cast<int>(offset / 10000 % 100));
    e[9] = Bcd(static_cast<int>(offset / 100 % 100));
    e[10] = Bcd(static_cast<int>(offset % 100));
    const std::size_t size = screens[i].image.size();
    base::PutLe32(e + 11, static_cast<std::uint32_t>(size));
    offset += size;
  }
  for (const Screen& s : screens) lib.insert(lib.end(), s.image.begin(), s.image.end());
  return lib;
}

// The names must ascend, as the lookup relies on a sorted directory. QM300 has to stay last: the
// damage test patches its entry at 46 + 15 * 3 = 91.
const std::vector<Screen> kFour = {
    {"AACCT", Tiny(1, 1, 'a')}, {"ASSETNO", Tiny(2, 1, 'b')}, {"MORE2", Tiny(3, 1, 'c')}, {"QM300", Tiny(4, 1, 'd')}};

class ScreenLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessScreen();
    base::ShowErrors = false;
    Clear();
  }
  void TearDown() override {
    testsupport::ResetErrors(true);
  }
  static void Clear() {
    base::ErrorCode = 0;
    base::ErrorMsg.clear();
    FillScreen(kBack);
  }
  // Looks name up in a block of exactly the library's size.
  static void Pop(const Bytes& lib, const std::string& name) {
    // With a block of its own size, a read past the end leaves the allocation, where a memory
    // checker can notice it.
    std::vector<std::uint8_t> exact(lib);
    screen::PopObjLib(exact.data(), exact.size(), name);
  }
  // The column (1 to 4) showing a letter on row 1, 0 when none.
  static int Shown() {
    for (int col = 1; col <= 4; ++col)
      if (platform::GetCell(col, 1) != kBack) return col;
    return 0;
  }
};

TEST_F(ScreenLibrary, EveryNameIsFoundWhateverItsCaseAndBeyondItsEighthCharacter) {
  const Bytes lib = Library(kFour);
  // A name is cut or padded to eight characters before it is compared: "more2   extra" becomes
  // MORE2 and three blanks and is found, while QM300XYZW keeps its XYZ and is not.
  struct Case {
    const char* name;
    int col;
  } cases[] = {{"AACCT", 1}, {"ASSETNO", 2}, {"MORE2", 3}, {"QM300", 4},  {"qm300", 4},
               {"QM300XYZW", 0}, {"aacct", 1}, {"AssetNo", 2}, {"more2   extra", 3}};
  for (const Case& c : cases) {
    Clear();
    Pop(lib, c.name);
    if (c.col == 0) {
      EXPECT_EQ(base::ErrorCode, 2) << c.name;  // "QM300XYZ" is another name
    } else {
      EXPECT_EQ(base::ErrorCode, 0) << c.name << ": " << base::ErrorMsg;
      EXPECT_EQ(Shown(), c.col) << c.name;
    }
  }
  // Only the first eight characters count.
  Bytes longName = Library({{"QM300XYZ", Tiny(4, 1, 'd')}});
  Clear();
  Pop(longName, "QM300XYZW");
  EXPECT_EQ(base::ErrorCode, 0);
  EXPECT_EQ(Shown(), 4);
}

TEST_F(ScreenLibrary, AnAbsentNameIsReportedPaddedAndTheScreenStays) {
  const Bytes lib = Library(kFour);
  for (const char* name : {"QM301", "QM3", "A", "ZZZZZZZZ", "AAAAAAAA", ""}) {
    Clear();
    Pop(lib, name);
    std::string key = name;
    key.resize(8, ' ');
    EXPECT_EQ(base::ErrorCode, 2) << name;
    EXPECT_EQ(base::ErrorMsg, "ERROR: Screen " + key + " not found in linked screen library [PopObjLib]");
    EXPECT_EQ(Shown(), 0);
  }
}

TEST_F(ScreenLibrary, AnEmptyLibraryFindsNothing) {
  const Bytes lib = Library({});
  for (const char* name : {"AACCT", "", "        "}) {
    Clear();
    Pop(lib, name);
    EXPECT_EQ(base::ErrorCode, 2) << name;
  }
}

TEST_F(ScreenLibrary, AFullDirectoryOfAHundredNamesFindsEachOfThem) {
  std::vector<Screen> screens;
  for (int i = 0; i < 100; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "S%03d", i);
    screens.push_back({name, Tiny(1 + i % 4, 1, static_cast<std::uint8_t>('0' + i % 4))});
  }
  const Bytes lib = Library(screens);
  // Both ends and the middle of the directory. S100 below sorts behind S099, so the search must
  // stop at the last slot and not run on into the images.
  for (int i : {0, 1, 49, 50, 98, 99}) {
    Clear();
    char name[9];
    std::snprintf(name, sizeof name, "s%03d", i);
    Pop(lib, name);
    EXPECT_EQ(base::ErrorCode, 0) << name;
    EXPECT_EQ(Shown(), 1 + i % 4) << name;
  }
  Clear();
  Pop(lib, "S100");
  EXPECT_EQ(base::ErrorCode, 2);
}

TEST_F(ScreenLibrary, PackedBcdGivesItsDecimalValue) {
  // Digits above 9 are not refused but weighed like the others: 0Ah in the first byte is 10 x
  // 10000, and FFh in the last is 15 x 10 + 15 = 165.
  struct Case {
    std::uint8_t b[3];
    std::uint32_t value;
  } cases[] = {{{0x00, 0x15, 0x46}, 1546}, {{0x99, 0x99, 0x99}, 999999}, {{0x00, 0x00, 0x00}, 0},
               {{0x01, 0x02, 0x03}, 10203}, {{0x0A, 0x00, 0x00}, 100000}, {{0x00, 0x00, 0xFF}, 165}};
  for (const Case& c : cases) EXPECT_EQ(screen::BcdToLong(c.b), c.value);
}

TEST_F(ScreenLibrary, UpCaseIntlFollowsTheCodePageRule) {
  const std::pair<unsigned char, unsigned char> cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
      {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE1, 0xE1}};
  for (auto [in, out] : cases)
    EXPECT_EQ(static_cast<unsigned char>(screen::UpCaseIntl(static_cast<char>(in))), out) << int(in);
}

TEST_F(ScreenLibrary, DamagedLibrariesAreRefusedWithoutReadingPastThem) {
  // QM300's image lies at 1588 in a block of 1602 bytes, so a size of 200 would end at 1788. The
  // cut to 1000 bytes still holds its entry but not the whole directory, and is refused all the
  // same. The bad image spans four columns with data for fewer.
  Bytes tooMany = Library(kFour);
  tooMany[22] = 101;
  Bytes offsetPast = Library(kFour);
  offsetPast[46 + 15 * 3 + 8] = 0x99;  // QM300 at 990000 and more
  Bytes sizePast = Library(kFour);
  sizePast[46 + 15 * 3 + 11] = 200;
  Bytes cutDirectory = Library(kFour);
  cutDirectory.resize(1000);
  Bytes badImage = Library({{"QM300", {'S', 3, 1, 1, 1, 4, 0, 0, 0, 0, 0, 0, 9, 0xFF}}});
  struct Case {
    const char* what;
    Bytes lib;
  } cases[] = {{"count above 100", tooMany},
               {"image offset past the end", offsetPast},
               {"image size past the end", sizePast},
               {"directory cut short", cutDirectory},
               {"image damaged", badImage}};
  for (const Case& c : cases) {
    Clear();
    Pop(c.lib, "QM300");
    EXPECT_EQ(base::ErrorCode, 13) << c.what;
    EXPECT_EQ(Shown(), 0) << c.what;
  }
}

TEST_F(ScreenLibrary, AnUnsortedDirectoryMissesNamesButNeverFails) {
  // Which names are found depends on the path of the search, so either result passes, but no other
  // error may come up.
  const Bytes lib = Library({{"ZZZ", Tiny(1, 1, 'z')}, {"AAA", Tiny(2, 1, 'a')}, {"MMM", Tiny(3, 1, 'm')}});
  for (const char* name : {"ZZZ", "AAA", "MMM", "QQQ"}) {
    Clear();
    Pop(lib, name);
    EXPECT_TRUE(base::ErrorCode == 0 || base::ErrorCode == 2) << name;
  }
}

TEST_F(ScreenLibrary, FreeingASlotClosesItsFileAndEmptiesIt) {
  testsupport::TempDir tmp("screen-lib-");
  int h = -1;
  ASSERT_EQ(platform::FileCreate(tmp.Path("slot.SL"), h), 0);
  auto* lib = new screen::DiskScreenLib;
  lib->Header.assign(46, '\0');
  lib->File = h;
  lib->FileOpen = true;
  lib->Loaded = true;
  screen::DiskScreenLibs[2] = lib;
  // Slot numbers count from 1, so 3 means index 2. A loaded library passes to FreeScreenLib; the
  // one not loaded stays with the test, which empties the slot and deletes it.
  screen::FreeScreenLib(3);
  EXPECT_EQ(screen::DiskScreenLibs[2], nullptr);
  EXPECT_NE(platform::FileClose(h), 0);  // already closed
  // A slot whose library was never loaded is left alone; so are numbers off the table.
  auto* half = new screen::DiskScreenLib;
  screen::DiskScreenLibs[0] = half;
  screen::FreeScreenLib(1);
  EXPECT_EQ(screen::DiskScreenLibs[0], half);
  screen::FreeScreenLib(0);
  screen::FreeScreenLib(11);
  screen::DiskScreenLibs[0] = nullptr;
  delete half;
}

}  // namespace

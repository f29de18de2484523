// sqz_encode: writes squeezed screen images and screen libraries from plain
// text sources, so that the screens of the system are kept as text.
//
//   sqz_encode image SOURCE OUT.SQZ         one image file
//   sqz_encode library OUT SOURCE...        a screen library of the sources
//   sqz_encode array NAMESPACE NAME IN OUT  IN's bytes as a constant array in
//                                           a C++ source (NAME and NAME##Size)
//
// A source (UTF-8, '#' starts a comment line) holds settings, one per line,
// then its sections:
//   name QM300              library name (at most 8 characters)
//   type 3 | 4              image format
//   rows TOP BOTTOM         the rectangle's rows
//   cols LEFT RIGHT         and columns
//   mode N                  type 4: 0 window, 1 (24 rows), 2 (25), 3 (43),
//                           4 (50), 6 (66) full screen; type 3: a rectangle of
//                           24 x 80 is the full screen, any other a window
//   border N                border and spare-line colour (0-15)
//   bar HH                  menu-bar attribute, hex
//   blink on | off          blinking or bright backgrounds
//   menu TOP LEFT BOTTOM RIGHT   the image has a menu over that rectangle
//   legend                  lines "K HH": key character K stands for attribute HH
//   text                    one line per row of the rectangle: its characters
//                           (code page 437 glyphs; a short line is padded with
//                           blanks)
//   attr                    one line per row: a legend key per cell
// The cells are coded by the format's rules: runs of three or more equal
// cells, literals for cells in attributes 00h and FFh, single cells
// otherwise; a window's tokens stay within its rows, a full screen's run on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/str_utils.h"
#include "platform/presenter.h"
#include "screen/screen_library.h"
#include "screen/sqz_image.h"

namespace {

struct Source {
  std::string file;
  std::string name;
  int type = 3, mode = 0;
  int top = 0, bottom = 0, left = 0, right = 0;
  int border = 0, bar = 0x70;
  bool blink = true;
  bool menu = false;
  int menuRect[4] = {0, 0, 0, 0};
  std::vector<std::string> text;  // code page 437 bytes per row
  std::vector<std::string> attr;  // legend keys per row
  std::map<char, int> legend;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  std::cerr << "sqz_encode: " << where << ": " << what << "\n";
  std::exit(1);
}

// UTF-8 to code page 437, one byte per character.
std::string ToCp437(const std::string& line, const std::string& where) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    char32_t u = b;
    std::size_t extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    if (extra) u = b & (0x3Fu >> extra);
    if (extra && i + extra >= line.size()) Fail(where, "cut UTF-8 character");
    for (std::size_t k = 1; k <= extra; ++k) u = (u << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    i += 1 + extra;
    const int c = platform::Cp437FromUnicode(u);
    if (c < 0) Fail(where, "character without a code-page-437 glyph");
    out += static_cast<char>(c);
  }
  return out;
}

Source ReadSource(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail(file, "cannot be read");
  Source s;
  s.file = file;
  std::string line, section;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = file + ":" + std::to_string(lineNo);
    if (section == "text" || section == "attr") {
      if (line == "attr" || line == "end") {
        section = line;
        continue;
      }
      if (section == "text") s.text.push_back(ToCp437(line, where));
      else s.attr.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (section == "legend" && key.size() == 1 && key != "#") {
      std::string hex;
      words >> hex;
      s.legend[key[0]] = std::stoi(hex, nullptr, 16);
      continue;
    }
    if (key == "legend" || key == "text") {
      section = key;
    } else if (key == "name") {
      words >> s.name;
    } else if (key == "type") {
      words >> s.type;
    } else if (key == "rows") {
      words >> s.top >> s.bottom;
    } else if (key == "cols") {
      words >> s.left >> s.right;
    } else if (key == "mode") {
      words >> s.mode;
    } else if (key == "border") {
      words >> s.border;
    } else if (key == "bar") {
      std::string hex;
      words >> hex;
      s.bar = std::stoi(hex, nullptr, 16);
    } else if (key == "blink") {
      std::string v;
      words >> v;
      s.blink = v == "on";
    } else if (key == "menu") {
      s.menu = true;
      for (int& v : s.menuRect) words >> v;
    } else {
      Fail(where, "unknown setting " + key);
    }
    if (!words && key != "legend" && key != "text") Fail(where, "setting without its value");
  }
  const int height = s.bottom - s.top + 1, width = s.right - s.left + 1;
  if (s.type != 3 && s.type != 4) Fail(file, "type must be 3 or 4");
  if (s.top < 1 || height < 1 || s.left < 1 || width < 1 || s.right > 80) Fail(file, "bad rectangle");
  if (s.name.size() > 8) Fail(file, "name longer than 8 characters");
  if (static_cast<int>(s.text.size()) != height || static_cast<int>(s.attr.size()) != height)
    Fail(file, "text and attr need one line per row (" + std::to_string(height) + ")");
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    if (static_cast<int>(s.text[r].size()) > width) Fail(file, "text row " + std::to_string(r + 1) + " too long");
    s.text[r].resize(static_cast<std::size_t>(width), ' ');
    if (static_cast<int>(s.attr[r].size()) != width)
      Fail(file, "attr row " + std::to_string(r + 1) + " must have " + std::to_string(width) + " keys");
    for (char k : s.attr[r])
      if (!s.legend.count(k)) Fail(file, std::string("attr key '") + k + "' not in the legend");
  }
  return s;
}

int FullRows(int mode) {
  switch (mode) {
    case 1: return 24;
    case 2: return 25;
    case 3: return 43;
    case 4: return 50;
    case 6: return 66;
    default: return 0;
  }
}

// Little-endian words appended to out.
void Put16(std::string& out, int v) {
  std::uint8_t b[2];
  base::PutLe16(b, static_cast<std::uint16_t>(v));
  out.append(reinterpret_cast<const char*>(b), sizeof b);
}

void Put32(std::string& out, std::size_t v) {
  std::uint8_t b[4];
  base::PutLe32(b, static_cast<std::uint32_t>(v));
  out.append(reinterpret_cast<const char*>(b), sizeof b);
}

// The tokens of cells (character, attribute pairs).
void EncodeCells(const std::vector<std::uint16_t>& cells, std::string& out) {
  auto attrOf = [](std::uint16_t c) { return c >> 8; };
  auto special = [&](std::uint16_t c) { return attrOf(c) == 0x00 || attrOf(c) == 0xFF; };
  auto word = [&](std::uint16_t c) { Put16(out, c); };
  auto runAt = [&](std::size_t i) {
    std::size_t j = i;
    while (j < cells.size() && cells[j] == cells[i] && j - i < 255) ++j;
    return j - i;
  };
  std::size_t i = 0;
  while (i < cells.size()) {
    const std::size_t run = runAt(i);
    if (run >= 3 || (run == 2 && special(cells[i]))) {
      out += static_cast<char>(run);
      out += static_cast<char>(0xFF);
      word(cells[i]);
      i += run;
    } else if (special(cells[i])) {
      std::size_t j = i;
      while (j < cells.size() && j - i < 255 && special(cells[j]) && runAt(j) < 2) ++j;
      out += static_cast<char>(j - i);
      out += static_cast<char>(0x00);
      for (; i < j; ++i) word(cells[i]);
    } else {
      word(cells[i]);
      ++i;
    }
  }
}

std::string EncodeImage(const Source& s) {
  const int height = s.bottom - s.top + 1, width = s.right - s.left + 1;
  const bool full = s.type == 3 ? height * width == 1920 : s.mode != 0;
  if (s.type == 4 && s.mode != 0 && (FullRows(s.mode) == 0 || width != 80 || height != FullRows(s.mode)))
    Fail(s.file, "a full screen of this mode needs 80 columns and its rows");
  if (s.type == 3 && full && width != 80) Fail(s.file, "a 24-row screen needs 80 columns");
  std::string stream;
  std::vector<std::uint16_t> cells;
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    std::vector<std::uint16_t> row;
    for (std::size_t c = 0; c < static_cast<std::size_t>(width); ++c)
      row.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(s.text[r][c]) |
                                               s.legend.at(s.attr[r][c]) << 8));
    if (full) cells.insert(cells.end(), row.begin(), row.end());
    else EncodeCells(row, stream);
  }
  if (full) EncodeCells(cells, stream);

  std::string out;
  if (s.type == 3) {
    out += 'S';
    out += static_cast<char>(3);
    for (int v : {s.top, s.left, s.bottom, s.right, s.border, s.bar}) out += static_cast<char>(v);
    out += static_cast<char>(s.blink ? 0x29 : 0x09);
    out += std::string(2, '\0');
    out += static_cast<char>(s.menu ? 1 : 0);
    out += stream;
    if (s.menu)
      for (int v : s.menuRect) out += static_cast<char>(v);
  } else {
    out += 'S';
    out += static_cast<char>(4);
    Put16(out, static_cast<int>(screen::kSqzHeader4Size));
    Put16(out, static_cast<int>(stream.size()));
    Put16(out, static_cast<int>(screen::kSqzHeader4Size + stream.size()));
    Put16(out, 0);
    out += std::string(11, '\0');
    for (int v : {s.mode, s.top, s.left, s.bottom, s.right, s.border}) out += static_cast<char>(v);
    out += static_cast<char>(s.blink ? 0 : 1);
    for (int v : s.menuRect) out += static_cast<char>(v);
    out += static_cast<char>(s.menu ? 1 : 0);
    out += static_cast<char>(s.bar);
    out += stream;
  }
  if (out.size() > screen::kMaxSqzSize) Fail(s.file, "image larger than 64 KB");
  return out;
}

void Bcd3(std::string& out, std::size_t v) {
  for (std::size_t div : {10000u, 100u, 1u}) {
    const int pair = static_cast<int>(v / div % 100);
    out += static_cast<char>((pair / 10) << 4 | pair % 10);
  }
}

std::string BuildLibrary(std::vector<Source> sources) {
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    std::string x = a.name, y = b.name;
    x.resize(8, ' ');
    y.resize(8, ' ');
    return x < y;
  });
  if (sources.size() > screen::kLibSlots) Fail("library", "more than 100 screens");
  std::vector<std::string> images;
  std::size_t total = screen::kLibImagesStart;
  for (const Source& s : sources) {
    if (s.name.empty()) Fail(s.file, "a library screen needs a name");
    images.push_back(EncodeImage(s));
    total += images.back().size();
  }
  if (total > screen::kMaxSqzSize) Fail("library", "larger than 64 KB");

  std::string lib;
  lib += '\x02';
  lib += "SL";
  lib += '\x02';
  char date[32];
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  const int hour12 = t->tm_hour % 12 == 0 ? 12 : t->tm_hour % 12;
  std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d %s", t->tm_mon + 1, t->tm_mday, t->tm_year % 100,
                hour12, t->tm_min, t->tm_hour < 12 ? "am" : "pm");
  lib += '\x11';
  lib += std::string(date, 17);
  Put16(lib, static_cast<int>(sources.size()));
  Bcd3(lib, total);
  lib += static_cast<char>(screen::kLibHeaderSize);
  Put16(lib, static_cast<int>(screen::kLibDirSize));
  lib += std::string(16, '\0');

  std::string dir;
  std::size_t offset = screen::kLibImagesStart;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::string name = base::UpperAscii(sources[i].name);
    name.resize(8, ' ');
    dir += name;
    Bcd3(dir, offset);
    const std::size_t size = images[i].size();
    Put32(dir, size);
    offset += size;
  }
  dir.resize(screen::kLibDirSize, '\0');
  lib += dir;
  for (const std::string& im : images) lib += im;
  return lib;
}

void WriteFile(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail(file, "cannot be written");
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be read");
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string CppArray(const std::string& ns, const std::string& symbol, const std::string& from,
                     const std::string& bytes) {
  std::string out = "// Written by sqz_encode from " + from + "; not to be edited.\n";
  out += "#include <cstddef>\n#include <cstdint>\n\nnamespace " + ns + " {\n\n";
  out += "extern const std::uint8_t " + symbol + "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out += "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", static_cast<unsigned char>(bytes[i]));
    out += hex;
  }
  out += "\n};\nextern const std::size_t " + symbol + "Size = " + std::to_string(bytes.size()) + ";\n\n}  // namespace " +
         ns + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "image") {
    WriteFile(args[2], EncodeImage(ReadSource(args[1])));
  } else if (args.size() >= 3 && args[0] == "library") {
    std::vector<Source> sources;
    for (std::size_t i = 2; i < args.size(); ++i) sources.push_back(ReadSource(args[i]));
    WriteFile(args[1], BuildLibrary(sources));
  } else if (args.size() == 5 && args[0] == "array") {
    WriteFile(args[4], CppArray(args[1], args[2], args[3].substr(args[3].find_last_of('/') + 1), ReadFile(args[3])));
  } else {
    std::cerr << "usage: sqz_encode image SOURCE OUT | library OUT SOURCE... | array NAMESPACE NAME IN OUT\n";
    return 2;
  }
  return 0;
}

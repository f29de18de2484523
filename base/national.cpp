#include "base/national.h"

#include <cstdlib>

#include "base/str_utils.h"
#include "platform/clock.h"

namespace base {

std::uint8_t CountryCode = 0;
std::uint8_t DateFormat = 0;
bool CenturyOn = false;
char DecimalChar = '.';
char ThousandsChar = ',';

std::uint8_t PrinterCount = 0, SerialPortCount = 0, FloppyDriveCount = 0;
std::uint16_t MemorySizeKB = 0;
std::string DosVersionText;

namespace {

// The national setting of a DOS country code; 0 for every other country.
std::uint8_t CountryFor(unsigned code) {
  switch (code) {
    case 33: return 4;
    case 34: return 6;
    case 39: return 3;
    case 44: return 2;
    case 49: return 5;
    default: return 0;
  }
}

// The country number written after "COUNTRY=": its first three characters,
// leading zeros and trailing blanks dropped; 0 when they are not a number.
unsigned CountryFromText(std::string_view text) {
  std::string_view digits = text.substr(0, 3);
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '0')) digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  if (digits.empty()) return 0;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

bool IsDirSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Splits name into the directory and name part and the extension (from the
// last point after the directory, point included; empty when none).
void SplitExt(std::string_view name, std::string_view& stem, std::string_view& ext) {
  std::size_t start = 0;
  for (std::size_t i = name.size(); i > 0; --i) {
    if (IsDirSeparator(name[i - 1])) {
      start = i;
      break;
    }
  }
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot >= start) {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  } else {
    stem = name;
    ext = {};
  }
}

}  // namespace

std::uint16_t DosCountryCode() { return 0; }

void SetCountryFormats() {
  unsigned code = DosCountryCode();
  std::string s;
  if (const char* value = std::getenv("COUNTRY"); value != nullptr && *value != '\0') {
    s = std::string("COUNTRY=") + value;
  }
  std::string packed;
  for (char c : s) {
    if (c != ' ') packed += c;
  }
  const std::size_t at = packed.find("COUNTRY=");
  if (at != std::string::npos) code = CountryFromText(std::string_view(packed).substr(at + 8));
  CountryCode = CountryFor(code);
  DateFormat = CountryCode;
  if (CountryCode >= 3 && CountryCode <= 6) {
    DecimalChar = ',';
    ThousandsChar = '.';
  } else {
    DecimalChar = '.';
    ThousandsChar = ',';
  }
}

void ReadEquipment() {
  // No equipment word, memory size or DOS version here: the facts stay 0.
  PrinterCount = 0;
  SerialPortCount = 0;
  FloppyDriveCount = 0;
  MemorySizeKB = 0;
  DosVersionText.clear();
}

std::string CenturyText() {
  std::string year = std::to_string(platform::Now().year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year.substr(0, 2);
}

std::string TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Names are not cut: paths here may be longer than DOS allowed.
std::string StripExt(std::string_view name) {
  std::string_view stem, ext;
  SplitExt(name, stem, ext);
  return std::string(stem);
}

std::string DefaultExt(std::string_view name, std::string_view ext) {
  std::string_view stem, own;
  SplitExt(name, stem, own);
  if (!own.empty()) return std::string(name);
  std::string result(name);
  result += '.';
  result.append(ext.substr(0, 3));
  return result;
}

std::string ForceExt(std::string_view name, std::string_view ext) {
  std::string result = StripExt(name);
  result += '.';
  result.append(ext.substr(0, 3));
  return result;
}

std::string ForceExtInCase(std::string_view name, std::string_view ext) {
  std::string_view stem, own;
  SplitExt(name, stem, own);
  if (!own.empty()) own.remove_prefix(1);  // the point
  std::string result(stem);
  result += '.';
  ext = ext.substr(0, 3);
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    char like = i < own.size() ? own[i] : '\0';
    if (like >= 'a' && like <= 'z' && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (like >= 'A' && like <= 'Z') c = UpperAsciiChar(c);
    result += c;
  }
  return result;
}

}  // namespace base

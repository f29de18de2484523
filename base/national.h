// National settings (country code, date format, separators), the equipment
// facts read at start-up, and the small file-name and blank-trimming routines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

extern std::uint8_t CountryCode;  // 0 to 6
extern std::uint8_t DateFormat;   // 0 to 6
extern bool CenturyOn;            // four-digit years
extern char DecimalChar;
extern char ThousandsChar;

// Equipment facts (no routine of the programs reads them).
extern std::uint8_t PrinterCount, SerialPortCount, FloppyDriveCount;
extern std::uint16_t MemorySizeKB;
extern std::string DosVersionText;

void SetCountryFormats();
std::uint16_t DosCountryCode();  // 0 on this platform
void ReadEquipment();
std::string CenturyText();       // first two digits of the current year

std::string TrimTrailingBlanks(std::string_view s);
std::string StripExt(std::string_view name);
std::string DefaultExt(std::string_view name, std::string_view ext);
std::string ForceExt(std::string_view name, std::string_view ext);
// ForceExt with each letter of ext in the case of the letter at the same
// place of name's own extension ("hist.dbf" and "DBT" give "hist.dbt"); as
// ext is where name has no extension or no letter there.
std::string ForceExtInCase(std::string_view name, std::string_view ext);

}  // namespace base

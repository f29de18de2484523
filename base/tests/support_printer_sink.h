// The LPT1 sink of the printer tests: a file in a temporary folder of its own.
#pragma once
#include <memory>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

struct PrinterSink {
  std::shared_ptr<TempDir> tmp;
  std::string dir;   // the temporary folder
  std::string file;  // the sink file in it, named by LPT1
};

// Makes the folder and names the sink in LPT1; starts the headless screen with
// the text window reset, no keys waiting, every printer port closed, and a
// clear error state with errors not shown. False when no folder can be made.
bool StartPrinterSink(const char* prefix, PrinterSink& sink);
// Unsets LPT1 and removes the folder.
void RemovePrinterSink(PrinterSink& sink);
// Closes the ports and gives every byte the sink file holds.
std::string Printed(const PrinterSink& sink);
// s padded with blanks to a whole screen row.
std::string Padded(const std::string& s);

}  // namespace testsupport

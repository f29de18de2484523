/*
 * Keeps the table of open work areas and answers questions about it through base::CurrentArea,
 * which Select changes and CurrentWorkArea turns into a record. Nothing here opens, closes or
 * frees a table: the functions only read the slots of Areas. Failures go through SetDbfError or
 * SetDamagedTableError into the shared error state, so callers look there or at the bool returned.
 */
#include "engine/work_area.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "base/error_codes.h"
#include "base/errors.h"

namespace engine {
namespace {

// The same file, also when reached by another name (a link).
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as a different file.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::array<WorkArea*, 36> Areas{};

bool DeletedOn = false;
bool TalkOn = false;
bool SpinnerOn = false;
bool SafetyOn = false;
bool FlushOn = false;
bool RecountOnOpen = false;
platform::OpenMode FileOpenMode = platform::OpenMode::ReadWrite;

WorkArea* CurrentWorkArea() {
  unsigned n = base::CurrentArea;
  // The bound matters because CurrentArea can be set without Select: 35 reaches the last slot, 36
  // gives nullptr.
  return n < Areas.size() ? Areas[n] : nullptr;
}

void Set_Errors_On() { base::ShowErrors = true; }
void Set_Errors_Off() { base::ShowErrors = false; }
void Set_Deleted_On() { DeletedOn = true; }
void Set_Talk_Off() { TalkOn = false; }
void Set_Spinner_On() { SpinnerOn = true; }
void Set_Spinner_Off() { SpinnerOn = false; }

void SetDbfError(int code, std::string_view text) { base::SetBaseError(code, text); }

void SetDamagedTableError(std::string_view text) {
  base::SetBaseErrorHeaded(base::kErrCorrupted, "Corrupted database file", text);
}

void Select(std::uint8_t n) {
  base::ErrorCode = 0;
  if (n == 0) {
    // Finding a free area does not reserve it: until a table is opened there, a second Select(0)
    // picks the same one.
    for (std::size_t i = 1; i <= kLastUserArea; ++i) {
      if (Areas[i] == nullptr) {
        base::CurrentArea = static_cast<std::uint8_t>(i);
        return;
      }
    }
    SetDbfError(base::kErrInvalidParameter, "No free workarea available [Select(0)]");
    return;
  }
  // Refuses 34 and 35 too, although Areas has slots for them; 100 is reported as Select(10).
  if (n > kLastUserArea) {
    // The number's text is cut to its first two digits.
    SetDbfError(base::kErrInvalidParameter,
                "Invalid workarea selected = [Select(" + std::to_string(n).substr(0, 2) + ")]");
    return;
  }
  base::CurrentArea = n;
}

bool CheckDbInUse(std::string_view routine) {
  // With a table open, an earlier ErrorCode is left standing.
  if (CurrentWorkArea() != nullptr) return false;
  SetDbfError(base::kErrNoDatabase,
              "No database in use [" + std::string(routine) + "]  WorkArea = " + std::to_string(base::CurrentArea));
  return true;
}

namespace {

// Error 214 when an area of 1 to last other than skip holds fullPath.
bool HeldInAreas(const std::string& fullPath, std::string_view routine, std::size_t last, std::size_t skip) {
  for (std::size_t i = 1; i <= last; ++i) {
    if (i == skip || Areas[i] == nullptr) continue;
    if (SameFile(Areas[i]->Path, fullPath)) {
      SetDbfError(base::kErrFileInUse, "File: " + fullPath + " is already in use. [" + std::string(routine) + "]");
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsFileInUse(const std::string& fullPath, std::string_view routine) {
  return HeldInAreas(fullPath, routine, kLastUserArea, base::CurrentArea);
}

bool IsFileOpenAnywhere(const std::string& fullPath, std::string_view routine) {
  // The scan starts at 1, so skip 0 leaves out no area.
  return HeldInAreas(fullPath, routine, kCopyArea, 0);
}

std::string CurrentDbfName() {
  const WorkArea* a = CurrentWorkArea();
  return a ? a->Path : std::string();
}

std::string CurrentAlias() {
  const WorkArea* a = CurrentWorkArea();
  return a ? a->Alias : std::string();
}

}  // namespace engine

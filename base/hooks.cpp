/*
 * Defines the shared slots and flags; all but CurrentArea start null or false, so an unfilled slot
 * can be told from a filled one.
 */
#include "base/hooks.h"

namespace base {

IndexHooksTable IndexHooks;
TableHooksTable TableHooks;
bool IndexUnitPresent = false;

void (*MemoFieldHook)(std::int32_t& block, const std::string& options) = nullptr;
void (*EditMemoProc)(const std::string& options) = nullptr;
bool EditUnitPresent = false;
void (*HelpProc)(std::uint8_t& scan) = nullptr;
void (*IdleHook)() = nullptr;
void (*ProgressHook)() = nullptr;

std::uint8_t CurrentArea = 1;

}  // namespace base

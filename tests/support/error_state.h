// The shared error state put to a known state between tests: no error, no
// message, no error hook, no wait after an error; errors shown (a program's
// default) or not (a test that looks at ErrorCode itself).
#pragma once
#include "base/errors.h"

namespace testsupport {

inline void ResetErrors(bool shown) {
  base::ErrorCode = 0;
  base::ErrorMsg.clear();
  base::ShowErrors = shown;
  base::WaitAfterError = false;
  base::ErrorHook = nullptr;
}

}  // namespace testsupport

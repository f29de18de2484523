// The screen tests' start: a headless 25-row colour screen in its start-up
// state; with StartScreenTest also no keys waiting and the error state clear,
// errors not shown.
#pragma once
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "platform/video.h"
#include "tests/support/error_state.h"

inline void StartHeadlessScreen() {
  platform::StartPresenter(platform::PresenterKind::Headless);
  platform::SetMonoDisplay(false);
  platform::SetVideoRows(25);
  platform::ResetTextWindow();
}

inline void StartScreenTest() {
  StartHeadlessScreen();
  platform::FlushKeys();
  testsupport::ResetErrors(false);
}

// Every cell of the 25 rows set to cell.
inline void FillScreen(platform::Cell cell) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) platform::PutCell(col, row, cell);
}

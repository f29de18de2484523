// The screen tests' start: a headless 25-row colour screen in its start-up
// state.
#pragma once
#include "platform/presenter.h"
#include "platform/textwin.h"
#include "platform/video.h"

inline void StartHeadlessScreen() {
  platform::StartPresenter(platform::PresenterKind::Headless);
  platform::SetMonoDisplay(false);
  platform::SetVideoRows(25);
  platform::ResetTextWindow();
}

#pragma once
// The screen information service on Qt's screens.
//
// Threads: GUI thread only.

#include "services/ScreenInfo.h"

class QtScreenInfo final : public ScreenInfo {
 public:
  std::vector<Screen> screens() const override;
};

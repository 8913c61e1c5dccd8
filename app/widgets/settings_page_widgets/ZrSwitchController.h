#pragma once
// The state of one ON/OFF row of the global settings page, registered in
// the window's controller registry under the row's label: every row built
// with that label shares it, also after the row is gone.
//
// Threads: GUI thread only.

#include "runtime/Observable.h"

class ZrSwitchController {
 public:
  zr::Observable<bool> isOn{false};

  void toggleSwitch() { isOn.set(!isOn.value()); }
};

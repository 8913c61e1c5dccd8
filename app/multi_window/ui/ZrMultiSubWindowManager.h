#pragma once
// The start of a settings window's instance: from its argument list
// ("multi_window", its id, the creation text) it reads the window's kind,
// title and model snapshot and builds the window's root widget.
//
// Threads: GUI thread of the window's instance only.

#include <QStringList>

namespace zr {
class Instance;
}
class ZrGlobalSettingWindow;

class ZrMultiSubWindowManager {
 public:
  // The root widget, owned by the caller; null when the creation text does
  // not read (not JSON, an unknown kind, data the model refuses): the
  // window then stays empty. The fault is logged.
  ZrGlobalSettingWindow* createWindowEntity(zr::Instance& instance, const QStringList& arguments) const;
};

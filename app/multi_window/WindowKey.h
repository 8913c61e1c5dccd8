#pragma once
// The kinds of settings window and what the main window knows of one open
// window. A kind's text form is "WindowKey." and the member name; a window
// is created from the text of its kind.
//
// Threads: plain values; any thread.

#include <QSizeF>
#include <QString>

#include "model/ZrEnumText.h"

enum class WindowKey { globalSettings, globalEQ, globalFW, patchSettings, globalAbout, globalHistory };

const ZrEnumTable<WindowKey>& windowKeyTable();
// "WindowKey.globalEQ".
QString windowKeyText(WindowKey key);

struct WindowInfo {
  WindowKey windowKey = WindowKey::globalSettings;
  int windowId = -1;  // until the window exists
  QString title;      // a translation key
  QSizeF windowSize;  // fixed

  // Title and size of the kind.
  static WindowInfo of(WindowKey key);
};

/*
 * Maps each settings window kind to its text form and to the title and fixed size a new window of
 * that kind gets. The manager builds a window's creation text from both.
 */
#include "multi_window/WindowKey.h"

const ZrEnumTable<WindowKey>& windowKeyTable() {
  // One table built on first use, pairing every enum member with its member name; enumText adds
  // the "WindowKey." prefix.
  static const ZrEnumTable<WindowKey> table{QStringLiteral("WindowKey"),
                                            {{WindowKey::globalSettings, QStringLiteral("globalSettings")},
                                             {WindowKey::globalEQ, QStringLiteral("globalEQ")},
                                             {WindowKey::globalFW, QStringLiteral("globalFW")},
                                             {WindowKey::patchSettings, QStringLiteral("patchSettings")},
                                             {WindowKey::globalAbout, QStringLiteral("globalAbout")},
                                             {WindowKey::globalHistory, QStringLiteral("globalHistory")}}};
  return table;
}

// For example, WindowKey::globalFW gives "WindowKey.globalFW".
QString windowKeyText(WindowKey key) { return enumText(windowKeyTable(), key); }

// Starts from a default WindowInfo, so windowId stays -1 and only title and size vary by kind;
// globalHistory keeps an empty title and an empty size.
WindowInfo WindowInfo::of(WindowKey key) {
  WindowInfo info;
  info.windowKey = key;
  switch (key) {
    case WindowKey::globalSettings:
      info.title = QStringLiteral("Global Settings");
      info.windowSize = QSizeF(680, 980);
      break;
    case WindowKey::globalEQ:
      info.title = QStringLiteral("Global EQ");
      info.windowSize = QSizeF(700, 664);
      break;
    case WindowKey::globalFW:
      info.title = QStringLiteral("Firmware Update");
      info.windowSize = QSizeF(680, 570);
      break;
    case WindowKey::patchSettings:
      info.title = QStringLiteral("Preset Settings");
      info.windowSize = QSizeF(740, 540);
      break;
    case WindowKey::globalAbout:
      info.title = QStringLiteral("About");
      info.windowSize = QSizeF(600, 430);
      break;
    case WindowKey::globalHistory:
      // Never created: the kind exists for the creation text's look-up only.
      break;
  }
  return info;
}

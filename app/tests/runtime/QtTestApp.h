#pragma once
// One QApplication for the whole test program (offscreen platform). It is
// never destroyed: Qt's own statics (QTest's input devices) outlive main().

#include <QApplication>

inline QApplication& qtTestApp() {
  static int argc = 1;
  static char name[] = "runtime_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

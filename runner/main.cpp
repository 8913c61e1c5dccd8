// The program: the main window, and the end of the process when the last
// window closes.

#include <QApplication>

#include "MainWindow.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Korvane II PRO"));
  QApplication::setQuitOnLastWindowClosed(true);
  MainWindow window;
  if (!window.hasContent()) return 1;
  return QApplication::exec();
}

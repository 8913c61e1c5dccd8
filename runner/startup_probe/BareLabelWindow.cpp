// The yardstick of scripts/startup.sh: the least a Qt Widgets program does to
// show a window of the main window's size, measured by the same probe.

#include <QApplication>
#include <QLabel>

#include "StartupProbe.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Korvane II PRO"));
  label.resize(1400, 740);
  const std::unique_ptr<StartupProbe> probe = StartupProbe::fromEnvironment(label);
  label.show();
  if (probe != nullptr) probe->ready();
  return QApplication::exec();
}

// The program: the main window, and the end of the process when the last
// window closes.

#include <QApplication>

#include <optional>

#include "MainWindow.h"
#include "StartupProbe.h"
#include "StartupWarmUp.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "runtime/Instance.h"

int main(int argc, char* argv[]) {
  std::optional<StartupWarmUp> warmUp(std::in_place);
  QApplication application(argc, argv);
  warmUp.reset();  // read by now; the window is built next
  QApplication::setApplicationName(QStringLiteral("Korvane II PRO"));
  QApplication::setQuitOnLastWindowClosed(true);
  MainWindow window;
  if (!window.hasContent()) return 1;

  // Measured start-up: the program has loaded what it shows once the
  // after-connect load has finished and the editor is up.
  const std::unique_ptr<StartupProbe> probe = StartupProbe::fromEnvironment(window);
  zr::Subscription loaded;
  if (probe != nullptr) {
    loaded = window.instance().controllers().find<ConnectionStatusController>().status.onChanged(
        [&probe](ConnectionStatus status) {
          if (status == ConnectionStatus::connected) probe->ready();
        });
  }
  return QApplication::exec();
}

// The program: the main window, and the end of the process when the last
// window closes.

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

#include <optional>
#include <utility>

#include "MainWindow.h"
#include "NativeLibrary.h"
#include "StartupProbe.h"
#include "StartupWarmUp.h"
#include "pages/device_connection/ConnectionStatusController.h"
#include "runtime/Instance.h"
#include "runtime/ui/AfterFirstPaint.h"

namespace {

// The device watch first looks a second after the start; a window that is
// never painted (a display that does not expose it) loads the library by
// this time instead.
constexpr qint64 kNativeLibraryLatestMs = 500;

}  // namespace

int main(int argc, char* argv[]) {
  std::optional<StartupWarmUp> warmUp(std::in_place);
  QApplication application(argc, argv);
  warmUp.reset();  // read by now; the window is built next
  QApplication::setApplicationName(QStringLiteral("Korvane II PRO"));
  QApplication::setQuitOnLastWindowClosed(true);
  MainWindow window;
  if (!window.hasContent()) return 1;

  bool nativeLibraryTried = false;
  const auto loadNativeLibrary = [&window, &nativeLibraryTried] {
    if (std::exchange(nativeLibraryTried, true)) return;
    const QString error = NativeLibrary::load(NativeLibrary::fileName());
    if (error.isEmpty()) return;
    // Without it no device can be found: say so instead of waiting forever.
    qCritical().noquote() << "The device library could not be loaded:" << error;
    QMessageBox::critical(&window, QApplication::applicationName(),
                          QStringLiteral("The device library could not be loaded:\n%1").arg(error));
    QApplication::exit(1);
  };
  zr::afterFirstPaint(window, window.instance().timers(), loadNativeLibrary);
  const zr::Timer nativeLibraryLatest = window.instance().timers().oneShot(kNativeLibraryLatestMs, loadNativeLibrary);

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

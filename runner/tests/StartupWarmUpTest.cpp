// The start-up thread runs while the QApplication is made and makes Qt
// objects of its own; the thread that starts it must stay the one Qt takes
// as its main thread, however the two are timed, or the application is made
// off Qt's main thread.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QObject>

#include <future>

#include "StartupWarmUp.h"

namespace {

QStringList& warnings() {
  static QStringList list;
  return list;
}

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) warnings().append(message);
}

// Alone in its process: no Qt object may exist before the warm-up starts.
// The worst timing, held in place: the worker's Qt object is made before the
// application and lives on while the application is made.
TEST(StartupWarmUp, LeavesQtsMainThreadToTheThreadThatStartsIt) {
  qInstallMessageHandler(keepWarnings);
  std::promise<void> objectMade;
  std::promise<void> applicationMade;
  StartupWarmUp warmUp([&objectMade, applicationMade = applicationMade.get_future().share()] {
    const QObject object;
    objectMade.set_value();
    applicationMade.wait();
  });
  objectMade.get_future().wait();

  int argc = 1;
  char name[] = "runner_startup_warm_up_tests";
  char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);
  applicationMade.set_value();
  qInstallMessageHandler(nullptr);

  for (const QString& warning : warnings()) {
    EXPECT_FALSE(warning.contains(QLatin1String("main() thread"))) << warning.toStdString();
  }
}

}  // namespace

// Linked into every GUI test program: a warning Qt prints (a painter begun
// on a device another painter holds, a layout set twice, a connection to a
// signal that does not exist) fails the test that caused it, where it
// starts, instead of scrolling past in the output; so does any critical
// message, such as the task queue's "Uncaught error in a task". The
// application's own warnings (category "zr") report what it noticed and
// handled, a reply it could not read for instance, and pass.
//
// Messages still reach the output as before.

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

QtMessageHandler qtsOwnHandler = nullptr;

const char* kindOf(QtMsgType type) {
  switch (type) {
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical message";
    case QtFatalMsg:
      return "fatal message";
    default:
      return "message";
  }
}

// What the machine the tests run on says, not the program: the offscreen
// platform has no window stacking or size hints to pass on (a desktop's
// platform has both), and a session without a runtime folder (a build
// machine, a container) makes Qt use one of its own, which nothing here
// depends on.
bool saidByTheTestMachine(const QString& message) {
  return message == QLatin1String("This plugin does not support raise()") ||
         message == QLatin1String("This plugin does not support propagateSizeHints()") ||
         message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void failOnQtWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (qtsOwnHandler != nullptr) {
    qtsOwnHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  const char* category = context.category != nullptr ? context.category : "default";
  if (type == QtWarningMsg && (std::strcmp(category, "zr") == 0 || saidByTheTestMachine(message))) return;
  ADD_FAILURE() << "Qt " << kindOf(type) << " (" << category << "): " << message.toStdString();
}

const bool installed = [] {
  qtsOwnHandler = qInstallMessageHandler(failOnQtWarnings);
  return true;
}();

}  // namespace

// The GUI test programs' rule for Qt's messages (support/FailOnQtWarnings):
// what fails the running test and what passes.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <stdexcept>

#include "QtTestApp.h"
#include "runtime/AppLog.h"
#include "runtime/TaskQueue.h"
#include "runtime/VirtualClock.h"

namespace {

// A category named like one of Qt's own, so messages logged through it count as Qt warnings rather
// than the application's.
Q_LOGGING_CATEGORY(qtsOwn, "qt.widgets.painting")

TEST(QtWarnings, QtsOwnWarningsAndEveryCriticalMessageFailTheTest) {
  // EXPECT_NONFATAL_FAILURE passes only if the statement records exactly one nonfatal failure
  // whose message contains the given text. This proves the message handler turned the warning into
  // a test failure.
  EXPECT_NONFATAL_FAILURE(qWarning("QPainter::begin: A paint device can only be painted by one painter at a time."),
                          "QPainter::begin");
  EXPECT_NONFATAL_FAILURE(qCWarning(qtsOwn, "a warning of a Qt category"), "a warning of a Qt category");
  EXPECT_NONFATAL_FAILURE(qCCritical(zrLog, "a critical message of ours"), "a critical message of ours");
}

TEST(QtWarnings, TheApplicationsOwnWarningsAndTheTestMachinesSayPass) {
  // None of these may fail: a warning in the application's zrLog category, a plain info line, and
  // the two Qt warnings a headless test machine produces.
  qCWarning(zrLog, "Reply 0x10000000 of 4 bytes not read");
  qInfo("an info line");
  qWarning("This plugin does not support raise()");
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-test'");
}

TEST(QtWarnings, AnUncaughtErrorInAWindowsTaskFailsTheTest) {
  // The shared application must exist first. The exception thrown by the task must surface as a
  // test failure quoting its message while runPending turns the clock.
  qtTestApp();
  zr::VirtualClock clock;
  zr::TaskQueue queue(clock);
  queue.post([] { throw std::runtime_error("the handler failed"); });
  EXPECT_NONFATAL_FAILURE(clock.runPending(), "Uncaught error in a task: the handler failed");
}

}  // namespace

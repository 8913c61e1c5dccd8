#pragma once
// The toolkit tests' window at 800 x 600, shown and active, so that focus
// and keys reach it: an instance on a virtual clock and a navigator over an
// empty home page, on Qt's offscreen platform. Input goes through QTest
// (as the window system would deliver it); timers run only when the test
// advances the clock.

#include <QTest>

#include "WindowFixture.h"

// Return and the keypad's Enter, as the keyboard sends them.
struct SubmitKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
inline const SubmitKey kSubmitKeys[] = {{"Return", Qt::Key_Return, {}}, {"Enter", Qt::Key_Enter, Qt::KeypadModifier}};

struct ToolkitWindow : ::testing::Test {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  ToolkitWindow() {
    navigator.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&navigator));
  }

  // Lets queued layout requests and deletions happen, as a turn of the
  // event loop would.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& app = qtTestApp();  // before any widget
  zr::VirtualClock clock;
  TestWindow window{clock, {}, {kWidth, kHeight}};
  zr::Instance& instance = *window.instance;
  zr::Navigator& navigator = *window.navigator;
  QWidget* home = window.home;
};

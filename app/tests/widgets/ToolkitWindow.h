#pragma once
// A shown, active window for toolkit tests: an instance on a virtual clock
// and a navigator over an empty home page, on Qt's offscreen platform. Input
// goes through QTest (as the window system would deliver it); timers run
// only when the test advances the clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "../runtime/QtTestApp.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"
#include "runtime/ui/Navigator.h"

struct ToolkitWindow : ::testing::Test {
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  ToolkitWindow() {
    zr::InstanceConfig config;
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
    home = new QWidget;
    navigator = std::make_unique<zr::Navigator>(home);
    zr::Navigator::install(*instance, navigator.get());
    navigator->resize(kWidth, kHeight);
    navigator->show();
    navigator->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  }

  ~ToolkitWindow() override {
    navigator.reset();
    instance->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Lets queued deletions and layout requests happen, as a turn of the
  // event loop would.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& app = qtTestApp();  // before any widget
  zr::VirtualClock clock;
  QTemporaryDir dir;
  std::unique_ptr<zr::Instance> instance;
  QWidget* home = nullptr;
  std::unique_ptr<zr::Navigator> navigator;
};

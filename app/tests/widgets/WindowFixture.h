#pragma once
// A window for toolkit tests: an instance on a virtual clock and a shown
// navigator over an empty home page, at the main window's default size, on
// Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "../runtime/QtTestApp.h"
#include "runtime/Instance.h"
#include "runtime/VirtualClock.h"
#include "runtime/ui/Navigator.h"

struct TestWindow {
  static constexpr int kWidth = 1400;
  static constexpr int kHeight = 740;

  explicit TestWindow(zr::VirtualClock& clock, QStringList arguments = {}, QSize size = {kWidth, kHeight}) {
    zr::InstanceConfig config;
    config.arguments = std::move(arguments);
    config.clock = &clock;
    config.folders = zr::Folders(dir.filePath("support"), dir.filePath("tmp"));
    config.preferencesFile = dir.filePath("preferences.ini");
    instance = std::make_unique<zr::Instance>(std::move(config));
    home = new QWidget;
    navigator = std::make_unique<zr::Navigator>(home);
    zr::Navigator::install(*instance, navigator.get());
    navigator->resize(size);
    navigator->show();
  }

  ~TestWindow() {
    navigator.reset();
    instance->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir;
  std::unique_ptr<zr::Instance> instance;
  QWidget* home = nullptr;
  std::unique_ptr<zr::Navigator> navigator;
};

struct WindowFixture : ::testing::Test {
  QApplication& app = qtTestApp();  // before any widget
  zr::VirtualClock clock;
  TestWindow window{clock};
  zr::Instance& instance = *window.instance;
  zr::Navigator& navigator = *window.navigator;
};

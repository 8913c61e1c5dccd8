#pragma once
// A window for the benchmarks: an instance of its own (on a virtual clock,
// in a temporary folder) and a navigator over an empty home page, neither
// shown. Closing it takes the navigator down before the instance closes.

#include <QWidget>

#include <memory>

#include "TestInstance.h"
#include "runtime/ui/Navigator.h"

struct BenchWindow : zr::test::TestInstance {
  BenchWindow() {
    home = new QWidget;
    navigator = std::make_unique<zr::Navigator>(home);
    zr::Navigator::install(*instance, navigator.get());
  }
  ~BenchWindow() {
    navigator.reset();
    instance->close();
  }

  QWidget* home = nullptr;
  std::unique_ptr<zr::Navigator> navigator;
};

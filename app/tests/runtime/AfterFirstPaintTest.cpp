// Work held back for a window's first frame runs once, after that paint has
// returned, and never once its widget has gone.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>

#include <memory>

#include "QtTestApp.h"
#include "runtime/TaskQueue.h"
#include "runtime/TimerService.h"
#include "runtime/VirtualClock.h"
#include "runtime/ui/AfterFirstPaint.h"

namespace {

// The virtual clock starts at 10,000 ms. The work is registered in SetUp, before any paint, and
// runs counts how many times it has run.
struct AfterFirstPaintTest : ::testing::Test {
  zr::VirtualClock clock{10'000};
  zr::TaskQueue queue{clock};
  zr::TimerService timers{clock, queue};
  std::unique_ptr<QWidget> widget;
  int runs = 0;

  void SetUp() override {
    qtTestApp();
    widget = std::make_unique<QWidget>();
    zr::afterFirstPaint(*widget, timers, [this] { ++runs; });
  }

  // sendEvent delivers the paint synchronously, so the paint has fully returned by the time
  // paint() returns.
  void paint() {
    QPaintEvent event(QRect(0, 0, 10, 10));
    QCoreApplication::sendEvent(widget.get(), &event);
  }
};

}  // namespace

TEST_F(AfterFirstPaintTest, RunsOnceAfterTheFirstPaint) {
  // With no paint yet, running everything pending must leave the work waiting.
  clock.runPending();
  EXPECT_EQ(runs, 0) << "nothing before a paint";
  paint();
  EXPECT_EQ(runs, 0) << "not inside the paint";
  clock.runPending();
  EXPECT_EQ(runs, 1);
  paint();
  clock.runPending();
  EXPECT_EQ(runs, 1);
}

TEST_F(AfterFirstPaintTest, NothingRunsWhenTheWidgetGoesFirst) {
  paint();
  // The widget is destroyed after its paint but before the held-back work gets a chance to run.
  widget.reset();
  clock.runPending();
  EXPECT_EQ(runs, 0);
}

/*
 * Defers a callback until a widget's first paint: a watch object, parented to the widget, filters
 * the widget's events and on the first Paint stops filtering and queues the callback as a
 * zero-delay task that it keeps.
 */
#include "runtime/ui/AfterFirstPaint.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <utility>

#include "runtime/TimerService.h"

namespace zr {

namespace {

// A child of the widget: it and its pending task go with it.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget& widget, TimerService& timers, std::function<void()> callback)
      : QObject(&widget), timers_(timers), callback_(std::move(callback)) {
    widget.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      task_ = timers_.zeroDelay(std::exchange(callback_, {}));
    }
    // False lets the paint still reach the widget.
    return false;
  }

 private:
  TimerService& timers_;
  std::function<void()> callback_;
  Timer task_;
};

}  // namespace

void afterFirstPaint(QWidget& widget, TimerService& timers, std::function<void()> callback) {
  // Owned by the widget as its Qt child.
  new FirstPaintWatch(widget, timers, std::move(callback));
}

}  // namespace zr

#pragma once
// Work a window's first frame does not show, held back until that frame is
// painted so that the window maps sooner: `callback` runs once, as a task
// after the widget's first paint has finished (not inside it). Nothing runs
// if the widget goes first. Whatever needs the work sooner must not rely on
// it having run.
//
// Threads: GUI thread only.

#include <functional>

class QWidget;

namespace zr {

class TimerService;

void afterFirstPaint(QWidget& widget, TimerService& timers, std::function<void()> callback);

}  // namespace zr

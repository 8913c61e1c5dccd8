/*
 * A window manager that is both a QObject, so it can filter its widget's events, and the
 * WindowManager service. It holds the widget through a QPointer, so calls made after the widget is
 * destroyed see null, and it starts resizable with prevent-close off.
 */
#pragma once
// The window manager service on a Qt top-level widget.
//
// Threads: GUI thread only.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "runtime/TimerService.h"
#include "services/WindowManager.h"

namespace zr {
class TimerService;
}

class QtWindowManager final : public QObject, public WindowManager {
  Q_OBJECT

 public:
  // `timers`: the instance's, for the ready-to-show call.
  QtWindowManager(QWidget& window, zr::TimerService& timers);
  ~QtWindowManager() override;

  QSizeF size() const override;
  void setSize(QSizeF size, bool animate) override;
  QSizeF minimumSize() const override;
  void setMinimumSize(QSizeF size) override;
  void center() override;
  void setTitle(const QString& title) override;
  void show() override;
  void focus() override;
  bool isVisible() const override;
  bool isResizable() const override;
  void setResizable(bool resizable) override;
  bool isPreventClose() const override { return preventClose_; }
  void setPreventClose(bool prevent) override { preventClose_ = prevent; }
  void close() override;
  void waitUntilReadyToShow(std::function<void()> ready) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  zr::TimerService& timers_;
  // Holds the zero-delay call scheduled on the instance's timers; each waitUntilReadyToShow
  // assigns it anew.
  zr::Timer readyTimer_;
  bool preventClose_ = false;
  bool resizable_ = true;
  // The minimum to apply when the window becomes resizable again; written by setMinimumSize while
  // fixed and by setResizable(false).
  QSize minimumSizeWhenResizable_;
};

/*
 * Stands in for the application's window manager in tests. Size, minimum size, centring, show,
 * focus, resizable and close requests change its state and are also logged as text lines in
 * `calls`, so a test can compare the exact sequence. The user helpers change state the way the
 * window system would and then call the base class's notify methods. `ready` keeps the start-up
 * callback until a test runs it itself.
 */
#pragma once
// A window manager that records what the application asked of it.

#include <QStringList>

#include "services/WindowManager.h"

class FakeWindowManager final : public WindowManager {
 public:
  QSizeF size() const override { return size_; }
  void setSize(QSizeF size, bool) override {
    // The stored size never drops below the minimum, but the log keeps the requested size: 800x600
    // under a 1400x740 minimum stores 1400x740 and logs "setSize 800x600".
    size_ = size.expandedTo(minimum_);
    calls << QStringLiteral("setSize %1x%2").arg(size.width()).arg(size.height());
  }
  QSizeF minimumSize() const override { return minimum_; }
  void setMinimumSize(QSizeF size) override {
    minimum_ = size;
    calls << QStringLiteral("setMinimumSize %1x%2").arg(size.width()).arg(size.height());
  }
  void center() override { calls << QStringLiteral("center"); }
  void setTitle(const QString& title) override { this->title = title; }
  void show() override {
    visible_ = true;
    calls << QStringLiteral("show");
  }
  void focus() override { calls << QStringLiteral("focus"); }
  bool isVisible() const override { return visible_; }
  bool isResizable() const override { return resizable_; }
  void setResizable(bool resizable) override {
    resizable_ = resizable;
    calls << QStringLiteral("setResizable %1").arg(resizable);
  }
  bool isPreventClose() const override { return preventClose_; }
  void setPreventClose(bool prevent) override { preventClose_ = prevent; }
  void close() override {
    closed = true;
    calls << QStringLiteral("close");
  }
  // The callback is only stored and never run here, so the deferred start-up work waits until a
  // test invokes `ready`.
  void waitUntilReadyToShow(std::function<void()> ready) override { this->ready = std::move(ready); }

  // What the user does.
  void userResizes(QSizeF size) {
    size_ = size;
    notifyResize();
  }
  void userCloses() {
    // With close prevented, the application is notified and decides what happens; otherwise the
    // window simply counts as closed.
    if (preventClose_) {
      notifyClose();
    } else {
      closed = true;
    }
  }

  QStringList calls;
  QString title;
  bool closed = false;
  std::function<void()> ready;

 private:
  QSizeF size_;
  QSizeF minimum_;
  bool visible_ = false;
  bool resizable_ = true;
  bool preventClose_ = false;
};

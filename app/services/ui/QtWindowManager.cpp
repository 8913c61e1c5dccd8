/*
 * Implements the window manager service over a guarded pointer to a Qt widget. It installs itself
 * as the widget's event filter, turning resize events into resize notifications and, while
 * prevent-close is on, swallowing close events and handing them to the listeners. Once the widget
 * is gone, every operation does nothing or returns an empty size or false. A non-resizable window
 * is emulated with a fixed size, and the minimum meant for the resizable state is kept aside until
 * resizing is turned back on.
 */
#include "services/ui/QtWindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// Rounds each side to the nearest pixel, halves away from zero, so 99.5 x 40.4 becomes 100 x 40.
QSize toPixels(QSizeF size) {
  return QSize(static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
}

}  // namespace

QtWindowManager::QtWindowManager(QWidget& window, zr::TimerService& timers) : window_(&window), timers_(timers) {
  window.installEventFilter(this);
}

QtWindowManager::~QtWindowManager() {
  if (window_) window_->removeEventFilter(this);
}

QSizeF QtWindowManager::size() const { return window_ ? QSizeF(window_->size()) : QSizeF(); }

void QtWindowManager::setSize(QSizeF size, bool animate) {
  static_cast<void>(animate);  // Qt resizes at once
  if (!window_) return;
  // Never below the minimum, whatever was asked (a stored size, say).
  const QSize wanted = toPixels(size).expandedTo(window_->minimumSize());
  // A non-resizable window is pinned with setFixedSize, so the new size must become both its
  // minimum and its maximum.
  if (resizable_) {
    window_->resize(wanted);
  } else {
    window_->setFixedSize(wanted);
  }
}

QSizeF QtWindowManager::minimumSize() const { return window_ ? QSizeF(window_->minimumSize()) : QSizeF(); }

void QtWindowManager::setMinimumSize(QSizeF size) {
  if (!window_) return;
  if (resizable_) {
    window_->setMinimumSize(toPixels(size));
  } else {
    // While fixed, the widget's minimum equals its fixed size, so the request is only kept and is
    // applied when setResizable(true) restores it.
    minimumSizeWhenResizable_ = toPixels(size);
  }
}

void QtWindowManager::center() {
  if (!window_) return;
  // Falls back to the primary screen when the widget has no screen yet; with neither, the window
  // stays where it is.
  QScreen* screen = window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window_->move(frame.topLeft());
}

void QtWindowManager::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

void QtWindowManager::show() {
  if (window_) window_->show();
}

void QtWindowManager::focus() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
}

bool QtWindowManager::isVisible() const { return window_ && window_->isVisible(); }

bool QtWindowManager::isResizable() const { return resizable_; }

void QtWindowManager::setResizable(bool resizable) {
  if (!window_ || resizable == resizable_) return;
  resizable_ = resizable;
  if (resizable) {
    const QSize minimum = minimumSizeWhenResizable_;
    window_->setMinimumSize(minimum);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    // Saves the real minimum before setFixedSize overwrites it, so turning resizing back on can
    // restore it.
    minimumSizeWhenResizable_ = window_->minimumSize();
    window_->setFixedSize(window_->size());
  }
}

void QtWindowManager::close() {
  if (!window_) return;
  window_->close();
}

void QtWindowManager::waitUntilReadyToShow(std::function<void()> ready) {
  readyTimer_ = timers_.zeroDelay(std::move(ready));
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Resize) {
      notifyResize();
    } else if (event->type() == QEvent::Close && preventClose_) {
      // An ignored close event that the filter also consumes leaves the window open while the
      // listeners decide.
      event->ignore();
      notifyClose();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

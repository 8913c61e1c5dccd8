#pragma once
// The desktop window manager service of one window: size, minimum size,
// centring, resizable flag, title, showing and focusing, prevent-close, and
// resize and close notifications.
//
// With prevent-close on, the user's close request does not close the window:
// it reaches the listeners' onWindowClose, which decide (and call close()
// after turning prevent-close off).
//
// Threads: GUI thread only.

#include <QSizeF>
#include <QString>

#include <functional>

#include "runtime/ListenerList.h"
#include "runtime/Subscription.h"

class WindowManager {
 public:
  struct Listener {
    std::function<void()> onWindowResize;
    std::function<void()> onWindowClose;
  };

  virtual ~WindowManager();

  virtual QSizeF size() const = 0;
  virtual void setSize(QSizeF size, bool animate) = 0;
  virtual QSizeF minimumSize() const = 0;
  virtual void setMinimumSize(QSizeF size) = 0;
  virtual void center() = 0;
  virtual void setTitle(const QString& title) = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual bool isVisible() const = 0;
  virtual bool isResizable() const = 0;
  virtual void setResizable(bool resizable) = 0;
  virtual bool isPreventClose() const = 0;
  virtual void setPreventClose(bool prevent) = 0;
  virtual void close() = 0;
  // Runs `ready` once the window can be shown (in a later turn).
  virtual void waitUntilReadyToShow(std::function<void()> ready) = 0;

  [[nodiscard]] zr::Subscription addListener(Listener listener);

 protected:
  // For implementations: tell the listeners.
  void notifyResize();
  void notifyClose();

 private:
  zr::ListenerList<Listener> listeners_;
};

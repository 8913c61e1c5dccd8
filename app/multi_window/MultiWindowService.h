#pragma once
// The platform's multi-window service: settings windows as separate
// instances, each created from an argument text, and calls between windows.
//
// Ids: the main window is 0; settings windows get 1, 2, ... from one
// counter, never reused. A call (method name, one text argument, null for
// none) is a task on the target window's queue, never run inside
// invokeMethod; calls to one window arrive in the order they were made,
// with the caller's id. Calls to a window whose handler is not installed yet
// wait for it; calls to a closed or unknown id are dropped. Nothing is
// awaited: no call has an answer.
//
// MultiWindow is one window's face of the service, registered in that
// window's PlatformServices: what it sends carries its own id.
//
// Threads: GUI thread only.

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class MultiWindowService {
 public:
  static constexpr int kMainWindowId = 0;

  using MethodHandler = std::function<void(const QString& method, const QString& argument, int fromWindowId)>;

  virtual ~MultiWindowService();

  // Creates the window's instance and content at once and lists it; the
  // window is shown only by show(). The new id, or -1 when it could not be
  // made.
  virtual int createWindow(const QString& argumentText) = 0;
  // The open settings windows' ids in creation order.
  virtual QList<int> subWindowIds() const = 0;
  // A frame larger than the screen's free area shrinks to it.
  virtual void setFrame(int windowId, const QRectF& frame) = 0;
  virtual void center(int windowId) = 0;
  virtual void show(int windowId) = 0;
  // Not resizable keeps the window at its current size.
  virtual void setResizable(int windowId, bool resizable) = 0;
  // Ends the window's instance and unlists it at once. The main window
  // cannot be closed here.
  virtual void close(int windowId) = 0;
  virtual void invokeMethod(int targetId, int fromId, const QString& method, const QString& argument) = 0;
  // Replaces the window's handler; calls waiting for one are delivered.
  virtual void setMethodHandler(int windowId, MethodHandler handler) = 0;
};

class MultiWindow {
 public:
  // Calls made after the service has gone are dropped.
  MultiWindow(std::weak_ptr<MultiWindowService> service, int windowId)
      : service_(std::move(service)), windowId_(windowId) {}

  int windowId() const { return windowId_; }
  // Null once the service has gone.
  std::shared_ptr<MultiWindowService> service() const { return service_.lock(); }

  void setMethodHandler(MultiWindowService::MethodHandler handler) const {
    if (auto service = service_.lock()) service->setMethodHandler(windowId_, std::move(handler));
  }
  void invokeMethod(int targetId, const QString& method, const QString& argument = {}) const {
    if (auto service = service_.lock()) service->invokeMethod(targetId, windowId_, method, argument);
  }

 private:
  std::weak_ptr<MultiWindowService> service_;
  int windowId_;
};

#pragma once
// The multi-window service of the program: every settings window is a
// top-level widget with an instance of its own, made at once from its
// creation text by the application's entry point, and ended (instance
// closed, widget deleted, id unlisted) by close() or by its title bar's close
// button. Closing makes no library call: only the main window, which owns
// the device's handle, disconnects it.
//
// Each settings instance gets its services from the main window's new-window
// hook (PlatformServices::newWindowHook) before its content is built.
//
// The service belongs to the main window; the main window's instance must
// outlive it. Destroying it closes every settings window.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "multi_window/MultiWindowService.h"
#include "runtime/Instance.h"

class SettingsWindowFrame;

class QtMultiWindowService final : public MultiWindowService {
 public:
  // The root widget of an instance (null: an empty window).
  using EntryPoint = std::function<QWidget*(zr::Instance& instance)>;
  // The configuration of a settings window's instance, for its top-level
  // widget; the service sets the arguments ("multi_window", id, text).
  using ConfigMaker = std::function<zr::InstanceConfig(QWidget& window)>;

  QtMultiWindowService(zr::Instance& mainInstance, EntryPoint entryPoint, ConfigMaker configMaker);
  ~QtMultiWindowService() override;

  int createWindow(const QString& argumentText) override;
  QList<int> subWindowIds() const override;
  void setFrame(int windowId, const QRectF& frame) override;
  void center(int windowId) override;
  void show(int windowId) override;
  void setResizable(int windowId, bool resizable) override;
  void close(int windowId) override;
  void invokeMethod(int targetId, int fromId, const QString& method, const QString& argument) override;
  void setMethodHandler(int windowId, MethodHandler handler) override;

  void closeAll();
  // Null for a closed or unknown id (and for the main window's widget).
  QWidget* window(int windowId) const;
  zr::Instance* instance(int windowId) const;

 private:
  struct Call {
    QString method;
    QString argument;
    int fromId;
  };
  struct Entry {
    zr::Instance* instance = nullptr;
    QPointer<SettingsWindowFrame> frame;
    MethodHandler handler;
    std::deque<Call> waiting;
  };

  Entry* find(int windowId);
  void postDelivery(int windowId, zr::Instance& instance);
  void deliverOne(int windowId);
  void closedByUser(int windowId);

  zr::Instance& mainInstance_;
  EntryPoint entryPoint_;
  ConfigMaker configMaker_;
  std::map<int, Entry> entries_;  // by id, so in creation order
  int nextId_ = 1;
  // Tasks still queued when the service goes find it gone.
  std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);
};

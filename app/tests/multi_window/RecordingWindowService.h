/*
 * A MultiWindowService double that opens no real windows: each request appends one text line to
 * `log`. createWindow hands out ids from `nextId`, starting at 1, and lists them in `open`. close
 * unlists an id, and subWindowIds reports what is still listed. Only a handler set for
 * kMainWindowId is kept, in `mainHandler`; handlers for other ids are dropped.
 */
#pragma once
// A multi-window service that records every request as one line and keeps
// the ids of the windows it "opened".

#include <QList>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

#include "multi_window/MultiWindowService.h"

namespace zr::test {

class RecordingWindowService final : public MultiWindowService {
 public:
  std::vector<std::string> log;
  QList<int> open;
  int nextId = 1;
  MethodHandler mainHandler;

  int createWindow(const QString& text) override {
    log.push_back("create " + text.toStdString());
    open << nextId;
    return nextId++;
  }
  QList<int> subWindowIds() const override { return open; }
  void setFrame(int id, const QRectF& f) override {
    // int() truncates toward zero, so a frame at 10.7,20.2 sized 300.9x200 logs "frame 1 10,20
    // 300x200".
    log.push_back("frame " + std::to_string(id) + " " + std::to_string(int(f.x())) + "," + std::to_string(int(f.y())) +
                  " " + std::to_string(int(f.width())) + "x" + std::to_string(int(f.height())));
  }
  void center(int id) override { log.push_back("center " + std::to_string(id)); }
  void show(int id) override { log.push_back("show " + std::to_string(id)); }
  void setResizable(int id, bool r) override { log.push_back("resizable " + std::to_string(id) + " " + (r ? "1" : "0")); }
  void close(int id) override {
    log.push_back("close " + std::to_string(id));
    // removeAll leaves `open` as it was for an id it does not hold, but the close is still logged.
    open.removeAll(id);
  }
  void invokeMethod(int target, int from, const QString& method, const QString& argument) override {
    log.push_back("call " + std::to_string(target) + " from " + std::to_string(from) + " " + method.toStdString() +
                  " " + argument.toStdString());
  }
  void setMethodHandler(int id, MethodHandler handler) override {
    if (id == kMainWindowId) mainHandler = std::move(handler);
  }
};

}  // namespace zr::test

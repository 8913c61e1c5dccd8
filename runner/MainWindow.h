#pragma once
// The main window: it creates the main window's instance and the
// multi-window service of the settings windows, registers the platform
// services, and hosts the root widget that the application's entry point
// builds. Closing it closes every settings window first.
//
// Threads: GUI thread only.

#include <QWidget>

#include <memory>

namespace zr {
class Instance;
}
class QtMultiWindowService;

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // False when the entry point built no window for this instance.
  bool hasContent() const { return content_ != nullptr; }
  zr::Instance& instance() const { return *instance_; }
  QtMultiWindowService& multiWindow() const { return *multiWindow_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<zr::Instance> instance_;
  std::shared_ptr<QtMultiWindowService> multiWindow_;
  QWidget* content_ = nullptr;
};

#pragma once
// The main window: it creates the main window's instance, registers the
// platform services, and hosts the root widget that the application's entry
// point builds.
//
// Threads: GUI thread only.

#include <QWidget>

#include <memory>

namespace zr {
class Instance;
}

class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // False when the entry point built no window for this instance.
  bool hasContent() const { return content_ != nullptr; }

 private:
  std::unique_ptr<zr::Instance> instance_;
  QWidget* content_ = nullptr;
};

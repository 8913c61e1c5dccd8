#pragma once
// The top-level widget of one settings window: it owns the window's instance
// and hosts the content its entry point built. Its content goes before its
// instance closes, as in the main window.
//
// Threads: GUI thread only.

#include <QWidget>

#include <functional>
#include <memory>

namespace zr {
class Instance;
}

class SettingsWindowFrame final : public QWidget {
  Q_OBJECT

 public:
  SettingsWindowFrame();
  ~SettingsWindowFrame() override;

  void setInstance(std::unique_ptr<zr::Instance> instance);
  zr::Instance& instance() const { return *instance_; }
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // Called when the user closes the window from its title bar.
  void setOnUserClose(std::function<void()> onUserClose) { onUserClose_ = std::move(onUserClose); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<zr::Instance> instance_;
  QWidget* content_ = nullptr;
  std::function<void()> onUserClose_;
};

/*
 * Builds the instance first, then the layout, the multi-window service and the registered services
 * that use it, and last the content from zrMain. Teardown runs the other way: settings windows,
 * content, then the instance's close.
 */
#include "MainWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "main/main.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "runtime/ui/DesktopUrlLauncher.h"
#include "runtime/ui/DialogFilePicker.h"
#include "runtime/Instance.h"
#include "services/ui/ServiceRegistrant.h"

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  zr::InstanceConfig config;
  config.arguments = {};  // the main window's instance
  config.filePicker = std::make_shared<zr::DialogFilePicker>(this);
  config.urlOpener = zr::UrlOpener(zr::desktopUrlLauncher());
  instance_ = std::make_unique<zr::Instance>(std::move(config));

  // The window keeps its frame while its content is set up.
  const QRect frame = geometry();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setGeometry(frame);

  // Each settings window gets its own configuration, with a file picker parented to that window.
  multiWindow_ = std::make_shared<QtMultiWindowService>(*instance_, &zrMain, [](QWidget& window) {
    zr::InstanceConfig settings;
    settings.filePicker = std::make_shared<zr::DialogFilePicker>(&window);
    settings.urlOpener = zr::UrlOpener(zr::desktopUrlLauncher());
    return settings;
  });
  registerMainWindowServices(*instance_, *this, multiWindow_);

  content_ = zrMain(*instance_);
  // Without content the layout stays empty and hasContent() reports false.
  if (content_ != nullptr) layout->addWidget(content_);
}

MainWindow::~MainWindow() {
  // Repeats closeEvent's step for a window deleted without being closed.
  multiWindow_->closeAll();
  // The content first: its pages still use the instance while they go.
  delete content_;
  content_ = nullptr;
  instance_->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  multiWindow_->closeAll();
  QWidget::closeEvent(event);
}

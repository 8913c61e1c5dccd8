#include "MainWindow.h"

#include <QVBoxLayout>

#include "main/main.h"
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

  registerMainWindowServices(*instance_, *this);

  content_ = zrMain(*instance_);
  if (content_ != nullptr) layout->addWidget(content_);
}

MainWindow::~MainWindow() {
  // The content first: its pages still use the instance while they go.
  delete content_;
  content_ = nullptr;
  instance_->close();
}

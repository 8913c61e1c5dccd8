#include "multi_window/ui/SettingsWindowFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "runtime/Instance.h"

SettingsWindowFrame::SettingsWindowFrame() : QWidget(nullptr) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

SettingsWindowFrame::~SettingsWindowFrame() {
  delete content_;
  content_ = nullptr;
  if (instance_) instance_->close();
}

void SettingsWindowFrame::setInstance(std::unique_ptr<zr::Instance> instance) { instance_ = std::move(instance); }

void SettingsWindowFrame::setContent(QWidget* content) {
  content_ = content;
  if (content_ != nullptr) layout()->addWidget(content_);
}

void SettingsWindowFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onUserClose_) {
    // The service ends the instance now and deletes this widget later: the
    // close event is still being handled here.
    const std::function<void()> onUserClose = std::move(onUserClose_);
    onUserClose_ = nullptr;
    onUserClose();
  }
}

/*
 * Builds the firmware update page from two bordered boxes. One holds the prompt, the path field,
 * the browse button and the update button; the other holds a picture and the recovery steps.
 * browse() opens the file picker behind a loading dialog and keeps its future in choice_. The
 * outcome goes to chosen(), which either stores the path or clears it and warns. startUpdate()
 * hands a non-empty path to the main window, and retranslate() runs again on each locale change.
 */
#include "pages/settings/global_fw_update/ZrFWUpdateBody.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common/file_select/file_select.h"
#include "common/l10n/localizations.h"
#include "main/MyApp.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/settings/common/SettingsButton.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/ui/BalancedLabel.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"
#include "widgets/common/ui/TextLines.h"

// The chosen path on the field's background, cut with an ellipsis.
class ZrFWUpdateBody::PathField final : public QWidget {
 public:
  // Gap between the field's left edge and the text; the text gets the rest of the width.
  static constexpr int kPadding = 10;

  // Same height as the browse and update buttons, so the row lines up.
  PathField() { setFixedHeight(ZrFWUpdateBody::kLineHeight); }
  void setPath(const QString& path) {
    path_ = path;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSettingsField(painter, rect());
    // oneLine cuts the path to this width with an ellipsis, so a long path stays inside the field.
    const QRect text = rect().adjusted(kPadding, 0, 0, 0);
    painter.setPen(QColor::fromRgba(MyApp::kTextColour));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     text_lines::oneLine(path_, fontMetrics(), text.width()));
  }

 private:
  QString path_;
};

ZrFWUpdateBody::ZrFWUpdateBody(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  // Runs first, so that the browse and firmware pictures below can be found.
  initSettingsPagesResources();
  // "Update": the prompt, the path with its browse button, the button.
  auto* updateColumn = new QWidget;
  auto* updateLayout = new QVBoxLayout(updateColumn);
  updateLayout->setContentsMargins(20, 12, 20, 12);
  updateLayout->setSpacing(0);
  prompt_ = new QLabel;
  prompt_->setFixedHeight(kLineHeight);
  updateLayout->addWidget(prompt_);
  auto* pathRow = new QHBoxLayout;
  pathRow->setSpacing(10);
  pathField_ = new PathField;
  pathRow->addWidget(pathField_, 1);
  browse_ = new SettingsButton(QSize(kLineHeight, kLineHeight));
  // Loaded at 22 × 22 for the 30 × 30 button.
  browse_->setPicture(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kBrowseImage), QSize(22, 22)), 4);
  pathRow->addWidget(browse_);
  updateLayout->addLayout(pathRow);
  updateLayout->addSpacing(10);
  update_ = new SettingsButton(QSize(120, kLineHeight));
  updateLayout->addWidget(update_, 0, Qt::AlignRight);
  // The box title starts empty; retranslate() fills it.
  updateBox_ = new ZrBorderTextWidget(instance_, QString(), updateColumn);

  // "Cannot update the firmware？": the picture and the recovery steps.
  auto* helpColumn = new QWidget;
  auto* helpLayout = new QVBoxLayout(helpColumn);
  helpLayout->setContentsMargins(8, 8, 8, 8);
  helpLayout->setSpacing(0);
  auto* picture = new QLabel;
  picture->setPixmap(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kFirmwareImage), kFirmwareImageSize));
  helpLayout->addWidget(picture, 0, Qt::AlignHCenter);
  helpLayout->addSpacing(10);
  // Starts empty; retranslate() sets the steps in the current locale.
  help_ = new BalancedLabel(QString());
  help_->setWordWrap(true);
  help_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  helpLayout->addWidget(help_);
  helpBox_ = new ZrBorderTextWidget(instance_, QString(), helpColumn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kBoxGap);
  layout->addWidget(updateBox_);
  layout->addWidget(helpBox_);
  layout->addStretch(1);

  connect(browse_, &QPushButton::clicked, this, &ZrFWUpdateBody::browse);
  connect(update_, &QPushButton::clicked, this, &ZrFWUpdateBody::startUpdate);
  // Called once here, so every text is set before the page is first shown.
  retranslate();
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { retranslate(); }));
}

void ZrFWUpdateBody::retranslate() {
  const QString& locale = instance_.locale().value();
  updateBox_->title().setText(zrTr(locale, u"Update"));
  helpBox_->title().setText(zrTr(locale, u"Cannot update the firmware？"));
  prompt_->setText(zrTr(locale, u"Please select the firmware file (.bin)."));
  update_->setText(zrTr(locale, u"Update"));
  help_->setText(zrTr(locale,
                      u"1. Turn the power off while keeping USB connection and power jack connected.\n"
                      u"2. Hold the footswitch \"BANK -\" and \"BANK +\" along with the MENU knob; and turn the power on.\n"
                      u"3. Launch software and click \"Update\" button.Browse and choose your firmware file.Wait till it "
                      u"is finished, restart your device"));
}

void ZrFWUpdateBody::browse() {
  // A click is ignored while an earlier choice is still pending, so only one picker and one
  // loading dialog exist at a time.
  if (choice_.isValid() && !choice_.isDone()) return;  // the picker is open
  DialogHelper::showLoading(instance_);
  // Replaces the earlier, finished future.
  choice_ = selectFirmware(instance_);
  choice_.then([this](const zr::Future<std::optional<QString>>::Outcome& outcome) {
    // The loading dialog cannot be closed by the user: it goes whatever
    // the answer, an unreadable file included.
    DialogHelper::dismiss(instance_);
    if (!outcome.ok()) {
      // A cancelled future ends with no warning and no change to the path. Any other error is
      // logged and handled as if no file were chosen.
      if (outcome.error->cause == zr::FutureError::Cause::cancelled) return;  // the window is closing
      qCWarning(zrLog).noquote() << outcome.error->message;
      chosen(std::nullopt);
      return;
    }
    // The value itself may be empty. chosen() then clears the path and warns, as for an error.
    chosen(*outcome.value);
  });
}

void ZrFWUpdateBody::chosen(const std::optional<QString>& path) {
  // An empty choice warns and clears the stored path. A later Update then warns again instead of
  // sending an earlier path.
  if (!path) warn();
  firmwarePath_ = path.value_or(QString());
  pathField_->setPath(firmwarePath_);
}

void ZrFWUpdateBody::startUpdate() {
  // Without a path the user is warned and nothing is sent.
  if (firmwarePath_.isEmpty()) {
    warn();
    return;
  }
  // The path is passed on as it stands; this page does no transfer itself.
  ZrMultiWindowManager::notificationMainWindow(instance_, QStringLiteral("fw_update"), firmwarePath_);
}

void ZrFWUpdateBody::warn() {
  const QString& locale = instance_.locale().value();
  DialogHelper::showWarningDialog(instance_, zrTr(locale, u"Please check the file path you want to update and try again. "),
                                  {}, zrTr(locale, u"Firmware Update"));
}

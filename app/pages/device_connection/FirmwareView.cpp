/*
 * Builds a centred column holding the device picture, "Device Connected", the update button, the
 * updating line and the restart hint. Five stretches share the free height between them. The owner
 * shows or hides the button and the updating line through the setters, and calls applyTexts again
 * when the language or text size changes. The picture is loaded on first show.
 */
#include "pages/device_connection/FirmwareView.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "pages/device_connection/CentredText.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"

FirmwareView::FirmwareView(zr::Instance& instance, std::function<void()> onUpdate, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  image_ = new QLabel(this);
  image_->setAlignment(Qt::AlignCenter);
  // The fixed height keeps the column's spacing the same before and after the pixmap arrives.
  image_->setFixedHeight(kImageHeight);

  connected_ = centredText(this, 0xFFCCCCCC);
  connected_->setFixedWidth(kBoxWidth);

  buttonBox_ = new QWidget(this);
  buttonBox_->setFixedSize(kBoxWidth, kButtonHeight);
  // setButtonShown hides the box rather than the button, and the button fills the box from its
  // top-left corner.
  button_ = new QPushButton(buttonBox_);
  button_->setObjectName(QStringLiteral("firmwareUpdate"));
  button_->setGeometry(0, 0, kBoxWidth, kButtonHeight);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setFlat(true);
  button_->setStyleSheet(QStringLiteral("QPushButton { color: #f4b755; background: rgba(239, 202, 129, 128);"
                                        " border: none; border-radius: 10px; }"));
  // onUpdate is moved into the lambda, which the connection keeps while the view lives; the
  // clicked flag is ignored.
  connect(button_, &QPushButton::clicked, this, [onUpdate = std::move(onUpdate)] { onUpdate(); });

  updating_ = centredText(this, 0xFF666666);
  // Stays hidden until setUpdatingShown(true); the layout gives no room to a hidden widget.
  updating_->hide();
  hint_ = centredText(this, 0xFF999999);

  // The stretch factors 6, 3, 1, 2 and 5 split the free height: with 170 px spare they get 60, 30,
  // 10, 20 and 50 px.
  column->addStretch(6);
  column->addWidget(image_);
  column->addStretch(3);
  column->addWidget(connected_, 0, Qt::AlignHCenter);
  column->addWidget(buttonBox_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(updating_);
  column->addStretch(2);
  column->addWidget(hint_);
  column->addStretch(5);
}

void FirmwareView::setButtonShown(bool shown) { buttonBox_->setVisible(shown); }

void FirmwareView::setUpdatingShown(bool shown) { updating_->setVisible(shown); }

void FirmwareView::applyTexts() {
  const QString locale = instance_.locale().value();
  const TextSizeScale& textSize = instance_.textSizeScale();
  // Every text uses the same font at the s20 step.
  const QFont size20 = sourceFont(locale, textSize.size(TextSizeScale::Step::s20));
  connected_->setText(zrTr(locale, u"Device Connected"));
  connected_->setFont(size20);
  button_->setText(zrTr(locale, u"Firmware Update"));
  button_->setFont(size20);
  updating_->setText(zrTr(locale, u"Updating, please keep the device connected and do not shut down"));
  updating_->setFont(size20);
  hint_->setText(
      zrTr(locale, u"If the device is not connected for a long time, please try restarting the device or software."));
  hint_->setFont(size20);
}

void FirmwareView::showEvent(QShowEvent* event) {
  // Only a device in update mode brings this view up: its picture is not
  // decoded on the program's way to its first window.
  if (image_->pixmap().isNull()) {
    image_->setPixmap(
        zr::assetPixmapOfHeight(instance_.assets(), QString::fromLatin1(kDeviceConnectedImage), kImageHeight));
  }
  QWidget::showEvent(event);
}

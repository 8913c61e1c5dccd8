/*
 * Builds the About page inside a titled border box: a right-aligned version line, a fixed-height
 * scroll area holding the picture for the current language, and a "Know More" button that sends a
 * notification to the main window. retranslate resets the texts and the picture on each locale
 * change. An event filter on the scroll area's viewport rescales the picture on every resize, so
 * the picture's width always follows the viewport's width.
 */
#include "pages/settings/about/ZrAboutBody.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/settings/common/SettingsButton.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"

ZrAboutBody::ZrAboutBody(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  // Called before any picture is looked up.
  initSettingsPagesResources();
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(0);

  version_ = new QLabel;
  version_->setFixedHeight(kLineHeight);
  layout->addWidget(version_, 0, Qt::AlignRight);

  scroll_ = new QScrollArea;
  scroll_->setFixedHeight(kPictureHeight);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyScrollBarLook(*scroll_->verticalScrollBar(), QColor::fromRgba(kScrollBarColour));
  // The bar appears only when the scaled picture is taller than the 270-pixel area. Its arrival
  // narrows the viewport, which triggers another resize and rescale.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  picture_ = new QLabel;
  scroll_->setWidget(picture_);
  // The filter watches the viewport rather than the scroll area because the viewport's width
  // excludes the scroll bar.
  scroll_->viewport()->installEventFilter(this);
  layout->addWidget(scroll_);
  layout->addSpacing(8);

  knowMore_ = new SettingsButton(QSize(100, 30));
  layout->addWidget(knowMore_, 0, Qt::AlignRight);
  layout->addStretch(1);
  connect(knowMore_, &QPushButton::clicked, this,
          [this] { ZrMultiWindowManager::notificationMainWindow(instance_, QStringLiteral("Know_More")); });

  box_ = new ZrBorderTextWidget(instance_, QString(), column);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(box_);

  // Called once before subscribing, so the page has its texts and picture from the start.
  retranslate();
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { retranslate(); }));
}

QString ZrAboutBody::pictureName() const {
  return QStringLiteral("assets/image/settings/settings_about") + zrTr(instance_.locale().value(), u"_en") +
         QStringLiteral(".png");
}

void ZrAboutBody::retranslate() {
  const QString& locale = instance_.locale().value();
  box_->title().setText(zrTr(locale, u"About"));
  version_->setText(zrTr(locale, u"Version:") + QString::fromLatin1(kVersion));
  knowMore_->setText(zrTr(locale, u"Know More"));
  placePicture();
}

// The picture follows the area's own width, which the body's layout sets
// after the body's resize (and again when the scroll bar comes or goes).
bool ZrAboutBody::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) placePicture();
  // The event is never consumed; the viewport still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void ZrAboutBody::placePicture() {
  // Scaled to cover the visible area: as wide as it, and at least as high.
  const int width = std::max(1, scroll_->viewport()->width());
  const double scale = std::max(double(width) / kPictureSize.width(), double(kPictureHeight) / kPictureSize.height());
  const QSize shown(qRound(kPictureSize.width() * scale), qRound(kPictureSize.height() * scale));
  const QPixmap picture = zr::assetPixmap(instance_.assets(), pictureName(), shown);
  if (picture.isNull()) {
    picture_->clear();
  } else {
    picture_->setPixmap(picture);
  }
  // The label is sized even when the asset is missing, so the scroll range stays consistent.
  picture_->resize(shown);
}

#include "pages/device_connection/FirstRunTips.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "common/l10n/localizations.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/ImageButton.h"

// The OK button's background comes with the dialogs' pictures (outside any
// namespace, as a static build needs).
static void initDialogResources() { Q_INIT_RESOURCE(dialog_helper); }

FirstRunTips::FirstRunTips(zr::Instance& instance, std::function<void()> onOk, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  initDialogResources();
  ok_ = new ImageButton(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kOkBackground), kOkSize), kOkSize,
                        this);
  ok_->setObjectName(QStringLiteral("tipsOk"));
  QPalette palette = ok_->palette();
  palette.setColor(QPalette::ButtonText, QColor::fromRgba(0xFFF4B755));
  ok_->setPalette(palette);
  connect(ok_, &QAbstractButton::clicked, this, [onOk = std::move(onOk)] { onOk(); });
}

QRect FirstRunTips::okBoxIn(QSize window) {
  const int wanted = (window.width() + 40) / 2;
  const int top = std::max(0, std::min(wanted, window.height() - kOkBox.height()));
  return QRect(QPoint(0, top), kOkBox);
}

QString FirstRunTips::imageName(const QString& locale) {
  return QString::fromLatin1(kImagePrefix) + zrTr(locale, u"_en") + QStringLiteral(".png");
}

void FirstRunTips::applyTexts() {
  const QString locale = instance_.locale().value();
  pictureName_ = imageName(locale);
  // Decoded when next painted, at the size it is painted at.
  picture_ = QPixmap();
  pictureSize_ = QSize();
  ok_->setText(zrTr(locale, u"OK"));
  ok_->setFont(sourceFont(locale, instance_.textSizeScale().size(TextSizeScale::Step::s14)));
  update();
}

void FirstRunTips::paintEvent(QPaintEvent*) {
  // The picture is drawn for a window twice the minimum size: kept whole it
  // would hold 16 MB from start-up on, though the tips show only once a
  // device is there. Scaled to the widget when painted, it costs a window's
  // worth, and nothing until then.
  if (pictureSize_ != size()) {
    pictureSize_ = size();
    picture_ = zr::assetPixmap(instance_.assets(), pictureName_, size());
  }
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}

void FirstRunTips::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The button keeps its size; it starts at the box's top left.
  ok_->move(okBoxIn(event->size()).topLeft());
}

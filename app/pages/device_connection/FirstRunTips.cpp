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
  const auto asset = instance_.assets().read(imageName(locale));
  if (!asset.ok() || !picture_.loadFromData(asset.data)) {
    picture_ = QPixmap();
    qInfo().noquote() << asset.error;
  }
  ok_->setText(zrTr(locale, u"OK"));
  ok_->setFont(sourceFont(locale, instance_.textSizeScale().size(TextSizeScale::Step::s14)));
  update();
}

void FirstRunTips::paintEvent(QPaintEvent*) {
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

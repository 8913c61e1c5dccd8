#include "widgets/dropdown_search/ui/popupMenu.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "runtime/ui/Navigator.h"


namespace {

const QColor kCardColour = QColor::fromRgba(0xFF181819);
constexpr qreal kCardRadius = 2;
// A material shadow of elevation 8.
constexpr qreal kShadowBlur = 16;
constexpr qreal kShadowOffsetY = 4;
const QColor kShadowColour = QColor::fromRgba(0x80000000);

}  // namespace

QRectF popupMenuRect(QSizeF overlay, MenuAnchor anchor, QSizeF menu, Qt::LayoutDirection direction) {
  const QSizeF size = menu.boundedTo(overlay);
  const double w = size.width();
  const double h = size.height();
  double x = anchor.left;
  if (anchor.left > anchor.right || (anchor.left == anchor.right && direction == Qt::RightToLeft)) {
    x = overlay.width() - anchor.right - w;
  }
  double y = anchor.top;
  if (x < 0) {
    x = 0;
  } else if (x + w > overlay.width()) {
    x = overlay.width() - w;
  }
  if (y < 0) {
    y = 0;
  } else if (y + h > overlay.height()) {
    y = overlay.height() - h;
  }
  return {x, y, w, h};
}

MenuAnchor menuAnchorBelow(const QWidget& field, const QWidget& overlay) {
  const QPointF bottomLeft = field.mapTo(&overlay, QPointF(0, field.height()));
  const QPointF bottomRight = field.mapTo(&overlay, QPointF(field.width(), field.height()));
  return {bottomLeft.x(), bottomLeft.y(), overlay.width() - bottomRight.x()};
}

PopupMenuPanel::PopupMenuPanel(QWidget* content, QSize size, MenuAnchor anchor, Qt::LayoutDirection direction)
    : content_(content), menuSize_(size), anchor_(anchor), direction_(direction) {
  content_->setParent(this);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(kShadowBlur);
  shadow->setOffset(0, kShadowOffsetY);
  shadow->setColor(kShadowColour);
  setGraphicsEffect(shadow);
}

QRect PopupMenuPanel::placementIn(QSize overlay) const {
  const QRectF rect = popupMenuRect(overlay, anchor_, menuSize_, direction_);
  return {QPoint(static_cast<int>(std::lround(rect.x())), static_cast<int>(std::lround(rect.y()))),
          rect.size().toSize()};
}

void PopupMenuPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
  painter.fillPath(card, kCardColour);
}

void PopupMenuPanel::resizeEvent(QResizeEvent*) { content_->setGeometry(rect()); }

PopupMenuPanel* customShowMenu(zr::Navigator& navigator, const QWidget& field, QWidget* content, QSize size) {
  auto* panel = new PopupMenuPanel(content, size, menuAnchorBelow(field, navigator), field.layoutDirection());
  RoutePopup::pushOn(navigator, panel);
  return panel;
}

/*
 * Places, draws and animates the dark card that holds a dropdown's list. menuAnchorBelow measures
 * the field in the overlay, menuSideFor picks a side from the room menuRoom reports, and
 * popupMenuRect clamps the card into the overlay. PopupMenuPanel owns the list and gives
 * RoutePopup its placement and its opening and closing frames, which scale the card from the
 * anchored edge. Its opacity lives in the Shadow effect, so card and shadow fade together.
 */
#include "widgets/dropdown_search/ui/popupMenu.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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

double menuRoom(double overlayHeight, MenuAnchor anchor, MenuSide side) {
  // Room below runs from the field's bottom to the overlay's bottom, and room above runs from the
  // overlay's top to the field's top; a field lying off the overlay gets zero, not negative, room.
  return std::max(0.0, side == MenuSide::Below ? overlayHeight - anchor.top : anchor.fieldTop);
}

MenuSide menuSideFor(double overlayHeight, MenuAnchor anchor, double height) {
  const double below = menuRoom(overlayHeight, anchor, MenuSide::Below);
  const double above = menuRoom(overlayHeight, anchor, MenuSide::Above);
  // Below wins when both sides fit; if neither fits, the roomier side wins, and a tie goes below.
  // Example: overlay 600, field top 470 and bottom 500, menu 200 gives below 100 and above 470, so
  // Above.
  if (height <= below) return MenuSide::Below;
  if (height <= above) return MenuSide::Above;
  return above > below ? MenuSide::Above : MenuSide::Below;
}

QRectF popupMenuRect(QSizeF overlay, MenuAnchor anchor, QSizeF menu, Qt::LayoutDirection direction, MenuSide side) {
  // Cutting an oversized menu to the overlay lets the clamping below always bring it fully inside.
  const QSizeF size = menu.boundedTo(overlay);
  const double w = size.width();
  const double h = size.height();
  double x = anchor.left;
  // A field nearer the right edge aligns the menu's right end with its own, and so does a centred
  // field in right-to-left layout. Example: overlay 800 and field 600..700 give left 600 and right
  // 100, so x = 700 - w.
  if (anchor.left > anchor.right || (anchor.left == anchor.right && direction == Qt::RightToLeft)) {
    x = overlay.width() - anchor.right - w;
  }
  double y = side == MenuSide::Above ? anchor.fieldTop - h : anchor.top;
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
  const QPointF topLeft = field.mapTo(&overlay, QPointF(0, 0));
  const QPointF bottomLeft = field.mapTo(&overlay, QPointF(0, field.height()));
  const QPointF bottomRight = field.mapTo(&overlay, QPointF(field.width(), field.height()));
  // The anchor's top is the field's bottom edge, where a menu below starts; its right is a
  // distance from the overlay's right edge, not a coordinate.
  return {bottomLeft.x(), bottomLeft.y(), overlay.width() - bottomRight.x(), topLeft.y()};
}

// The card's shadow, drawn with the card at an opacity of its own.
class PopupMenuPanel::Shadow final : public QGraphicsDropShadowEffect {
 public:
  explicit Shadow(QObject* parent) : QGraphicsDropShadowEffect(parent) {
    setBlurRadius(kShadowBlur);
    setOffset(0, kShadowOffsetY);
    setColor(kShadowColour);
  }

  double opacity() const { return opacity_; }
  void setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    // The effect's whole output, card and shadow, is scaled by this opacity on top of the
    // painter's own.
    if (opacity_ <= 0.0) return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    QGraphicsDropShadowEffect::draw(painter);
    painter->restore();
  }

 private:
  double opacity_ = 1.0;
};

PopupMenuPanel::PopupMenuPanel(QWidget* content, QSize size, MenuAnchor anchor, Qt::LayoutDirection direction,
                               MenuSide side)
    : shadow_(new Shadow(this)),
      content_(content),
      menuSize_(size),
      anchor_(anchor),
      direction_(direction),
      side_(side) {
  // Reparenting makes the panel own the list, so the list is deleted with it.
  content_->setParent(this);
  setGraphicsEffect(shadow_);
}

namespace {

QRect pixelRect(const QRectF& rect) {
  return {QPoint(static_cast<int>(std::lround(rect.x())), static_cast<int>(std::lround(rect.y()))),
          rect.size().toSize()};
}

// The menu's fade and growth at `t` (0 to 1) of a standard popup menu's
// opening with one entry: opaque after a third, full size after 0.4.
double menuOpacity(double t) { return std::clamp(t * 3.0, 0.0, 1.0); }
// Example: at t = 0.2 the menu is drawn at half size and 0.6 opacity.
double menuSizeFactor(double t) { return std::clamp(t / 0.4, 0.0, 1.0); }

QSizeF grown(QSize full, double t) { return QSizeF(full) * menuSizeFactor(t); }

}  // namespace

QRect PopupMenuPanel::placementIn(QSize overlay) const {
  return pixelRect(popupMenuRect(overlay, anchor_, menuSize_, direction_, side_));
}

RoutePopup::Frame PopupMenuPanel::openingFrame(double t, QRect, QSize overlay) const {
  return {pixelRect(popupMenuRect(overlay, anchor_, grown(menuSize_, t), direction_, side_)), menuOpacity(t)};
}

RoutePopup::ClosingFrames PopupMenuPanel::closingFrames(QRect) const {
  // The reverse runs through the opening's frames within its first two
  // thirds, so the menu stays whole for the first third of its closing.
  if (parentWidget() == nullptr) return {};
  const QSizeF overlay = parentWidget()->size();
  return [overlay, anchor = anchor_, full = menuSize_, direction = direction_, side = side_](double t) {
    // Example: t = 0.4 maps to opening 0.6, which is already full size and opaque; t = 0.2 maps to
    // 0.3, giving 0.75 size and 0.9 opacity.
    const double opening = std::min(1.0, t * 1.5);
    return Frame{pixelRect(popupMenuRect(overlay, anchor, grown(full, opening), direction, side)),
                 menuOpacity(opening)};
  };
}

double PopupMenuPanel::opacity() const { return shadow_->opacity(); }

void PopupMenuPanel::fadeTo(double opacity) { shadow_->setOpacity(std::clamp(opacity, 0.0, 1.0)); }

void PopupMenuPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
  painter.fillPath(card, kCardColour);
}

void PopupMenuPanel::resizeEvent(QResizeEvent*) {
  // While the menu grows, the part of the list nearest the field shows.
  const int x = direction_ == Qt::RightToLeft ? 0 : width() - menuSize_.width();
  const int y = side_ == MenuSide::Above ? height() - menuSize_.height() : 0;
  content_->setGeometry(QRect(QPoint(x, y), menuSize_));
}

PopupMenuPanel* customShowMenu(zr::Instance& instance, const QWidget& field, QWidget* content, QSize size,
                               MenuSide side) {
  // The anchor is measured once, here; if the field moves while the menu is open, the menu stays
  // where it was placed.
  auto* panel = new PopupMenuPanel(content, size, menuAnchorBelow(field, zr::Navigator::of(instance)),
                                   field.layoutDirection(), side);
  RoutePopup::pushOn(instance, panel);
  return panel;
}

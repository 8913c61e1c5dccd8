/*
 * Builds the alert panel and moves it into place. show pushes a sheet as a route whose barrier and
 * back handling follow closesOnLayerTap, makes the sheet the route's event filter, then starts the
 * slide. startSliding runs an eased animation whose frames each call place, which works out the
 * panel's rectangle from the parent layer's size and slide(). place also runs when the layer
 * resizes (through eventFilter) and when the content asks for a new layout, so the sheet keeps its
 * position as these change. label and button give subclasses widgets styled from a ZrTextStyle,
 * and roundedFill paints plain button backgrounds.
 */
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

#include "runtime/Animation.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "widgets/common/ui/BalancedLabel.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/StyledLabel.h"

// Delegates to the width constructor with kWidth (400).
AlertSheet::AlertSheet(zr::Instance& instance, QWidget* parent) : AlertSheet(instance, kWidth, parent) {}

AlertSheet::AlertSheet(zr::Instance& instance, int width, QWidget* parent)
    : DialogPanel({.width = width,
                   .background = QColor::fromRgba(kBackground),
                   .radius = 5,
                   .border = Qt::transparent,
                   .borderWidth = 1},
                  parent),
      instance_(instance) {}

AlertSheet::~AlertSheet() = default;

zr::Route* AlertSheet::show(zr::Instance& instance, AlertSheet* sheet, bool closesOnLayerTap) {
  zr::RouteOptions options;
  options.barrierColor = QColor::fromRgba(kLayerColour);
  options.barrierDismissible = closesOnLayerTap;
  // refusesBack is the inverse of closesOnLayerTap, so a sheet that ignores taps on the layer also
  // refuses back and Escape.
  options.refusesBack = !closesOnLayerTap;
  // The sheet places itself: centred, lower while it slides in.
  options.placement = zr::RouteOptions::Placement::AsIs;
  zr::Route* route = zr::Navigator::of(instance).push(sheet, options);
  // eventFilter acts only when the watched object is the sheet's parent widget, so resizes of the
  // route re-place the sheet only while the route is that parent.
  route->installEventFilter(sheet);
  // Sliding starts after the push, so place has a parent layer to measure; with no parent, place
  // returns without moving the sheet.
  sheet->startSliding();
  return route;
}

// Until startSliding has created the animation, the sheet counts as fully in (1.0), so a sheet
// placed before show is centred.
double AlertSheet::slide() const { return slide_ ? slide_->value() : 1.0; }

QString AlertSheet::locale() const { return instance_.locale().value(); }

QLabel* AlertSheet::label(const QString& text, const ZrTextStyle& style, int width) {
  auto* l = new BalancedLabel(text, this);
  l->setTextFormat(Qt::PlainText);
  l->setFont(font(style));
  setTextColour(*l, style.colour);
  if (width > 0) l->setFixedWidth(width);
  return l;
}

ImageButton* AlertSheet::button(const QString& text, const ZrTextStyle& style, QSize size, QPixmap background) {
  auto* b = new ImageButton(std::move(background), size, this);
  b->setText(text);
  b->setFont(font(style));
  setTextColour(*b, style.colour);
  return b;
}

void AlertSheet::startSliding() {
  // Fast out, slow in: most of the way in the first half.
  slide_ = std::make_unique<zr::Animation>(instance_.clock(), instance_.timers(), kSlideMs,
                                           zr::Animation::cubic(0.4, 0.0, 0.2, 1.0));
  // Held in frames_, a member, so the frame subscription lasts as long as the sheet.
  frames_ = slide_->onFrame([this](double) { place(); });
  slide_->forward();
  // Placed at once, without waiting for the first frame callback.
  place();
}

void AlertSheet::place() {
  QWidget* layer = parentWidget();
  if (layer == nullptr) return;
  // Capped at the layer's size, so the centring offsets below never go negative.
  const QSize size = sizeHint().boundedTo(layer->size());
  // Worked example: layer 800 tall, sheet 300 tall, centredTop 250. A slide of 0 gives top 800,
  // just off the bottom; 0.5 gives 800 + (250 − 800) × 0.5 = 525; 1 gives 250.
  const int centredTop = (layer->height() - size.height()) / 2;
  // From just below the window's bottom edge to the centre.
  const int top = static_cast<int>(std::lround(layer->height() + (centredTop - layer->height()) * slide()));
  setGeometry(QRect(QPoint((layer->width() - size.width()) / 2, top), size));
}

bool AlertSheet::event(QEvent* event) {
  // The content asked for another size (a message line that changed).
  if (event->type() == QEvent::LayoutRequest) place();
  return DialogPanel::event(event);
}

bool AlertSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return DialogPanel::eventFilter(watched, event);
}

QPixmap roundedFill(QSize size, QColor colour, qreal radius) {
  // Falls back to a ratio of 1.0 when no QGuiApplication exists.
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  // Sized in device pixels and tagged with the ratio. At ratio 2 an 86×40 request gives a 172×80
  // bitmap that still lays out as 86×40.
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  return pixmap;
}

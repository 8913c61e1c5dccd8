/*
 * Draws a labelled switch with one of three pictures: off, on, or pressed. The path constructor
 * loads the pictures from the instance's assets at the switch's size and delegates to the pixmap
 * constructor. The label font follows the text settings. The pressed picture shows only while a
 * press is held and the pointer is inside the widget. A release that tap_ accepts flips the value
 * and reports it through onChanged.
 */
#include "zr_components_package/ui/switch_button.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "common/style/ui/TextStyle.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/TextLines.h"

// The switch pictures are compiled into the library; a static build must ask
// for them explicitly (outside any namespace).
static void initSwitchResources() { Q_INIT_RESOURCE(switch_button); }

namespace {

ZrTextStyle labelStyle() { return ZrTextStyle{QColor::fromRgba(0xFFCCCCCC), TextSizeScale::Step::s14}; }

QPixmap picture(zr::Instance& instance, const QString& name) {
  // Called before each lookup, so the compiled-in pictures are registered before the first one is
  // read.
  initSwitchResources();
  return zr::assetPixmap(instance.assets(), name, QSize(SwitchButton::kSwitchWidth, SwitchButton::kSwitchHeight));
}

}  // namespace

SwitchButton::SwitchButton(zr::Instance& instance, QString label, bool value, QPixmap offImage, QPixmap onImage,
                           QPixmap pressedImage, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      label_(std::move(label)),
      value_(value),
      offImage_(std::move(offImage)),
      onImage_(std::move(onImage)),
      pressedImage_(std::move(pressedImage)),
      onChanged_(std::move(onChanged)) {
  // sizeHint measures with the widget's font, so the font is set now and again on each
  // text-setting change.
  setFont(labelStyle().font(instance_));
  subscriptions_ = followTextSettings(instance_, [this] {
    setFont(labelStyle().font(instance_));
    updateGeometry();
    update();
  });
}

SwitchButton::SwitchButton(zr::Instance& instance, QString label, bool value, const QString& offImage,
                           const QString& onImage, const QString& pressedImage, std::function<void(bool)> onChanged,
                           QWidget* parent)
    : SwitchButton(instance, std::move(label), value, picture(instance, offImage), picture(instance, onImage),
                   picture(instance, pressedImage), std::move(onChanged), parent) {}

void SwitchButton::setValue(bool value) {
  value_ = value;
  // Setting the value from outside does not call onChanged; only a tap reports.
  update();
}

void SwitchButton::setLabel(const QString& label) {
  label_ = label;
  // The label area is a fixed kLabelWidth, so only a repaint is needed.
  update();
}

SwitchButton::Shown SwitchButton::shown() const {
  // Held press with the pointer outside shows the picture for the current value, not the pressed
  // one.
  if (tap_.isPressed() && pointerInside_) return Shown::pressed;
  return value_ ? Shown::on : Shown::off;
}

QSize SwitchButton::sizeHint() const {
  // As tall as the larger of a text line and the switch picture.
  return {kLabelWidth + kGap + kSwitchWidth, std::max(fontMetrics().height(), kSwitchHeight)};
}

QRect SwitchButton::labelRect() const { return {0, 0, kLabelWidth, height()}; }

QRect SwitchButton::switchRect() const {
  return {kLabelWidth + kGap, (height() - kSwitchHeight) / 2, kSwitchWidth, kSwitchHeight};
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(labelStyle().colour);
  const QRect label = labelRect();
  painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   text_lines::oneLine(label_, fontMetrics(), label.width()));
  const QPixmap& image = shown() == Shown::pressed ? pressedImage_ : (value_ ? onImage_ : offImage_);
  // A null picture leaves the switch area blank.
  if (!image.isNull()) painter.drawPixmap(switchRect(), image);
}

void SwitchButton::mousePressEvent(QMouseEvent* event) {
  // A press that tap_ refuses leaves the pressed state alone.
  if (!tap_.press(*event)) return;
  pointerInside_ = true;
  update();
}

void SwitchButton::mouseMoveEvent(QMouseEvent* event) {
  if (!tap_.isPressed()) {
    event->ignore();
    return;
  }
  const bool inside = rect().contains(event->position().toPoint());
  // Repaint only when the pointer crosses the widget's edge.
  if (inside == pointerInside_) return;
  pointerInside_ = inside;
  update();
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = tap_.release(*event, rect());
  // Repainting even without a tap removes the pressed picture.
  update();
  if (!tapped) return;
  qDebug() << "SwitchButton" << label_ << "was" << value_;
  // The value flips before onChanged, so the callback gets the new state.
  value_ = !value_;
  if (onChanged_) onChanged_(value_);
}

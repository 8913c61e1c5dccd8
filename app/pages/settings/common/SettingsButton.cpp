/*
 * Implements the settings pages' flat button and the shared field painter. paintEvent fills the
 * rounded background through paintSettingsField, then draws either the picture or the centred
 * text, never both. The setters store their value and call update() to schedule a repaint.
 */
#include "pages/settings/common/SettingsButton.h"

#include <QPainter>
#include <QPainterPath>

#include "main/MyApp.h"

// Q_INIT_RESOURCE must be used at global scope, so it sits in this plain function that the
// exported one calls.
static void initResources() { Q_INIT_RESOURCE(settings_pages); }

void initSettingsPagesResources() { initResources(); }

void paintSettingsField(QPainter& painter, const QRectF& rect) {
  QPainterPath path;
  path.addRoundedRect(rect, SettingsButton::kRadius, SettingsButton::kRadius);
  painter.fillPath(path, QColor::fromRgba(SettingsButton::kBackground));
}

SettingsButton::SettingsButton(QSize size, QWidget* parent) : QPushButton(parent) {
  setFixedSize(size);
  setCursor(Qt::PointingHandCursor);
  // With no focus policy, a click never takes keyboard focus away from the page.
  setFocusPolicy(Qt::NoFocus);
}

void SettingsButton::setPicture(QPixmap picture, int inset) {
  picture_ = std::move(picture);
  inset_ = inset;
  update();
}

void SettingsButton::setTextColour(QColor colour) {
  textColour_ = colour;
  update();
}

void SettingsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintSettingsField(painter, rect());
  // A picture hides any text the button has been given.
  if (!picture_.isNull()) {
    painter.drawPixmap(rect().adjusted(inset_, inset_, -inset_, -inset_), picture_);
    return;
  }
  // Until setTextColour is called, the text uses MyApp's text colour.
  painter.setPen(textColour_.value_or(QColor::fromRgba(MyApp::kTextColour)));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

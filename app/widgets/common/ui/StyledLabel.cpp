/*
 * Builds wrapping plain-text labels and colours text through the palette; applyTextStyle pairs a
 * style's font with setTextColour.
 */
#include "widgets/common/ui/StyledLabel.h"

#include <QLabel>
#include <QPalette>

#include "widgets/common/ui/BalancedLabel.h"

BalancedLabel* styledLabel(const QString& text, const QFont& font, QColor colour, QWidget* parent) {
  auto* label = new BalancedLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setTextColour(*label, colour);
  return label;
}

void setTextColour(QWidget& widget, QColor colour) {
  QPalette palette = widget.palette();
  // All three roles, so the same call colours labels, buttons and editable text alike.
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  palette.setColor(QPalette::Text, colour);
  widget.setPalette(palette);
}

void applyTextStyle(QWidget& widget, const ZrTextStyle& style, zr::Instance& instance) {
  widget.setFont(style.font(instance));
  setTextColour(widget, style.colour);
}

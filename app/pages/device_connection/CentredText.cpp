#include "pages/device_connection/CentredText.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include "widgets/common/ui/BalancedLabel.h"

// The colour by palette: a style sheet of its own makes Qt polish the label
// through the style sheet machinery, which the start-up paid for each one.
// A label fills no background of its own.
QLabel* centredText(QWidget* parent, QRgb colour) {
  auto* label = new BalancedLabel(QString(), parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  label->setPalette(palette);
  return label;
}

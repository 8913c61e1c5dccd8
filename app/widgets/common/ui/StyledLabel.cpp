#include "widgets/common/ui/StyledLabel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QTextLayout>

#include "widgets/common/ui/BalancedLabel.h"

QLabel* styledLabel(const QString& text, const QFont& font, QColor colour, QWidget* parent) {
  auto* label = new BalancedLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setTextColour(*label, colour);
  return label;
}

void setTextColour(QWidget& widget, QColor colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::ButtonText, colour);
  palette.setColor(QPalette::Text, colour);
  widget.setPalette(palette);
}

void applyTextStyle(QWidget& widget, const ZrTextStyle& style, zr::Instance& instance) {
  widget.setFont(style.font(instance));
  setTextColour(widget, style.colour);
}

QString elideToLines(const QString& text, const QFont& font, int width, int maxLines) {
  if (maxLines < 1 || width < 1) return {};
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  int lastStart = 0;
  bool cut = false;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines == maxLines) {
      cut = true;
      break;
    }
    lastStart = line.textStart();
    ++lines;
  }
  layout.endLayout();
  if (!cut) return text;
  const QFontMetrics metrics(font);
  // The kept lines as they are, the last one with the rest of the text
  // squeezed behind an ellipsis.
  const QString rest = text.mid(lastStart).simplified();
  return text.left(lastStart) + metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
}

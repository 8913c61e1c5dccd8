/*
 * Styles a vertical scroll bar with a style sheet, and builds a page scroll area whose bar gets
 * that style at the default thickness.
 */
#include "widgets/common/ui/ScrollBarLook.h"

#include <QScrollArea>
#include <QScrollBar>

void applyScrollBarLook(QScrollBar& bar, QColor thumb, int thickness) {
  // Half the thickness rounds the thumb's ends fully: 8 pixels give a radius of 4.
  const int radius = thickness / 2;
  // Zero-height line buttons remove the arrows and clear pages leave only the thumb; the colour
  // goes as rgba so its alpha holds.
  bar.setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                                   "QScrollBar::handle:vertical { background: %2; border-radius: %3px;"
                                   " min-height: 20px; }"
                                   "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                   "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                                   " background: transparent; }")
                        .arg(thickness)
                        .arg(QStringLiteral("rgba(%1, %2, %3, %4)").arg(thumb.red()).arg(thumb.green()).arg(thumb.blue()).arg(thumb.alpha()))
                        .arg(radius));
}

QScrollArea* pageScrollArea(QWidget* content, QColor thumb) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  applyScrollBarLook(*scroll->verticalScrollBar(), thumb);
  scroll->setWidget(content);
  // setWidget turns filling on.
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

#pragma once
// The toolkit's thin scroll bar: a rounded thumb of one colour on a clear
// track, without arrow buttons, shown whenever the content scrolls.
//
// Threads: GUI thread only.

#include <QColor>

class QScrollArea;
class QScrollBar;
class QWidget;

inline constexpr int kScrollBarThickness = 8;

void applyScrollBarLook(QScrollBar& bar, QColor thumb, int thickness = kScrollBarThickness);

// A page's vertical scroll view over `content`: no frame, no horizontal
// bar, the bar in this look, the page's background showing through.
QScrollArea* pageScrollArea(QWidget* content, QColor thumb);

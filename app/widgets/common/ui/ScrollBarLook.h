#pragma once
// The toolkit's thin scroll bar: a rounded thumb of one colour on a clear
// track, without arrow buttons, shown whenever the content scrolls.
//
// Threads: GUI thread only.

#include <QColor>

class QScrollBar;

inline constexpr int kScrollBarThickness = 8;

void applyScrollBarLook(QScrollBar& bar, QColor thumb, int thickness = kScrollBarThickness);

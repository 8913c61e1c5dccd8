#pragma once
// The dark theme's feedback on a clickable surface: a faint light while the
// pointer is over it and a stronger one while it is held down.
//
// Threads: any (constants).

#include <QColor>

inline const QColor kInkHoverColour = QColor::fromRgba(0x0AFFFFFF);
inline const QColor kInkPressedColour = QColor::fromRgba(0x40CCCCCC);

inline QColor inkColour(bool pressed, bool hovered) {
  if (pressed) return kInkPressedColour;
  if (hovered) return kInkHoverColour;
  return Qt::transparent;
}

#pragma once
// How every pick list and menu marks the entry that holds the current value
// (the dropdowns, the drum pattern menu, the language menu): the row on a
// lighter fill, its text in the accent colour and a check mark at its
// trailing end, so the user sees at a glance what is set now.
//
// Threads: GUI thread only.

#include <QColor>
#include <QRect>

class QPainter;

inline constexpr QRgb kCurrentRowFill = 0xFF2B2C2E;
inline constexpr QRgb kCurrentRowText = 0xFFF4B755;
// The room the check mark takes at the row's trailing end.
inline constexpr int kCurrentMarkWidth = 24;

// Paints the fill of `row` and the check mark at its trailing end (its left
// end in a right-to-left layout).
// `withFill` false leaves the row's background as it is (a row under the
// pointer keeps its light).
void paintCurrentRowMark(QPainter& painter, const QRect& row, Qt::LayoutDirection direction = Qt::LeftToRight,
                         bool withFill = true);

// The check mark's box in `row`.
QRect currentMarkRect(const QRect& row, Qt::LayoutDirection direction = Qt::LeftToRight);

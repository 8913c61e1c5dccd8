#pragma once
// Shapes the toolkit's slider tracks and thumbs are drawn with.
//
// Threads: GUI thread only (painting).

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// `rect` with the two corners of one side (Qt::LeftEdge or Qt::RightEdge)
// rounded with `radius`, the others square.
QPainterPath roundedOnOneSide(const QRectF& rect, double radius, Qt::Edge side);

// `rect` with all four corners rounded (a rectangle narrower or lower than
// two radii is rounded as far as it can be).
QPainterPath roundedBox(const QRectF& rect, double radius);

// A round thumb of `radius` in `colour`, lifted by a soft shadow of
// `elevation` pixels.
void paintRoundThumb(QPainter& painter, QPointF centre, double radius, QColor colour, double elevation);

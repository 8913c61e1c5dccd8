#pragma once
// Shapes the toolkit's slider tracks and thumbs are drawn with.
//
// Threads: GUI thread only (painting).

#include <QColor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;
class SliderTrack;

// Sets up `painter` so that a track drawn from left to right comes out
// mirrored on a right-to-left track (the minimum on the right); returns the
// thumb centre's x in that drawing. The caller saves and restores.
double drawFromTheMinimum(QPainter& painter, const SliderTrack& track);

// A horizontal gradient over `rect` through `colours`, evenly spaced.
QLinearGradient horizontalGradient(const QRectF& rect, const std::vector<QColor>& colours);

// `rect` with the two corners of one side (Qt::LeftEdge or Qt::RightEdge)
// rounded with `radius`, the others square.
QPainterPath roundedOnOneSide(const QRectF& rect, double radius, Qt::Edge side);

// `rect` with all four corners rounded (a rectangle narrower or lower than
// two radii is rounded as far as it can be).
QPainterPath roundedBox(const QRectF& rect, double radius);

// A round thumb of `radius` in `colour`, lifted by a soft shadow of
// `elevation` pixels.
void paintRoundThumb(QPainter& painter, QPointF centre, double radius, QColor colour, double elevation);

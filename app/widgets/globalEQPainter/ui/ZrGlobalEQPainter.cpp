/*
 * Recomputes the curve from the model on every paint and strokes all its sub-paths as one
 * antialiased path with a fixed pen.
 */
#include "widgets/globalEQPainter/ui/ZrGlobalEQPainter.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/globalEQPainter/GlobalEQModelFilters.h"

ZrGlobalEQPainter::ZrGlobalEQPainter(const ZrGlobalEQModel& model, QSizeF size)
    : model_(model), size_(size), pen_(QColor::fromRgba(kLineColour), kLineWidth) {}

void ZrGlobalEQPainter::paint(QPainter& painter) const {
  const QList<EqSubPath> subPaths = globalEQCurvePath(eqFiltersOf(model_), size_);
  if (subPaths.isEmpty()) return;
  QPainterPath path;
  for (const EqSubPath& points : subPaths) {
    // A moveTo per sub-path leaves gaps where totals were out of range instead of bridging them.
    path.moveTo(points.front());
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  }
  // save and restore keep the antialiasing hint from staying set on the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.strokePath(path, pen_);
  painter.restore();
}

#pragma once
// Draws the global EQ's response curve: the sub-paths the curve geometry
// gives for the model's filters, stroked once in one amber line. It reads
// the model when it paints and changes nothing; a model edited in place
// shows at the next paint.
//
// Threads: GUI thread only (it reads a model the GUI thread edits).

#include <QPen>
#include <QSizeF>

#include "widgets/globalEQPainter/GlobalEQCurve.h"

class QPainter;
class ZrGlobalEQModel;

class ZrGlobalEQPainter {
 public:
  static constexpr QRgb kLineColour = 0xFFF4B755;
  static constexpr double kLineWidth = 2.0;

  explicit ZrGlobalEQPainter(const ZrGlobalEQModel& model, QSizeF size = kEqCurveSize);

  // Draws into `painter` with the curve's top left corner at its origin;
  // nothing when no filter is on.
  void paint(QPainter& painter) const;

  QSizeF size() const { return size_; }

 private:
  const ZrGlobalEQModel& model_;
  QSizeF size_;
  QPen pen_;
};

#pragma once
// The toolkit's check box picture: a square frame with slightly rounded
// corners and, when ticked, a check mark inside it. Rows that show a tick
// (pick lists, the preset list in manage mode) paint it with their own
// colours.
//
// Threads: GUI thread only.

#include <QColor>
#include <QRectF>

class QPainter;

void paintCheckBox(QPainter& painter, const QRectF& box, bool ticked, QColor frame, QColor tick,
                   QColor fill = Qt::transparent);

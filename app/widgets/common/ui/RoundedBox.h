#pragma once
// A box filled with one colour, its corners rounded, that holds other
// widgets laid out by its owner.
//
// Threads: GUI thread only.

#include <QColor>
#include <QWidget>

class RoundedBox : public QWidget {
  Q_OBJECT

 public:
  RoundedBox(QColor fill, qreal radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Drawn over the fill, inside the rounded shape (none here).
  virtual QColor overlay() const { return Qt::transparent; }

 private:
  QColor fill_;
  qreal radius_;
};

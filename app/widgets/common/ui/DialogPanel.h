#pragma once
// The visible body of a dialog: a panel of a fixed width painted in one
// colour, with optional rounded corners and border, whose height is what its
// layout needs at that width. A route centres it at that size and places it
// again when the layout grows (a message that wraps).
//
// Threads: GUI thread only.

#include <QColor>
#include <QWidget>

class DialogPanel : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    int width = 400;
    QColor background;
    qreal radius = 0;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
  };

  explicit DialogPanel(Look look, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Whether the route holding the panel is still on its navigator.
  bool isOpen() const;
  // Closes the route holding the panel (its own buttons), wherever it
  // stands, so a dialog opened meanwhile stays.
  void closeRoute();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_;
};

// A horizontal rule one pixel high across the panel (between a dialog's
// title and its body).
QWidget* dividerLine(QColor colour, QWidget* parent);

#pragma once
// The visible body of a dialog: a panel of a fixed width painted in one
// colour, with optional rounded corners and border, whose height is what its
// layout needs at that width. A route centres it at that size and places it
// again when the layout grows (a message that wraps).
//
// Return and the keypad's Enter that reach the panel's route (from the
// route itself or a child that leaves them, such as a name field) press the
// dialog's confirming button when it has one and it is enabled, once per
// press (a held key's repeats press nothing); they go no further either way,
// so the page under a dialog never acts on them. A child that takes them
// itself (a value field committing) keeps them.
//
// Escape that reaches the route of a dialog with a close button (a warning's
// cross) presses that button, once per press and only while the dialog is
// on top: the dialog closes exactly as by the mouse, and whoever waits for
// its answer hears a close, neither of its answers. Dialogs without one
// leave Escape to their route's rule.
//
// Threads: GUI thread only.

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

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

  // The button Return and Enter press (null: none, the default).
  void setConfirmButton(QAbstractButton* button);
  // The button Escape presses (null: none, the default).
  void setCloseButton(QAbstractButton* button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Look look_;
  QPointer<QAbstractButton> confirm_;
  QPointer<QAbstractButton> close_;
};

// A horizontal rule one pixel high across the panel (between a dialog's
// title and its body).
QWidget* dividerLine(QColor colour, QWidget* parent);

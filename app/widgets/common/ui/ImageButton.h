#pragma once
// A button that is a picture (a dialog's close icon), shown at a fixed
// logical size with the hand cursor; its text, when it has one, is written
// centred over the picture in the button's font and ButtonText colour.
//
// Threads: GUI thread only.

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class ImageButton final : public QAbstractButton {
  Q_OBJECT

 public:
  ImageButton(QPixmap picture, QSize size, QWidget* parent = nullptr);

  QSize sizeHint() const override { return size_; }
  void setPicture(QPixmap picture);
  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
  QSize size_;
};

// The close glyph, a cross inside a square of `size` logical pixels, drawn
// in `colour` at the screen's pixel ratio.
QPixmap crossIcon(int size, QColor colour);

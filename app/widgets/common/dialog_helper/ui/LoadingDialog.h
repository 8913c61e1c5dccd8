#pragma once
// The spinner dialog of a long step: a box of fixed size in the middle of a
// transparent layer, holding the spinner and, below it, a text on one line
// (which may be empty; a longer one widens the box). Only code closes it.
//
// Threads: GUI thread only.

#include <QWidget>

namespace zr {
class Instance;
}

class QLabel;
class QVBoxLayout;

class LoadingDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 180;
  static constexpr int kHeight = 300;

  LoadingDialog(zr::Instance& instance, const QString& text, QWidget* parent = nullptr);

  // The look of every wait over a window, this dialog's and the busy
  // cover's: the spinner and, below it, `text` on one line, added to
  // `column` with the space between them (an empty text still takes its
  // line, so the spinner sits where it does with a text). Returns the
  // text's label.
  static QLabel* addSpinnerAndText(zr::Instance& instance, const QString& text, QVBoxLayout& column);

  QString text() const;

 private:
  QLabel* text_ = nullptr;
};

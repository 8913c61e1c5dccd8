#pragma once
// The busy cover of commands that wait for the device: over the window
// dimmed by its route's barrier, the spinner and a text (LoadingDialog's
// look) in a box in the middle, and the wait cursor everywhere. Only code
// removes it.
//
// Nothing the user tries under it is lost without a sign: every input it
// takes (a press of any mouse button, a double click, the wheel, a key of
// its route's keyboard, Tab, Escape and the menu key included) is refused,
// and the box flashes in the spinner's colour, fading back over kPulseMs on
// the instance's clock. A move, a release or the context menu that follows
// a press is taken without a sign of its own. Keys come from the route
// that holds it, so under an open dialog (which has the keyboard and the
// mouse) it takes none.
//
// Threads: GUI thread only.

#include <QWidget>

#include "runtime/Animation.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class QLabel;

class BusyCover final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kPulseMs = 500;

  BusyCover(zr::Instance& instance, const QString& text, QWidget* parent = nullptr);

  QString text() const;
  // How strongly the box shows the last refusal: 1 as an input is refused,
  // falling to 0, where it rests.
  double pulse() const;
  // The refusal's sign, for an input refused elsewhere while it shows.
  void refuse();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QWidget* box_ = nullptr;
  QLabel* text_ = nullptr;
  zr::Animation pulse_;
  zr::Subscription frames_;
};

#pragma once
// A popup that is the content of its own route (a dropdown's menu, a
// context menu): it places itself in the route, again whenever the window
// resizes, and closes exactly its own route, so a dialog that opened over
// it stays open.
//
// Threads: GUI thread only.

#include <QRect>
#include <QWidget>

namespace zr {
class Navigator;
class Route;
}  // namespace zr

class RoutePopup : public QWidget {
  Q_OBJECT

 public:
  // Pushes `popup` as a route on `navigator`: no dimming, a click outside
  // the popup or Escape closes it.
  static zr::Route* pushOn(zr::Navigator& navigator, RoutePopup* popup);
  // The popup holding `inside`, or null.
  static RoutePopup* enclosing(QWidget* inside);

  // Null before pushOn().
  zr::Route* route() const;
  // Whether its route is still on the navigator.
  bool isOpen() const;
  // Closes its route, wherever it stands; nothing when already closed.
  void close();

 signals:
  // Its route left the navigator (a choice, a click outside, Escape, code).
  void closed();

 protected:
  RoutePopup() = default;
  // The popup's place in the route's area of `overlay` size.
  virtual QRect placementIn(QSize overlay) const = 0;
  // Places the popup again (its wanted place changed).
  void place();

  bool eventFilter(QObject* watched, QEvent* event) override;
};

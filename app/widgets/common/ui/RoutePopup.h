#pragma once
// A popup that is the content of its own route (a dropdown's menu, a
// context menu): it places itself in the route, again whenever the window
// resizes, and closes exactly its own route, so a dialog that opened over
// it stays open.
//
// Opening and closing are played on the instance's clock. While it opens,
// the popup takes the geometry and the opacity its subclass gives for each
// moment, and stays usable. The opacity goes on the route as an opacity
// effect, unless the popup paints through an effect of its own (Qt cannot
// paint one graphics effect inside another): then that effect fades. When its route has closed, a picture
// of it fades and shrinks over the window (clipped to the rectangle and at
// the opacity the subclass gives) and then goes.
//
// Threads: GUI thread only.

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/Animation.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
class Route;
}  // namespace zr

class RoutePopup : public QWidget {
  Q_OBJECT

 public:
  // One moment of an opening or closing: where the popup is (opening) or
  // what part of its picture shows (closing), and how opaque it is.
  struct Frame {
    QRect rect;
    double opacity = 1.0;
  };
  using ClosingFrames = std::function<Frame(double t)>;

  ~RoutePopup() override;

  // Pushes `popup` as a route on the instance's navigator: no dimming, a
  // click outside the popup or Escape closes it. Its opening starts.
  static zr::Route* pushOn(zr::Instance& instance, RoutePopup* popup);
  // The popup holding `inside`, or null.
  static RoutePopup* enclosing(QWidget* inside);

  // Null before pushOn().
  zr::Route* route() const;
  // Whether its route is still on the navigator.
  bool isOpen() const;
  // Closes its route, wherever it stands; nothing when already closed.
  void close();
  // The same without the closing's picture (its owner is going away).
  void closeAtOnce();
  bool isOpening() const;

 signals:
  // Its route left the navigator (a choice, a click outside, Escape, code).
  void closed();

 protected:
  RoutePopup() = default;

  // The popup's place in the route's area of `overlay` size.
  virtual QRect placementIn(QSize overlay) const = 0;
  virtual qint64 openingMs() const { return 0; }
  virtual qint64 closingMs() const { return 0; }
  // `t` is the time gone, 0 to 1, of the opening; at 1 the popup is at
  // `placed` and opaque.
  virtual Frame openingFrame(double t, QRect placed, QSize overlay) const;
  // The closing's frames for a popup that was at `shown`, as a function of
  // `t` running from 1 (just closed) to 0 (gone); it outlives the popup.
  virtual ClosingFrames closingFrames(QRect shown) const;

  // Places the popup again (its wanted place changed, or a frame).
  void place();
  // Shows the popup at `opacity` while it opens (an opacity effect on the
  // route, gone when the opening ends). A popup with a graphics effect of
  // its own fades through that effect instead.
  virtual void fadeTo(double opacity);
  // The instance it was pushed on, or null.
  zr::Instance* instance() const { return instance_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startOpening();
  void finishOpening();
  void leaveGhost();

  zr::Instance* instance_ = nullptr;
  bool leavesGhost_ = true;
  std::unique_ptr<zr::Animation> opening_;
  std::vector<zr::Subscription> openingSubscriptions_;
};

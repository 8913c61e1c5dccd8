/*
 * RoutePopup pushes a popup as a navigator route with a transparent, click-to-dismiss barrier and
 * lets the popup place itself. While opening, each animation frame asks openingFrame for a
 * rectangle and opacity. The opacity is applied through a QGraphicsOpacityEffect on the route,
 * which is dropped once opening ends. When the route is removed, leaveGhost may grab a picture of
 * the popup and its shadow. It shows that picture in a PopupGhost overlay whose clip and opacity
 * follow closingFrames until the closing animation completes and the ghost removes its own entry.
 * The route's resizes re-place the popup through eventFilter.
 */
#include "widgets/common/ui/RoutePopup.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "runtime/Animation.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"

namespace {

// Room around a closing popup's picture for its shadow.
constexpr int kGhostMargin = 24;

// The picture of a closed popup over the window until its closing ends,
// shown through the closing's frames; the pointer passes through it.
class PopupGhost final : public QWidget {
 public:
  // The picture and its top-left corner are fixed. frames_ maps the closing's time to the visible
  // rectangle and opacity.
  PopupGhost(zr::Instance& instance, QPixmap picture, QPoint at, qint64 durationMs,
             RoutePopup::ClosingFrames frames)
      : picture_(std::move(picture)),
        at_(at),
        frames_(std::move(frames)),
        closing_(instance.clock(), instance.timers(), durationMs) {
    frameSubscription_ = closing_.onFrame([this](double) { update(); });
    statusSubscription_ = closing_.onStatus([this](zr::Animation::Status status) {
      // On completion the ghost removes its own overlay entry.
      if (status == zr::Animation::Status::completed) entry_.remove();
    });
  }

  void start(zr::OverlayEntry entry) {
    // The entry is stored before the animation starts, so the completion handler has something to
    // remove.
    entry_ = entry;
    closing_.forward();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The closing's time runs from 1 (just closed) to 0 (gone).
    const auto frame = frames_(1.0 - closing_.value());
    if (frame.opacity <= 0.0 || frame.rect.isEmpty()) return;
    QPainter painter(this);
    painter.setOpacity(frame.opacity);
    // What shows of the popup, with its shadow around it.
    painter.setClipRect(frame.rect.adjusted(-kGhostMargin, -kGhostMargin, kGhostMargin, kGhostMargin));
    painter.drawPixmap(at_, picture_);
  }

 private:
  QPixmap picture_;
  QPoint at_;
  RoutePopup::ClosingFrames frames_;
  zr::Animation closing_;
  zr::OverlayEntry entry_;
  zr::Subscription frameSubscription_;
  zr::Subscription statusSubscription_;
};

}  // namespace

RoutePopup::~RoutePopup() = default;

zr::Route* RoutePopup::pushOn(zr::Instance& instance, RoutePopup* popup) {
  zr::RouteOptions options;
  // Transparent barrier, dismissed by a click outside, and AsIs placement: the popup sets its own
  // geometry in place().
  options.barrierColor = Qt::transparent;
  options.barrierDismissible = true;
  options.placement = zr::RouteOptions::Placement::AsIs;
  // Set before pushing, since startOpening and leaveGhost need the instance.
  popup->instance_ = &instance;
  zr::Route* route = zr::Navigator::of(instance).push(popup, options);
  // On removal the ghost is left first, then closed() is emitted.
  route->setOnRemoved([popup] {
    popup->leaveGhost();
    emit popup->closed();
  });
  // The popup watches its route so a resize re-places it.
  route->installEventFilter(popup);
  // Opening starts before the first place and show, so the popup first appears at the opening's
  // first frame and opacity.
  popup->startOpening();
  popup->place();
  popup->show();
  return route;
}

RoutePopup* RoutePopup::enclosing(QWidget* inside) {
  for (QWidget* widget = inside; widget != nullptr; widget = widget->parentWidget()) {
    // The widget itself counts, then each ancestor in turn.
    if (auto* popup = qobject_cast<RoutePopup*>(widget)) return popup;
  }
  return nullptr;
}

zr::Route* RoutePopup::route() const { return qobject_cast<zr::Route*>(parentWidget()); }

bool RoutePopup::isOpen() const {
  const zr::Route* own = route();
  return own != nullptr && own->isActive();
}

void RoutePopup::close() {
  if (zr::Route* own = route()) own->remove();
}

void RoutePopup::closeAtOnce() {
  // Turning the ghost off first makes the route's removal leave no closing picture.
  leavesGhost_ = false;
  close();
}

bool RoutePopup::isOpening() const { return opening_ != nullptr; }

// The default has no opening motion: the placed rectangle at full opacity for any progress.
RoutePopup::Frame RoutePopup::openingFrame(double, QRect placed, QSize) const { return {placed, 1.0}; }

// An empty function, so leaveGhost leaves no ghost by default.
RoutePopup::ClosingFrames RoutePopup::closingFrames(QRect) const { return {}; }

void RoutePopup::startOpening() {
  // No animation when its duration is zero or less, or when the popup has no instance or route
  // yet.
  if (openingMs() <= 0 || instance_ == nullptr || route() == nullptr) return;
  opening_ = std::make_unique<zr::Animation>(instance_->clock(), instance_->timers(), openingMs());
  // Starts fully transparent, so no unfaded frame shows before the first tick.
  fadeTo(0.0);
  openingSubscriptions_.push_back(opening_->onFrame([this](double) { place(); }));
  openingSubscriptions_.push_back(opening_->onStatus([this](zr::Animation::Status status) {
    if (status == zr::Animation::Status::completed) finishOpening();
  }));
  opening_->forward();
}

void RoutePopup::finishOpening() {
  // The animation allows its listener to end it.
  fadeTo(1.0);
  // Once opacity is back to 1 the effect is dropped, so the route paints without an offscreen
  // pass.
  if (auto* own = route()) own->setGraphicsEffect(nullptr);
  openingSubscriptions_.clear();
  opening_.reset();
  // opening_ is now null, so this place takes the direct branch to the final geometry.
  place();
}

void RoutePopup::place() {
  QWidget* overlay = parentWidget();
  if (overlay == nullptr) return;
  const QRect placed = placementIn(overlay->size());
  if (!opening_) {
    setGeometry(placed);
    return;
  }
  // The opening's progress and the overlay's size let a subclass slide or grow the popup toward
  // placed.
  const Frame frame = openingFrame(opening_->progress(), placed, overlay->size());
  setGeometry(frame.rect);
  fadeTo(frame.opacity);
}

void RoutePopup::fadeTo(double opacity) {
  zr::Route* own = route();
  if (own == nullptr) return;
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(own->graphicsEffect());
  // The route's existing opacity effect is reused. Otherwise a new one is made and handed to the
  // route.
  if (fade == nullptr) {
    fade = new QGraphicsOpacityEffect;
    own->setGraphicsEffect(fade);
  }
  fade->setOpacity(opacity);
}

void RoutePopup::leaveGhost() {
  ClosingFrames frames = closingFrames(geometry());
  // A ghost needs closing frames, permission, a positive duration, an instance and a route.
  if (!frames || !leavesGhost_ || closingMs() <= 0 || instance_ == nullptr || route() == nullptr) return;
  // The popup's rectangle plus the shadow margin, clipped to the route, so the grab stays in
  // bounds.
  const QRect area = geometry().adjusted(-kGhostMargin, -kGhostMargin, kGhostMargin, kGhostMargin).intersected(route()->rect());
  auto* ghost = new PopupGhost(*instance_, route()->grab(area), area.topLeft(), closingMs(), std::move(frames));
  // The ghost is inserted as a navigator overlay and given its own entry before it starts.
  ghost->start(zr::Navigator::of(*instance_).insertOverlay(ghost));
}

bool RoutePopup::eventFilter(QObject* watched, QEvent* event) {
  // A resized route re-places the popup, mid-opening included.
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

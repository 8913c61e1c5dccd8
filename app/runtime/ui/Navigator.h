#pragma once
// The route stack of one window: its home page as the first route and modal
// overlays (dialogs, sheets, menus) pushed above it, with overlay entries
// (toasts) above every route. A route can also be inserted below routes
// already open (a busy cover under an open question); the widgets stack in
// the order of the routes.
//
// pop() closes the top route whatever it is (what code and the global back
// do); maybePop() is the system back and leaves a route that refuses back.
// The first route is never popped. When the top route closes, the focus
// goes back to the widget that had it when the route opened (when that one
// has gone, to the nearest of its parents that takes the focus), or to
// none; a route opened from another's content (a dialog from a menu entry)
// inherits where the other would have given it back. A route inserted below
// open routes leaves the keyboard where it is; it takes over where the
// routes above it would have given the keyboard back below it, and they
// give it to the inserted route instead, so that nothing under it gets the
// keyboard while it is open. A popped route is hidden and its onRemoved
// hook runs at once; the widget itself is deleted later, so a route may pop
// itself from its own button handler.
//
// Destroying the navigator deletes the routes from the top down.
//
// Each Instance has at most one navigator, installed by the window that
// builds it; Navigator::of(instance) fails before that.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "runtime/ui/Route.h"

namespace zr {

class Instance;

// Handle of a widget shown above every route. Removing it deletes the widget.
class OverlayEntry {
 public:
  OverlayEntry() = default;
  void remove();
  bool isMounted() const { return !widget_.isNull(); }
  QWidget* widget() const { return widget_; }

 private:
  friend class Navigator;
  explicit OverlayEntry(QWidget* widget) : widget_(widget) {}
  QPointer<QWidget> widget_;
};

class Navigator final : public QWidget {
  Q_OBJECT

 public:
  // `home` becomes the first route, named "/".
  explicit Navigator(QWidget* home, QWidget* parent = nullptr);
  ~Navigator() override;

  static void install(Instance& instance, Navigator* navigator);
  // Throws std::logic_error when the instance has no navigator (yet).
  static Navigator& of(Instance& instance);

  // Takes ownership of `content`.
  Route* push(QWidget* content, RouteOptions options = {});
  // Places a route at `index` of the stack, under the routes from `index`
  // up (1: directly above the home page); at routeCount() it is push().
  // Takes ownership of `content`; throws std::out_of_range for an index
  // outside 1 to routeCount().
  Route* insert(int index, QWidget* content, RouteOptions options = {});
  bool pop();
  bool maybePop();
  // Pops routes from the top until `keep` holds for the top route (the first
  // route always stops it).
  void popUntil(const std::function<bool(const Route&)>& keep);
  // Removes `route` wherever it stands; false for the first route or a route
  // of another navigator.
  bool removeRoute(Route* route);

  int routeCount() const { return static_cast<int>(routes_.size()); }
  Route* currentRoute() const { return routes_.back(); }
  Route* routeAt(int index) const { return routes_.at(static_cast<std::size_t>(index)); }
  int indexOf(const Route* route) const;

  // Shows `widget` (owned from now on) above every route, covering the
  // window; it lets the mouse through unless `takesMouse`.
  OverlayEntry insertOverlay(QWidget* widget, bool takesMouse = false);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void detach(std::size_t index);
  void raiseOverlays();

  std::vector<Route*> routes_;
  std::vector<QPointer<QWidget>> overlays_;
};

}  // namespace zr

#include "runtime/ui/Navigator.h"

#include <QApplication>

#include <stdexcept>

#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"

namespace zr {

namespace {

struct NavigatorSlot {
  QPointer<Navigator> navigator;
};

// `focus` and those of its parents that take the focus, nearest first.
std::vector<QPointer<QWidget>> focusChain(QWidget* focus) {
  std::vector<QPointer<QWidget>> chain;
  if (focus == nullptr) return chain;
  chain.emplace_back(focus);
  for (QWidget* w = focus->parentWidget(); w != nullptr && !w->isWindow(); w = w->parentWidget()) {
    if (w->focusPolicy() != Qt::NoFocus) chain.emplace_back(w);
  }
  return chain;
}

Route* routeHolding(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* route = qobject_cast<Route*>(w)) return route;
  }
  return nullptr;
}

}  // namespace

void OverlayEntry::remove() {
  releaseWidget(widget_);
  widget_.clear();
}

Navigator::Navigator(QWidget* home, QWidget* parent) : QWidget(parent) {
  RouteOptions options;
  options.name = QStringLiteral("/");
  options.placement = RouteOptions::Placement::Fill;
  auto* first = new Route(*this, home, options);
  first->setFocusPolicy(Qt::NoFocus);
  routes_.push_back(first);
  first->setGeometry(rect());
}

Navigator::~Navigator() {
  // The routes go from the top while the navigator is still whole: a page
  // that closes its own popup as it goes then finds the popup gone, instead
  // of asking a navigator that is half destroyed.
  while (!routes_.empty()) {
    Route* top = routes_.back();
    routes_.pop_back();
    delete top;
  }
}

void Navigator::install(Instance& instance, Navigator* navigator) {
  instance.singletons().get<NavigatorSlot>().navigator = navigator;
}

Navigator& Navigator::of(Instance& instance) {
  auto* slot = instance.singletons().find<NavigatorSlot>();
  if (slot == nullptr || slot->navigator.isNull()) {
    throw std::logic_error("The window's navigator is used before the window has been built");
  }
  return *slot->navigator;
}

Route* Navigator::push(QWidget* content, RouteOptions options) {
  auto* route = new Route(*this, content, std::move(options));
  QWidget* focus = QApplication::focusWidget();
  route->focusBefore_ = focusChain(focus);
  if (Route* from = routeHolding(focus); from != nullptr && indexOf(from) > 0) route->openedFrom_ = from;
  routes_.push_back(route);
  route->setGeometry(rect());
  route->placeContent();
  route->show();
  route->raise();
  raiseOverlays();
  route->setFocus(Qt::OtherFocusReason);
  return route;
}

Route* Navigator::insert(int index, QWidget* content, RouteOptions options) {
  if (index < 1 || index > routeCount()) {
    throw std::out_of_range("A route goes above the home page and at most on top of the others");
  }
  if (index == routeCount()) return push(content, std::move(options));
  auto* route = new Route(*this, content, std::move(options));
  // Where the route right above would have given the keyboard back (the
  // page, or a route below) lies under the new route now: the new route
  // gives it there, and every route above that would have given it below
  // gives it to the new route instead.
  Route* above = routes_[static_cast<std::size_t>(index)];
  route->focusBefore_ = above->focusBefore_;
  route->openedFrom_ = above->openedFrom_;
  for (std::size_t i = static_cast<std::size_t>(index); i < routes_.size(); ++i) {
    Route* other = routes_[i];
    if (other->openedFrom_ && indexOf(other->openedFrom_) >= index) continue;
    other->focusBefore_ = focusChain(route);
    other->openedFrom_ = route;
  }
  routes_.insert(routes_.begin() + index, route);
  route->setGeometry(rect());
  route->placeContent();
  route->stackUnder(above);
  route->show();
  return route;
}

bool Navigator::pop() {
  if (routes_.size() <= 1) return false;
  detach(routes_.size() - 1);
  return true;
}

bool Navigator::maybePop() {
  if (routes_.size() <= 1 || currentRoute()->options().refusesBack) return false;
  return pop();
}

void Navigator::popUntil(const std::function<bool(const Route&)>& keep) {
  while (routes_.size() > 1 && !keep(*routes_.back())) detach(routes_.size() - 1);
}

bool Navigator::removeRoute(Route* route) {
  const int index = indexOf(route);
  if (index <= 0) return false;
  detach(static_cast<std::size_t>(index));
  return true;
}

int Navigator::indexOf(const Route* route) const {
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    if (routes_[i] == route) return static_cast<int>(i);
  }
  return -1;
}

void Navigator::detach(std::size_t index) {
  Route* route = routes_[index];
  const bool wasCurrent = index + 1 == routes_.size();
  routes_.erase(routes_.begin() + static_cast<std::ptrdiff_t>(index));
  // A route opened from this one (a dialog from a menu's entry) gives the
  // keyboard back, when it closes, to where this one would have.
  for (Route* other : routes_) {
    if (other->openedFrom_ != route) continue;
    other->focusBefore_ = route->focusBefore_;
    other->openedFrom_ = route->openedFrom_;
  }
  // Hiding a route that holds the focus would pass it along the tab chain
  // to whatever widget comes next: give it back to the widget that had it
  // before the route opened (or, when that one has gone, to the nearest of
  // its parents that takes the focus), or to none.
  QWidget* focus = QApplication::focusWidget();
  const bool holdsFocus = focus != nullptr && (focus == route || route->isAncestorOf(focus));
  QWidget* back = nullptr;
  if (wasCurrent) {
    for (const QPointer<QWidget>& w : route->focusBefore_) {
      if (w && w->isVisible() && w->isEnabled() && w != route && !route->isAncestorOf(w)) {
        back = w;
        break;
      }
    }
  }
  if (back != nullptr) {
    back->setFocus(Qt::OtherFocusReason);
  } else if (holdsFocus) {
    focus->clearFocus();
  }
  releaseWidget(route);
  if (auto onRemoved = std::move(route->onRemoved_)) onRemoved();
}

OverlayEntry Navigator::insertOverlay(QWidget* widget, bool takesMouse) {
  widget->setParent(this);
  widget->setAttribute(Qt::WA_TransparentForMouseEvents, !takesMouse);
  widget->setGeometry(rect());
  widget->show();
  widget->raise();
  std::erase_if(overlays_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  overlays_.emplace_back(widget);
  return OverlayEntry(widget);
}

void Navigator::raiseOverlays() {
  for (const auto& overlay : overlays_) {
    if (overlay) overlay->raise();
  }
}

void Navigator::resizeEvent(QResizeEvent*) {
  for (Route* route : routes_) route->setGeometry(rect());
  for (const auto& overlay : overlays_) {
    if (overlay) overlay->setGeometry(rect());
  }
}

}  // namespace zr

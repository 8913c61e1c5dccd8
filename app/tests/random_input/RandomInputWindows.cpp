/*
 * Tracks what the random input can reach in the program's windows. ShownWindows installs an
 * application-wide event filter and records each window once, in the order it was first shown, so
 * reachableWidgets and openRoutes walk windows in the same order on every run. widgetAt and
 * opensQtsOwnMenu work out where a pointer lands. LaterPresses watches one window's native handle
 * for presses after the first. RouteAnswers connects a route's named buttons to a callback, and
 * its sweep reports Closed for each watched route that went away with no button clicked.
 */
#include "RandomInputWindows.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <memory>

#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"

namespace zr::test {

// A filter on the application object sees events for every object, so a window shown between calls
// to windows() is still recorded in the order it appeared.
ShownWindows::ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }

std::vector<QWidget*> ShownWindows::windows() {
  // Windows deleted since the last call leave null QPointers; dropping them first means every
  // pointer returned is live.
  std::erase_if(shown_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  // Visible windows shown before this object existed never reached the filter, so they are added
  // at the end, in Qt's list order.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible()) note(top);
  std::vector<QWidget*> out;
  for (const QPointer<QWidget>& w : shown_) out.push_back(w.data());
  return out;
}

bool ShownWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) note(widget);
  }
  // Returning false lets the Show event carry on to the widget unchanged.
  return false;
}

void ShownWindows::note(QWidget* top) {
  // The check compares pointers, so a window that is shown, hidden and shown again keeps its first
  // place.
  if (std::none_of(shown_.begin(), shown_.end(), [top](const QPointer<QWidget>& w) { return w == top; }))
    shown_.emplace_back(top);
}

LaterPresses::LaterPresses(QWidget* window, std::function<void()> onPress)
    : window_(window != nullptr ? window->windowHandle() : nullptr), onPress_(std::move(onPress)) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool LaterPresses::eventFilter(QObject* watched, QEvent* event) {
  // The post-increment counts every press. The first press sees 0 and is skipped; the second sees
  // 1 and calls onPress_, and so does every later one.
  if (event->type() == QEvent::MouseButtonPress && window_ && watched == window_.data() && presses_++ > 0) onPress_();
  return false;
}

std::vector<QPointer<QWidget>> reachableWidgets(ShownWindows& shown) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* top : shown.windows()) {
    // A window with no native handle is skipped together with all its children.
    if (!top->isVisible() || !top->isEnabled() || top->windowHandle() == nullptr) continue;
    out.emplace_back(top);
    // findChildren searches recursively, so nested widgets follow their window. A child must
    // itself be visible and enabled and have a nonzero size; isVisible is false for the child of a
    // hidden parent.
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0) out.emplace_back(w);
    }
  }
  return out;
}

QWidget* widgetAt(QWidget& target, QPoint at) {
  QWidget* window = target.window();
  // childAt expects window coordinates, so the point is mapped from target to its window first.
  // When no child is at that point, target itself is returned.
  QWidget* under = window->childAt(target.mapTo(window, at));
  return under != nullptr ? under : &target;
}

bool opensQtsOwnMenu(QWidget& target, QPoint at) {
  QWidget* under = widgetAt(target, at);
  // The walk goes from the widget under the point up through its parents, so a click on a child
  // inside one of these widgets, such as a text edit's viewport, still counts.
  for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
      return true;
  }
  return false;
}

std::vector<QPointer<zr::Route>> openRoutes(ShownWindows& shown) {
  std::vector<QPointer<zr::Route>> out;
  for (QWidget* top : shown.windows()) {
    for (zr::Navigator* navigator : top->findChildren<zr::Navigator*>()) {
      // Index 0 is left out, so only the routes above the first one are listed, in each
      // navigator's index order.
      for (int i = 1; i < navigator->routeCount(); ++i) out.emplace_back(navigator->routeAt(i));
    }
  }
  return out;
}

std::string describe(zr::Route& route) {
  // Each non-empty label text is appended in brackets after the quoted name.
  std::string out = "route '" + route.name().toStdString() + "'";
  for (QLabel* label : route.findChildren<QLabel*>())
    if (!label->text().isEmpty()) out += " [" + label->text().toStdString() + "]";
  return out;
}

bool RouteAnswers::watched(const zr::Route* route) const {
  return std::any_of(watched_.begin(), watched_.end(), [route](const Watched& w) { return w.route.data() == route; });
}

void RouteAnswers::watch(zr::Route* route, OnAnswer onAnswer) {
  // A route is watched at most once; a second call with another callback is ignored.
  if (route == nullptr || watched(route)) return;
  // Every button's handler and the Watched entry share this flag, so once any button is clicked,
  // sweep does not report a Closed answer as well.
  auto answered = std::make_shared<bool>(false);
  // Buttons are searched for in the route's content widget when it has one, otherwise in the whole
  // route.
  QWidget* content = route->content() != nullptr ? route->content() : route;
  for (QAbstractButton* button : content->findChildren<QAbstractButton*>()) {
    const QString name = button->objectName();
    // Closed is kept only for the button named close; any other unmatched name reaches continue
    // and gets no handler.
    GestureLedger::Answer answer = GestureLedger::Answer::Closed;
    if (name == QLatin1String("confirm") || name == QLatin1String("ok") || name == QLatin1String("save") ||
        name == QLatin1String("import")) {
      answer = GestureLedger::Answer::Continue;
    } else if (name == QLatin1String("cancel")) {
      answer = GestureLedger::Answer::Cancel;
    } else if (name != QLatin1String("close")) {
      continue;
    }
    // Heard after the dialog's own handler: what it asked for has been asked.
    QObject::connect(button, &QAbstractButton::clicked, button, [answered, onAnswer, answer] {
      *answered = true;
      // Every click answers, so a button clicked twice calls onAnswer twice.
      if (onAnswer) onAnswer(answer);
    });
  }
  watched_.push_back({route, std::move(answered), std::move(onAnswer)});
}

void RouteAnswers::sweep() {
  // A handler may open and watch another route: take the gone ones first.
  std::vector<Watched> gone;
  // Entries whose route was deleted (null QPointer) or is no longer active move to gone. Their
  // callbacks run only after erase_if has finished, so a callback that calls watch cannot append
  // to watched_ while it is being erased.
  std::erase_if(watched_, [&gone](const Watched& w) {
    if (w.route && w.route->isActive()) return false;
    gone.push_back(w);
    return true;
  });
  // Only routes that no button answered get Closed here; every gone entry is dropped, answered or
  // not.
  for (const Watched& w : gone)
    if (!*w.answered && w.onAnswer) w.onAnswer(GestureLedger::Answer::Closed);
}

}  // namespace zr::test

#pragma once
// What the random input reaches in the program's windows: the windows in the
// order they were first shown, the widgets a user could point at, the
// dialogs and popups open over the pages, and how each of those was left.
//
// Threads: the test's (GUI) thread.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GestureLedger.h"

namespace zr {
class Route;
}

namespace zr::test {

// The windows in the order they were first shown. Qt lists its top-level
// widgets in the order of a set of pointers, which changes from run to run
// with where the heap put them: a seed picking from that list would not
// pick the same widget twice.
class ShownWindows final : public QObject {
 public:
  ShownWindows();
  std::vector<QWidget*> windows();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void note(QWidget* top);

  std::vector<QPointer<QWidget>> shown_;
};

// Runs `onPress` at each press a window gets after its first, as the press
// comes, before any widget hears it: a double click's second press, which
// its first click may have sent elsewhere.
class LaterPresses final : public QObject {
 public:
  LaterPresses(QWidget* window, std::function<void()> onPress);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWindow> window_;
  std::function<void()> onPress_;
  int presses_ = 0;
};

// Every widget a user could reach now, in every shown window.
std::vector<QPointer<QWidget>> reachableWidgets(ShownWindows& shown);
// The widget a pointer event at `at` reaches.
QWidget* widgetAt(QWidget& target, QPoint at);
// Whether a right click at `at` lands on one of Qt's own widgets whose
// context menu runs a modal loop (QMenu::exec): nothing in virtual time
// would ever end it.
bool opensQtsOwnMenu(QWidget& target, QPoint at);
// Every dialog or popup open over a window's page, topmost last.
std::vector<QPointer<zr::Route>> openRoutes(ShownWindows& shown);
// A route's name and texts, for a failure.
std::string describe(zr::Route& route);

// How each dialog or popup the test watches was left: by a button it
// clicked ("confirm", "ok", "save" or "import": Continue; "cancel": Cancel;
// "close": Closed), each click as it comes, or, when no button ever
// answered it, Closed once it is gone (Escape, a tap beside it, or the
// window closing it).
class RouteAnswers final {
 public:
  using OnAnswer = std::function<void(GestureLedger::Answer)>;

  // Whether `route` is watched already.
  bool watched(const zr::Route* route) const;
  // Watches `route` from now on (an empty `onAnswer`: only as seen).
  void watch(zr::Route* route, OnAnswer onAnswer);
  // Tells every route gone since unanswered that it was closed, and
  // forgets the routes gone.
  void sweep();

 private:
  struct Watched {
    QPointer<zr::Route> route;
    std::shared_ptr<bool> answered;
    OnAnswer onAnswer;
  };
  std::vector<Watched> watched_;
};

}  // namespace zr::test

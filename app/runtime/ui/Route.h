#pragma once
// One modal overlay on a Navigator: a full-window layer painted in the
// barrier colour, holding the route's content. The layer takes every mouse
// event meant for what lies below it. A press and release on the barrier
// (outside the content) pops a route whose barrier is dismissible; Escape pops
// it too, unless the route refuses back. When the content asks for a new
// size (its layout changed), the route places it again.
//
// Threads: GUI thread only.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zr {

class Navigator;

struct RouteOptions {
  enum class Placement {
    Centered,  // content at its size hint, centred
    Fill,      // content covers the whole layer
    AsIs,      // content keeps the geometry its owner gives it (popups)
  };

  QString name;  // empty for an unnamed route; the first route is "/"
  QColor barrierColor = Qt::transparent;
  bool barrierDismissible = false;
  // Escape and the system back (Navigator::maybePop) leave the route open;
  // only code closes it.
  bool refusesBack = false;
  Placement placement = Placement::Centered;
};

class Route final : public QWidget {
  Q_OBJECT

 public:
  const QString& name() const { return options_.name; }
  const RouteOptions& options() const { return options_; }
  QWidget* content() const { return content_; }
  bool isFirst() const;
  bool isCurrent() const;
  // False once the route has left its navigator (its widget may live on
  // until the event loop deletes it).
  bool isActive() const;
  // Removes this route wherever it stands (what a dialog's own buttons do);
  // false for the first route or a route already gone.
  bool remove();

  // Runs once when the route leaves its navigator (pop or removal).
  void setOnRemoved(std::function<void()> onRemoved) { onRemoved_ = std::move(onRemoved); }

  // Draws `below`, a widget of the window under this route, over the barrier
  // at its own place while it is visible: a text the dialog must not hide.
  // It still takes no input while the route is up.
  void showAbove(QWidget* below);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class Navigator;
  Route(Navigator& navigator, QWidget* content, RouteOptions options);
  void placeContent();
  bool isOnBarrier(const QPoint& position) const;

  Navigator& navigator_;
  QPointer<QWidget> content_;
  RouteOptions options_;
  std::function<void()> onRemoved_;
  // Where the keyboard goes back to when the route closes: the widget that
  // had it when the route opened, then those of its parents that take the
  // focus (the list of a row that a rebuild replaced).
  std::vector<QPointer<QWidget>> focusBefore_;
  // The route that had the keyboard when this one opened (a menu whose
  // entry opened a dialog), or null.
  QPointer<Route> openedFrom_;
  QList<QPointer<QWidget>> shownAbove_;
  bool pressedOnBarrier_ = false;
};

}  // namespace zr

#pragma once
// A drag of a module inside one window, without the platform's drag and
// drop (whose nested event loop would stall an offscreen test): the
// feedback picture follows the pointer with the grab point kept under it,
// and the drop target is the first ChainDropTarget among the widget under
// the pointer and its parents. A target that refuses the payload hides the
// ones beneath it, so that a module dropped on its own view lands nowhere.
//
// The drag follows the application's mouse events itself, so the widget it
// started from may be rebuilt meanwhile. A left release drops, Escape
// cancels; either way the end callback runs once.
//
// Threads: GUI thread only.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>

#include "pages/main_window/effect_chain/Effect.h"

class QLabel;
class QWidget;

// A widget that takes drops of chain modules.
class ChainDropTarget {
 public:
  virtual ~ChainDropTarget() = default;
  virtual bool acceptsDrag(const EffectDragingData& data) const = 0;
  // `picture`: the dragged picture's rectangle, global.
  virtual void dragMove(const EffectDragingData& /*data*/, const QRectF& /*picture*/) {}
  virtual void dragLeave() {}
  virtual void dragDrop(const EffectDragingData& data, const QRectF& picture) = 0;
};

class ChainDrag final : public QObject {
  Q_OBJECT

 public:
  // Starts a drag in `source`'s window at `global`: `picture` follows the
  // pointer with the grab point `grabOffset` from its top-left; `onEnd`
  // runs when it ends.
  static ChainDrag* start(QWidget* source, EffectDragingData data, const QPixmap& picture, QPointF grabOffset,
                          QPointF global, std::function<void()> onEnd = {});
  // The drag under way, or null.
  static ChainDrag* active();

  ~ChainDrag() override;

  const EffectDragingData& data() const { return data_; }
  QLabel* feedback() const { return feedback_; }
  void moveTo(QPointF global);
  void dropAt(QPointF global);
  void cancel();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ChainDrag(QWidget* window, EffectDragingData data, const QPixmap& picture, QPointF grabOffset,
            std::function<void()> onEnd);
  ChainDropTarget* targetAt(QPointF global) const;
  QRectF pictureAt(QPointF global) const;
  void leaveCurrent();
  void finish();
  // Stops following the pointer; end() then runs the end callback.
  void stop();
  void end();

  QPointer<QWidget> window_;
  EffectDragingData data_;
  QPointF grabOffset_;
  std::function<void()> onEnd_;
  QLabel* feedback_ = nullptr;
  QPointer<QWidget> current_;
  bool finished_ = false;
};

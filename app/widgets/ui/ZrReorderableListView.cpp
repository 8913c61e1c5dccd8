/*
 * Implements a scroll-area list that builds widgets only for the rows in view and lets the user
 * reorder them by dragging. A drag begins either from a per-row handle widget or from a listener
 * that watches a row's widgets for a held press. Both drive the list through startDrag, dragTo and
 * endDrag in that order, and cancelDrag is the shared teardown. While dragging, a proxy on the
 * window shows a grab of the row, gap_ marks the slot the other rows open for it, and three
 * animations drive the lift, the rows' shift and auto-scroll. layoutRows places every built row by
 * visualSlot, building and dropping rows as the scroll or gap changes.
 */
#include "widgets/ui/ZrReorderableListView.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"
#include "runtime/ui/WheelDelta.h"
#include "widgets/common/ui/ScrollBarLook.h"

namespace {

const QColor kListThumbColour = QColor::fromRgba(0xFF404040);
const QColor kHandleColour = QColor::fromRgba(0xFFCCCCCC);
// Room around the dragged row's picture for its shadow.
constexpr int kProxyMargin = 12;
// The default decoration's shadow at full lift.
constexpr int kShadowLayers = 6;
constexpr int kShadowAlpha = 18;

// The default decorator draws kShadowLayers rounded rects behind the row, widest first, each grown
// by layer * lift and pushed down 2 * lift, then the picture on top. At eased lift 1 the outer
// rect reaches 6 px past the sides and 8 px below, inside kProxyMargin.
void paintLiftedRow(QPainter& painter, const QPixmap& row, const QRectF& target, int, double t) {
  const double lift = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int layer = kShadowLayers; layer >= 1; --layer) {
    const double spread = layer * lift;
    // Alpha scales with lift, so the shadow fades in; the translucent layers stack and are darkest
    // near the row, where all six overlap.
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(kShadowAlpha * lift)));
    painter.drawRoundedRect(target.adjusted(-spread, -spread + 2 * lift, spread, spread + 2 * lift), spread, spread);
  }
  painter.drawPixmap(target.topLeft(), row);
}

// The slot, among the list's slots, that a row whose top edge is at
// `proxyTop` drops into: the one whose upper half holds that edge.
int dropSlotFor(double proxyTop, int itemCount, int extent) {
  // Rounds proxyTop / extent to the nearest slot, then clamps to [0, itemCount - 1]. With extent
  // 34, tops from 17 to 50 give slot 1 and 51 gives slot 2. Tops past either end clamp, and an
  // empty list gives 0.
  const int last = std::max(0, itemCount - 1);
  return std::clamp(static_cast<int>(std::floor(proxyTop / extent + 0.5)), 0, last);
}

// Slot numbers count the list without the dragged row; indices count it
// with the row still in its place.
int insertIndexForSlot(int dragIndex, int slot) { return slot <= dragIndex ? slot : slot + 1; }

}  // namespace

// Starts a drag after the pointer has been held on a row for the delay.
// It watches the row and everything in it: a press that moves away or ends
// before the delay reaches the row as usual; once the drag has started, the
// press's widget gets a release outside itself (so it forgets the press
// without acting on it) and the pointer's moves and release drive the drag.
class ZrReorderableDelayedDragStartListener final : public QObject {
 public:
  // The listener is a QObject child of the row, so it goes with the row's widget tree. watch
  // covers every current descendant, and ChildAdded extends the filter to children added later.
  ZrReorderableDelayedDragStartListener(ZrReorderableListView& list, QWidget* row, int index)
      : QObject(row), list_(list), index_(index) {
    watch(row);
  }

 protected:
  // Returns true only for moves and the release of a drag this listener started. Every other event
  // passes on, so the row's widgets still get their clicks.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
      case QEvent::MouseButtonPress:
        return onPress(watched, *static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return onMove(*static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        return onRelease(*static_cast<QMouseEvent*>(event));
      default:
        return false;
    }
  }

 private:
  void watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) watch(child);
  }

  bool onPress(QObject* watched, const QMouseEvent& event) {
    // The first widget to see a press is the one that keeps the pointer;
    // its parents see the same press after it.
    if (cancelling_ || dragging_ || hold_.isActive() || event.button() != Qt::LeftButton) return false;
    // pressedWidget_ is a QPointer: if that widget is destroyed before the hold fires, begin skips
    // the synthetic release.
    pressedWidget_ = qobject_cast<QWidget*>(watched);
    pressAt_ = event.globalPosition();
    lastAt_ = pressAt_;
    // The one-shot runs on the instance's timers. Keeping its handle in hold_ lets a long move or
    // an early release cancel it, and returning false lets the press reach the widget as usual.
    hold_ = list_.instance_.timers().oneShot(ZrReorderableListView::kDragDelayMs, [this] { begin(); });
    return false;
  }

  bool onMove(const QMouseEvent& event) {
    if (cancelling_) return false;
    // lastAt_ keeps following the pointer during the hold, so begin starts the drag where the
    // pointer is now, not at the press point.
    lastAt_ = event.globalPosition();
    if (dragging_) {
      list_.dragTo(lastAt_);
      return true;
    }
    // The slop is a straight-line distance from the press. For example, a 15 px move keeps the
    // hold, while a 20 px move drops it and the press stays with the row.
    if (hold_.isActive() && QLineF(pressAt_, lastAt_).length() > ZrReorderableListView::kDelayedDragSlop) {
      hold_.cancel();
    }
    return false;
  }

  // A release before the hold fires cancels it and passes through, so a short click works. A
  // release during a drag ends the drag and is consumed.
  bool onRelease(const QMouseEvent& event) {
    if (cancelling_ || event.button() != Qt::LeftButton) return false;
    hold_.cancel();
    if (!dragging_) return false;
    dragging_ = false;
    list_.endDrag();
    return true;
  }

  void begin() {
    if (pressedWidget_) {
      // cancelling_ makes this filter, which also sees the synthetic release on pressedWidget_,
      // let that event through untouched instead of treating it as the end of a drag.
      cancelling_ = true;
      const QPointF outside(-1e6, -1e6);
      QMouseEvent release(QEvent::MouseButtonRelease, outside, pressedWidget_->mapToGlobal(outside), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(pressedWidget_, &release);
      cancelling_ = false;
    }
    // dragging_ is set even if startDrag refuses the row. Later moves and the release then reach
    // dragTo and endDrag, which return at once because the list is not dragging.
    dragging_ = true;
    list_.startDrag(index_, lastAt_);
  }

  ZrReorderableListView& list_;
  int index_;
  zr::Timer hold_;
  QPointer<QWidget> pressedWidget_;
  QPointF pressAt_;
  QPointF lastAt_;
  bool dragging_ = false;
  bool cancelling_ = false;
};

// The handle at a row's end: a press on it starts the drag at once.
class ReorderDragHandle final : public QWidget {
 public:
  // The handle is built by buildRow as a sibling of the row on the viewport, not as its child;
  // layoutRows positions it and raises it above the row.
  ReorderDragHandle(ZrReorderableListView& list, int index, QWidget* parent)
      : QWidget(parent), list_(list), index_(index) {
    setFixedSize(ZrReorderableListView::kHandleSize, ZrReorderableListView::kHandleSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Two bars across the middle of a 24-pixel square.
    QPainter painter(this);
    // unit scales the 24-unit design to the handle's width. At kHandleSize 24 it is one pixel,
    // giving bars 16 wide and 2 high starting kHandleLinesInset in.
    const double unit = width() / 24.0;
    painter.fillRect(QRectF(ZrReorderableListView::kHandleLinesInset * unit, 9 * unit, 16 * unit, 2 * unit), kHandleColour);
    painter.fillRect(QRectF(ZrReorderableListView::kHandleLinesInset * unit, 13 * unit, 16 * unit, 2 * unit), kHandleColour);
  }
  // Non-left presses are ignored so they propagate on. A left press starts the drag at once, with
  // no delay or slop, and the handle then keeps the pointer, so its moves and release drive the
  // drag even after layoutRows moves it out of sight.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    dragging_ = true;
    list_.startDrag(index_, event->globalPosition());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) list_.dragTo(event->globalPosition());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    list_.endDrag();
  }

 private:
  ZrReorderableListView& list_;
  int index_;
  bool dragging_ = false;
};

// The dragged row's picture, above everything in the window; the pointer
// passes through it.
class ReorderProxy final : public QWidget {
 public:
  // The proxy is parented to the top-level window so it can be drawn over everything.
  // deviceIndependentSize keeps the size in logical pixels on high-DPI screens, and the margin on
  // each side leaves room for the shadow.
  ReorderProxy(QPixmap row, int index, ZrReorderableListView::ProxyDecorator decorator, QWidget* window)
      : QWidget(window), row_(std::move(row)), index_(index), decorator_(std::move(decorator)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QSize size = row_.deviceIndependentSize().toSize();
    resize(size.width() + 2 * kProxyMargin, size.height() + 2 * kProxyMargin);
  }

  // Called on every frame of the lift animation; the repaint hands the new lift to the decorator.
  void setLift(double lift) {
    lift_ = lift;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRectF target(kProxyMargin, kProxyMargin, row_.deviceIndependentSize().width(),
                        row_.deviceIndependentSize().height());
    decorator_(painter, row_, target, index_, lift_);
  }

 private:
  QPixmap row_;
  int index_;
  ZrReorderableListView::ProxyDecorator decorator_;
  double lift_ = 0;
};

ZrReorderableListView::DragStart ZrReorderableListView::platformDragStart() {
#if defined(Q_OS_LINUX)
  return DragStart::handle;
#else
  return DragStart::delayedPress;
#endif
}

// dragStart_ is fixed here, from Settings or the platform, and buildRow reads it for each row.
// scroll_ lasts one auto-scroll step, kAutoScrollStepMs.
ZrReorderableListView::ZrReorderableListView(zr::Instance& instance, Settings settings, QWidget* parent)
    : QAbstractScrollArea(parent),
      instance_(instance),
      settings_(std::move(settings)),
      dragStart_(settings_.dragStart.value_or(platformDragStart())),
      lift_(instance.clock(), instance.timers(), kMotionMs),
      shift_(instance.clock(), instance.timers(), kMotionMs, QEasingCurve(QEasingCurve::InOutQuad)),
      scroll_(instance.clock(), instance.timers(), kAutoScrollStepMs) {
  // Filling a null decorator once lets ReorderProxy call it without a check.
  if (!settings_.proxyDecorator) settings_.proxyDecorator = paintLiftedRow;
  // The subscriptions live in subscriptions_, so they last as long as the list.
  subscriptions_.push_back(lift_.onFrame([this](double lift) {
    if (proxy_) proxy_->setLift(lift);
  }));
  // Each shift frame re-lays the rows, and shownTop reads shift_.value() to place them between
  // their old and new tops.
  subscriptions_.push_back(shift_.onFrame([this](double) { layoutRows(); }));
  // Each scroll frame interpolates the bar; for example, from 100 to 120 at t = 0.5 it sets 110.
  // Setting the bar calls scrollContentsBy, which updates the gap and the layout.
  subscriptions_.push_back(scroll_.onFrame([this](double t) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(scrollFrom_ + (scrollTo_ - scrollFrom_) * t)));
  }));
  // When a step completes, the next one is checked. Holding the row past an edge therefore scrolls
  // in a chain of steps until the row comes back in or the bar reaches its end.
  subscriptions_.push_back(scroll_.onStatus([this](zr::Animation::Status status) {
    if (status == zr::Animation::Status::completed) autoScrollIfNeeded();
  }));
  setFrameShape(QFrame::NoFrame);
  setViewportMargins(0, 0, 0, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  applyScrollBarLook(*verticalScrollBar(), kListThumbColour);
  viewport()->setAutoFillBackground(false);
  // Rows write in the page's colours, as they would outside a list.
  viewport()->setBackgroundRole(QPalette::Window);
  // The range depends on the viewport's height, so resizeEvent sets it again.
  updateScrollRange();
}

ZrReorderableListView::~ZrReorderableListView() {
  // proxy_ is a QPointer and is null once the proxy has been destroyed, so only a live proxy is
  // deleted here.
  if (proxy_) delete proxy_;
}

void ZrReorderableListView::reload(int itemCount) {
  itemCount = std::max(0, itemCount);
  // The dragged row's new index must be found before the maps are cleared. Its kept widgets are
  // then filed under that index before layoutRows, which would otherwise build a fresh widget that
  // does not hold the pointer.
  const std::optional<int> dragged = draggedRowAfterReload(itemCount);
  if (isDragging() && !dragged) {
    // followed is read before cancelDrag clears dragKey_; only a drag tracked by key reports
    // onDragLost. Without rowKey, draggedRowAfterReload finds nothing, so any reload cancels the
    // drag silently.
    const bool followed = dragKey_.has_value() && settings_.rowKey;
    cancelDrag();
    if (followed && settings_.onDragLost) settings_.onDragLost();
  }
  // The dragged row's widgets hold the pointer (the press went to them):
  // they stay, out of sight, until the drag ends.
  QWidget* keptRow = nullptr;
  ReorderDragHandle* keptHandle = nullptr;
  ZrReorderableDelayedDragStartListener* keptListener = nullptr;
  if (dragged) {
    keptRow = row(dragIndex_);
    keptHandle = handles_.contains(dragIndex_) ? handles_.at(dragIndex_) : nullptr;
    keptListener = listeners_.contains(dragIndex_) ? listeners_.at(dragIndex_) : nullptr;
  }
  // Listeners are QObject children of their rows, so their map is only cleared here.
  for (auto& [index, widget] : rows_)
    if (widget != keptRow) zr::releaseWidget(widget);
  for (auto& [index, handle] : handles_)
    if (handle != keptHandle) zr::releaseWidget(handle);
  rows_.clear();
  handles_.clear();
  listeners_.clear();
  settings_.itemCount = itemCount;
  if (dragged) {
    dragIndex_ = *dragged;
    // The kept widget shows the row as it was before the reload. The flag makes cancelDrag drop it
    // so that the next layout builds it again.
    dragRowStale_ = true;
    if (keptRow) rows_[dragIndex_] = keptRow;
    if (keptHandle) handles_[dragIndex_] = keptHandle;
    if (keptListener) listeners_[dragIndex_] = keptListener;
    // The old start positions belong to the old indices, so the shift is dropped and rows go
    // straight to their new places.
    shift_.stop();
    shiftFrom_.clear();
  }
  updateScrollRange();
  // The gap is set directly from the pointer against the new count and scroll range, without a
  // shift animation.
  if (dragged) gap_ = dropSlotFor(proxyTopInContent(), settings_.itemCount, kItemExtent);
  layoutRows();
}

std::optional<int> ZrReorderableListView::draggedRowAfterReload(int itemCount) const {
  if (!isDragging() || !dragKey_ || !settings_.rowKey) return std::nullopt;
  // A linear search that calls rowKey for each index and returns the first match, so with
  // duplicate keys the lowest index wins.
  for (int index = 0; index < itemCount; ++index)
    if (settings_.rowKey(index) == *dragKey_) return index;
  return std::nullopt;
}

QWidget* ZrReorderableListView::row(int index) const {
  const auto it = rows_.find(index);
  return it == rows_.end() ? nullptr : it->second;
}

QWidget* ZrReorderableListView::dragHandle(int index) const {
  const auto it = handles_.find(index);
  return it == handles_.end() ? nullptr : it->second;
}

int ZrReorderableListView::visualSlot(int index) const {
  // Example: dragIndex 2, gap 4, six rows. Indices 0, 1, 3, 4 and 5 take slots 0, 1, 2, 3 and 5,
  // leaving slot 4 open. The dragged row keeps its own index but is drawn out of sight.
  if (!isDragging() || index == dragIndex_) return index;
  const int slot = index < dragIndex_ ? index : index - 1;
  return slot >= gap_ ? slot + 1 : slot;
}

QRect ZrReorderableListView::rowRect(int index) const {
  // The rect is in viewport coordinates and does not include the shift animation; layoutRows adds
  // that through shownTop.
  return {0, visualSlot(index) * kItemExtent - verticalScrollBar()->value(), viewport()->width(), kItemExtent};
}


int ZrReorderableListView::insertIndexFor(int dragIndex, double proxyTop, int itemCount) {
  return insertIndexForSlot(dragIndex, dropSlotFor(proxyTop, itemCount, kItemExtent));
}

int ZrReorderableListView::insertIndex() const {
  // Returns -1 when no drag is in progress.
  return isDragging() ? insertIndexForSlot(dragIndex_, gap_) : -1;
}

QWidget* ZrReorderableListView::proxy() const { return proxy_; }

void ZrReorderableListView::updateScrollRange() {
  // Example: 10 rows in a 200 px viewport give 340 px of content and a range of 0..140. Content
  // that fits gives 0..0.
  const int content = settings_.itemCount * kItemExtent;
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(kItemExtent);
}

void ZrReorderableListView::buildRow(int index) {
  // A null builder or a null widget leaves the index unbuilt, and each layout pass tries again.
  if (!settings_.itemBuilder) return;
  QWidget* widget = settings_.itemBuilder(index);
  if (widget == nullptr) return;
  widget->setParent(viewport());
  rows_[index] = widget;
  if (dragStart_ == DragStart::handle) {
    auto* handle = new ReorderDragHandle(*this, index, viewport());
    handles_[index] = handle;
  } else {
    listeners_[index] = new ZrReorderableDelayedDragStartListener(*this, widget, index);
  }
}

void ZrReorderableListView::dropRow(int index) {
  zr::releaseWidget(row(index));
  zr::releaseWidget(dragHandle(index));
  rows_.erase(index);
  handles_.erase(index);
  listeners_.erase(index);
}

void ZrReorderableListView::layoutRows() {
  const int scroll = verticalScrollBar()->value();
  // Example: scroll 50 and height 200 give slots 1..7. Indices 0..8 are considered, and only rows
  // whose visual slot is in 1..7 are kept or built.
  const int firstSlot = scroll / kItemExtent;
  const int lastSlot = (scroll + std::max(0, viewport()->height() - 1)) / kItemExtent;
  // A row's slot is at most one away from its index while dragging.
  const int first = std::max(0, firstSlot - 1);
  const int last = std::min(settings_.itemCount - 1, lastSlot + 1);
  auto inView = [&](int index) {
    const int slot = visualSlot(index);
    return index >= 0 && index < settings_.itemCount && slot >= firstSlot && slot <= lastSlot;
  };

  std::vector<int> gone;
  for (const auto& [index, widget] : rows_) {
    // The dragged row is never dropped, even when scrolled away, because its widgets hold the
    // pointer.
    if (index != dragIndex_ && !inView(index)) gone.push_back(index);
  }
  for (int index : gone) dropRow(index);

  for (int index = first; index <= last; ++index) {
    // Rows already in rows_ are reused, so their widgets keep their state while they stay in view.
    if (!inView(index) || rows_.contains(index)) continue;
    buildRow(index);
  }
  // The widget pressed to start a drag (the row or its handle) keeps the
  // pointer for the whole drag only while it is shown: the dragged row and
  // its handle are moved out of sight instead of hidden.
  const QPoint outOfSight(-2 * viewport()->width() - kHandleSize, 0);
  for (const auto& [index, widget] : rows_) {
    QRect area = rowRect(index);
    area.moveTop(shownTop(index, area));
    widget->setGeometry(index == dragIndex_ ? area.translated(outOfSight) : area);
    widget->show();
    if (QWidget* handle = dragHandle(index)) {
      // The handle sits kHandleEndGap from the row's right end and is centred vertically, (34 -
      // 24) / 2 = 5 px below the row's top.
      QPoint place(area.right() + 1 - kHandleEndGap - kHandleSize, area.top() + (kItemExtent - kHandleSize) / 2);
      if (index == dragIndex_) place += outOfSight;
      handle->move(place);
      handle->show();
      handle->raise();
    }
  }
}

void ZrReorderableListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  layoutRows();
}

void ZrReorderableListView::scrollContentsBy(int, int) {
  // The deltas are unused because layoutRows places rows from the bar's value. The proxy stays
  // under the pointer while the content moves under it, so the gap is recomputed.
  if (isDragging()) updateGap();
  layoutRows();
}

void ZrReorderableListView::wheelEvent(QWheelEvent* event) {
  // An event that scrollByWheel does not use is ignored, so it can go on to the parent widgets.
  if (!zr::scrollByWheel(*verticalScrollBar(), *event)) event->ignore();
}

int ZrReorderableListView::shownTop(int index, const QRect& target) const {
  const auto from = shiftFrom_.find(index);
  if (!shift_.isRunning() || from == shiftFrom_.end()) return target.top();
  const int scroll = verticalScrollBar()->value();
  // Interpolates in content coordinates so that scrolling during a shift adds no offset. For
  // example, from 68 to 102 at value 0.5 gives 85. Rows built after the shift began have no entry
  // and go straight to their target.
  const double content = from->second + (target.top() + scroll - from->second) * shift_.value();
  return static_cast<int>(std::lround(content)) - scroll;
}

double ZrReorderableListView::proxyTopInContent() const { return pointerY_ + verticalScrollBar()->value() - grabOffset_; }

void ZrReorderableListView::startDrag(int index, QPointF globalPointer) {
  if (isDragging() || index < 0 || index >= settings_.itemCount) return;
  QWidget* widget = row(index);
  if (widget == nullptr) return;
  pointerY_ = viewport()->mapFromGlobal(globalPointer).y();
  const QRect area = rowRect(index);
  // grabOffset_ keeps the grabbed point of the row under the pointer for the whole drag.
  grabOffset_ = pointerY_ - area.top();
  // The picture holds the row with its handle, as the user sees it.
  QPixmap picture = viewport()->grab(area);
  dragIndex_ = index;
  dragKey_ = settings_.rowKey ? std::optional<qint64>(settings_.rowKey(index)) : std::nullopt;
  dragRowStale_ = false;
  // The gap starts at the row's own index, so no row moves until the pointer crosses into another
  // slot.
  gap_ = index;
  proxy_ = new ReorderProxy(std::move(picture), index, settings_.proxyDecorator, window());
  proxy_->show();
  proxy_->raise();
  placeProxy();
  layoutRows();
  // reset before forward restarts the lift from 0.
  lift_.reset();
  lift_.forward();
}

void ZrReorderableListView::dragTo(QPointF globalPointer) {
  if (!isDragging()) return;
  pointerY_ = viewport()->mapFromGlobal(globalPointer).y();
  updateGap();
  placeProxy();
  layoutRows();
  autoScrollIfNeeded();
}

// Only a gap change restarts the shift. Start points come from each widget's current y, which may
// be mid-animation, so a new shift starts from where rows are drawn now.
void ZrReorderableListView::updateGap() {
  const int gap = dropSlotFor(proxyTopInContent(), settings_.itemCount, kItemExtent);
  if (gap == gap_) return;
  // The rows move from where they are shown now to their new places.
  const int scroll = verticalScrollBar()->value();
  shiftFrom_.clear();
  for (const auto& [index, widget] : rows_) shiftFrom_[index] = widget->y() + scroll;
  gap_ = gap;
  shift_.reset();
  shift_.forward();
}

void ZrReorderableListView::placeProxy() {
  if (!proxy_) return;
  // x stays 0, so the proxy follows only vertically. Subtracting the margin puts the picture, not
  // the shadow's box, at the row's position.
  const QPoint rowTopLeft(0, static_cast<int>(std::lround(pointerY_ - grabOffset_)));
  proxy_->move(viewport()->mapTo(proxy_->parentWidget(), rowTopLeft) - QPoint(kProxyMargin, kProxyMargin));
}

// Example: a row top at -7 scrolls up by ceil(min(7, 20)) = 7, and a top at -50 scrolls up by the
// cap of 20. Only one direction is taken per step, and each direction stops at the bar's end.
void ZrReorderableListView::autoScrollIfNeeded() {
  if (!isDragging() || scroll_.isRunning()) return;
  QScrollBar& bar = *verticalScrollBar();
  const double top = pointerY_ - grabOffset_;
  const double bottom = top + kItemExtent;
  const double height = viewport()->height();
  int target = bar.value();
  if (top < 0 && bar.value() > bar.minimum()) {
    target = std::max(bar.minimum(), bar.value() - static_cast<int>(std::ceil(std::min(-top, double(kAutoScrollMaxStep)))));
  } else if (bottom > height && bar.value() < bar.maximum()) {
    target = std::min(bar.maximum(),
                      bar.value() + static_cast<int>(std::ceil(std::min(bottom - height, double(kAutoScrollMaxStep)))));
  }
  // Nothing to do when the row is inside the viewport or the bar is already at its end.
  if (std::abs(target - bar.value()) < 1) return;
  scrollFrom_ = bar.value();
  scrollTo_ = target;
  scroll_.reset();
  scroll_.forward();
}

void ZrReorderableListView::endDrag() {
  if (!isDragging()) return;
  const int from = dragIndex_;
  // insertIndex is read before cancelDrag resets gap_. onReorder runs after the teardown, so a
  // reload from the owner sees no drag in progress; a gap still at the row's own index gives from
  // == to and no report.
  const int to = insertIndex();
  cancelDrag();
  if (from != to && settings_.onReorder) settings_.onReorder(from, to);
}

void ZrReorderableListView::cancelDrag() {
  if (!isDragging()) return;
  // All three animations stop before the proxy goes, so no frame callback touches a half-ended
  // drag.
  scroll_.stop();
  lift_.stop();
  shift_.stop();
  shiftFrom_.clear();
  zr::releaseWidget(proxy_);
  // Built before a reload, it shows what the row showed then.
  if (std::exchange(dragRowStale_, false)) dropRow(dragIndex_);
  // Once dragIndex_ is -1, layoutRows puts the dragged row back in its place, or drops it if it is
  // out of view.
  dragIndex_ = -1;
  dragKey_.reset();
  gap_ = -1;
  layoutRows();
}

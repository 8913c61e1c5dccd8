/*
 * Lays out and animates a popup context menu. contextMenuInsets computes where the panel sits
 * inside the window from the tap position, the panel width and the entry heights. ContextMenu
 * wraps the builder's entries in a padded column inside a scroll area painted over a rounded card.
 * placementIn turns the insets into the panel's rectangle, openingFrame and closingFrames give its
 * transition frames, and a layout request from the column re-places it, animated once it is open.
 * showContextMenu and closeContextMenu open a menu at a global point and close the one enclosing
 * an entry.
 */
#include "widgets/contextmenu/ui/context_menu.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "runtime/Animation.h"
#include "runtime/Instance.h"
#include "runtime/ui/Navigator.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/WheelScrollArea.h"

namespace {

const QColor kPanelColour = QColor::fromRgba(0xFF1D1E1F);
const QColor kThumbColour = QColor::fromRgba(0xFF404040);

// std::lround rounds halves away from zero, so 2.5 gives 3.
int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

ContextMenuInsets contextMenuInsets(QSizeF window, QPointF position, double width, double verticalPadding,
                                    const std::vector<std::optional<double>>& entryHeights) {
  double height = 2 * verticalPadding;
  // Entries without a measured height count as kUnmeasuredEntryHeight; the total is capped at the
  // window height, and the scroll area takes the rest.
  for (const auto& entry : entryHeights) height += entry.value_or(kUnmeasuredEntryHeight);
  if (height > window.height()) height = window.height();
  ContextMenuInsets insets{position.x(), position.y(), window.width() - position.x() - width, 0};
  // A panel running past the right edge is shifted left by the overflow. With a window 800 wide, x
  // 700 and width 200, right is −100, so left becomes 600 and right 0.
  if (insets.right < 0) {
    insets.left += insets.right;
    insets.right = 0;
  }
  insets.bottom = window.height() - position.y() - height;
  // The same shift applies upward when the panel would pass the bottom edge.
  if (insets.bottom < 0) {
    insets.top += insets.bottom;
    insets.bottom = 0;
  }
  return insets;
}

ContextMenu::ContextMenu(QPointF position, ContextMenuBuilder builder, double verticalPadding, double width)
    : position_(position), verticalPadding_(verticalPadding), width_(width) {
  if (builder) entries_ = builder();
  // The width asked for is the least: an entry that needs more (a longer
  // translation) widens the panel instead of being cut at its edge.
  for (QWidget* entry : entries_) {
    // Both the size hint and an explicit minimum width are considered.
    width_ = std::max(width_, static_cast<double>(std::max(entry->minimumSizeHint().width(), entry->minimumWidth())));
  }
  column_ = new QWidget;
  column_->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(0, rounded(verticalPadding_), 0, rounded(verticalPadding_));
  layout->setSpacing(0);
  for (QWidget* entry : entries_) layout->addWidget(entry);
  // The filter lets eventFilter see the column's layout requests when an entry changes size.
  column_->installEventFilter(this);

  scroller_ = new WheelScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setWidgetResizable(true);
  scroller_->setAttribute(Qt::WA_TranslucentBackground);
  scroller_->viewport()->setAutoFillBackground(false);
  applyScrollBarLook(*scroller_->verticalScrollBar(), kThumbColour);
  scroller_->setWidget(column_);
  // A scroll area fills its widget with the page's colour: the card shows
  // through the padding instead.
  column_->setAutoFillBackground(false);
}

std::vector<std::optional<double>> ContextMenu::entryHeights() const {
  std::vector<std::optional<double>> heights;
  for (QWidget* entry : entries_) {
    // The height the column's layout gives the entry at the panel's width.
    int height = entry->hasHeightForWidth() ? entry->heightForWidth(rounded(width_)) : entry->sizeHint().height();
    // Reported as unmeasured only when neither a hint nor a minimum gives a positive height. A
    // hint of 0 with a minimum of 30 is clamped up to 30 instead.
    if (height <= 0 && entry->minimumHeight() <= 0) {
      heights.push_back(std::nullopt);
      continue;
    }
    height = std::clamp(height, entry->minimumHeight(), entry->maximumHeight());
    heights.push_back(height);
  }
  return heights;
}

ContextMenu::~ContextMenu() = default;

namespace {

// Flutter's decelerate easing, the fade-and-scale transition's growth.
const QEasingCurve kGrowth = zr::Animation::cubic(0.0, 0.0, 0.2, 1.0);

QRect scaledAbout(QRect rect, QPointF centre, double scale) {
  // Scales the rectangle about a fixed point, not its own centre. For example, (100,100) 200×100
  // about (400,300) at 0.8 becomes (160,140) 160×80.
  const QPointF topLeft = centre + (QPointF(rect.topLeft()) - centre) * scale;
  return QRect(QPoint(rounded(topLeft.x()), rounded(topLeft.y())),
               QSize(rounded(rect.width() * scale), rounded(rect.height() * scale)));
}

}  // namespace

RoutePopup::Frame ContextMenu::openingFrame(double t, QRect placed, QSize overlay) const {
  // The scale grows from 0.8 to 1 along kGrowth about the overlay's centre, while the second value
  // ramps from 0 to 1 within the first 30% of t.
  const double scale = 0.8 + 0.2 * kGrowth.valueForProgress(t);
  return {scaledAbout(placed, QPointF(overlay.width() / 2.0, overlay.height() / 2.0), scale),
          std::clamp(t / 0.3, 0.0, 1.0)};
}

RoutePopup::ClosingFrames ContextMenu::closingFrames(QRect shown) const {
  // Closing keeps the shown rectangle and only passes t through as the frame's second value.
  return [shown](double t) { return Frame{shown, t}; };
}

QRect ContextMenu::placementIn(QSize overlay) const {
  // insets_ is written from this const method, so each placement also refreshes the stored insets.
  insets_ = contextMenuInsets(overlay, position_, width_, verticalPadding_, entryHeights());
  // QRect's two-point form takes an inclusive bottom-right corner, hence the −1. An overlay 800
  // wide with right inset 0 ends at x 799.
  return QRect(QPoint(rounded(insets_.left), rounded(insets_.top)),
               QPoint(rounded(overlay.width() - insets_.right) - 1, rounded(overlay.height() - insets_.bottom) - 1));
}

void ContextMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // The scroll area and column are translucent, so this rounded card is the only background the
  // entries show over.
  painter.fillPath(card, kPanelColour);
}

void ContextMenu::resizeEvent(QResizeEvent*) { scroller_->setGeometry(rect()); }

bool ContextMenu::eventFilter(QObject* watched, QEvent* event) {
  // A LayoutRequest from the column means an entry's size hint changed. The event is still
  // forwarded to RoutePopup afterwards.
  if (watched == column_ && event->type() == QEvent::LayoutRequest) moveToNewPlace();
  return RoutePopup::eventFilter(watched, event);
}

void ContextMenu::moveToNewPlace() {
  // An entry changed its size: the panel moves to its new place, linearly.
  if (isOpening() || instance() == nullptr || parentWidget() == nullptr) {
    place();
    return;
  }
  const QRect target = placementIn(parentWidget()->size());
  if (target == geometry()) return;
  moveFrom_ = geometry();
  move_ = std::make_unique<zr::Animation>(instance()->clock(), instance()->timers(), kMoveMs);
  moveFrames_ = move_->onFrame([this](double t) {
    // The target is recomputed on every frame, so a further size change during the move is
    // followed rather than overshot.
    const QRect to = placementIn(parentWidget()->size());
    auto lerp = [t](int from, int end) { return rounded(from + (end - from) * t); };
    setGeometry(QRect(QPoint(lerp(moveFrom_.left(), to.left()), lerp(moveFrom_.top(), to.top())),
                      QPoint(lerp(moveFrom_.right(), to.right()), lerp(moveFrom_.bottom(), to.bottom()))));
  });
  move_->forward();
}

ContextMenu* showContextMenu(zr::Instance& instance, QPoint globalPosition, ContextMenuBuilder builder, double width) {
  // The global point is mapped into the navigator's coordinates, which the insets are measured in.
  auto* menu = new ContextMenu(zr::Navigator::of(instance).mapFromGlobal(globalPosition), std::move(builder),
                               kContextMenuVerticalPadding, width);
  RoutePopup::pushOn(instance, menu);
  return menu;
}

void closeContextMenu(QWidget* entry) {
  // An entry outside any popup is ignored.
  if (RoutePopup* menu = RoutePopup::enclosing(entry)) menu->close();
}

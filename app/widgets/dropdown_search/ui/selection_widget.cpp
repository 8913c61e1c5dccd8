/*
 * Draws and drives the dropdown's scrolling list on a QAbstractScrollArea, where the vertical
 * scroll bar's value is the list's pixel offset. rowRect, rowAt and paintEvent all turn rows into
 * pixels through that offset and the fixed row height. shownRows and preferredHeight size the list
 * from maxHeight and the room given by setRoom. resizeEvent resets the scroll range and, until the
 * user scrolls, re-centres the current row. Pointer events track a hovered row and a pressed row,
 * and a left release on the pressed row hands its index to the chosen callback.
 */
#include "widgets/dropdown_search/ui/selection_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "common/l10n/localizations.h"
#include "runtime/Instance.h"
#include "runtime/ui/WheelDelta.h"
#include "widgets/common/ui/CurrentRowMark.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/TextLines.h"

namespace {

const QColor kHoverColour = QColor::fromRgba(0xFF333333);
const QColor kScrollThumbColour = QColor::fromRgba(0xFF404040);
const ZrTextStyle kEmptyStyle{QColor::fromRgba(0xFFCCCCCC), 14.0};
constexpr int kEmptyInset = 8;

}  // namespace

// An out-of-range current row becomes -1, so painting and centring never index past the texts;
// rowToShow_ starts equal to it.
SelectionWidget::SelectionWidget(zr::Instance& instance, QStringList texts, ZrTextStyle itemStyle, double maxHeight,
                                 std::function<void(int)> onChosen, int currentRow, QWidget* parent)
    : QAbstractScrollArea(parent),
      instance_(instance),
      texts_(std::move(texts)),
      itemStyle_(std::move(itemStyle)),
      maxHeight_(maxHeight),
      onChosen_(std::move(onChosen)),
      currentRow_(currentRow >= 0 && currentRow < texts_.size() ? currentRow : -1),
      rowToShow_(currentRow_) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  applyScrollBarLook(*verticalScrollBar(), kScrollThumbColour);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  // Row fonts come from the instance's text settings, so any change to them repaints the viewport.
  subscriptions_ = followTextSettings(instance_, [this] { viewport()->update(); });
  // Any scroll bar action (a drag, a click on the track, an arrow) stops resizeEvent from
  // re-centring the current row.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { rowToShow_ = -1; });
}

void SelectionWidget::setRoom(int height) {
  room_ = height;
  updateGeometry();
}

int SelectionWidget::shownRows() const {
  // For example, a maxHeight of 200 gives floor(200 / 32) = 6 rows, which is raised to kLeastRows,
  // 8.
  const int limit = std::max(kLeastRows, static_cast<int>(std::floor(maxHeight_ / kRowHeight)));
  int rows = std::min(static_cast<int>(texts_.size()), limit);
  // room_ is -1 until setRoom, meaning no limit; setRoom(100) cuts the list to 100 / 32 = 3 rows,
  // and never below 1.
  if (room_ >= 0) rows = std::min(rows, std::max(1, room_ / kRowHeight));
  return rows;
}

int SelectionWidget::preferredHeight() const {
  // An empty list keeps one fixed height for its message, whatever maxHeight is.
  if (texts_.isEmpty()) return kEmptyHeight;
  return shownRows() * kRowHeight;
}

QRect SelectionWidget::rowRect(int index) const {
  // For example, row 3 at scroll offset 40 starts at 96 - 40 = 56; rows above the offset get
  // negative tops.
  return {0, index * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight};
}

int SelectionWidget::rowAt(QPoint viewportPosition) const {
  if (!viewport()->rect().contains(viewportPosition)) return -1;
  // For example, y 10 at offset 40 gives 50 / 32 = row 1; a point outside the viewport or below
  // the last row gives -1.
  const int row = (viewportPosition.y() + verticalScrollBar()->value()) / kRowHeight;
  return row >= 0 && row < texts_.size() ? row : -1;
}

QString SelectionWidget::emptyText() const { return zrTr(instance_.locale().value(), u"No data found"); }

void SelectionWidget::updateScrollRange() {
  const int content = static_cast<int>(texts_.size()) * kRowHeight;
  // The range ends where the last row's bottom meets the viewport's bottom: 20 rows in a 256-pixel
  // view give 640 - 256 = 384.
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(kRowHeight);
}

int SelectionWidget::offsetCentring(int row, int rowCount, int viewHeight) {
  const int end = std::max(0, rowCount * kRowHeight - viewHeight);
  const int inView = std::max(1, viewHeight / kRowHeight);
  // For example, row 10 of 20 in a 256-pixel view: 8 rows are in view, so the offset is (10 - 3) *
  // 32 = 224, showing rows 7 to 14. Row 1 gives -64, which is clamped to 0.
  return std::clamp((row - (inView - 1) / 2) * kRowHeight, 0, end);
}

void SelectionWidget::resizeEvent(QResizeEvent* event) {
  // The base class first fixes the viewport's new size, which updateScrollRange and the centring
  // both read.
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
  // Until the user scrolls, every size the list passes through while the
  // menu opens keeps the current row in view.
  if (rowToShow_ >= 0) {
    verticalScrollBar()->setValue(offsetCentring(rowToShow_, static_cast<int>(texts_.size()), viewport()->height()));
  }
}

void SelectionWidget::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (texts_.isEmpty()) {
    painter.setFont(kEmptyStyle.font(instance_));
    painter.setPen(kEmptyStyle.colour);
    // A text wider than the menu wraps (between any two CJK characters).
    painter.drawText(viewport()->rect().adjusted(kEmptyInset, 0, -kEmptyInset, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     emptyText());
    return;
  }
  const QFont font = itemStyle_.font(instance_);
  const QFontMetrics metrics(font);
  painter.setFont(font);
  // The first row may be only partly visible; the loop stops at the first row whose top lies below
  // the viewport.
  const int first = verticalScrollBar()->value() / kRowHeight;
  for (int row = first; row < texts_.size(); ++row) {
    const QRect area = rowRect(row);
    if (area.top() >= viewport()->height()) break;
    QRect text = area.adjusted(kRowPadding, 0, -kRowPadding, 0);
    const bool current = row == currentRow_;
    // The hover fill is painted before the mark and the text, so both are drawn over it.
    if (row == hovered_) painter.fillRect(area, kHoverColour);
    if (current) {
      paintCurrentRowMark(painter, area, layoutDirection(), row != hovered_);
      // The text keeps clear of the check mark.
      text = isRightToLeft() ? area.adjusted(kCurrentMarkWidth, 0, -kRowPadding, 0)
                             : area.adjusted(kRowPadding, 0, -kCurrentMarkWidth, 0);
    }
    // The current row's text takes kCurrentRowText instead of the item style's colour.
    painter.setPen(current ? QColor::fromRgba(kCurrentRowText) : itemStyle_.colour);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, text_lines::oneLine(texts_[row], metrics, text.width()));
  }
}

void SelectionWidget::setHovered(int row) {
  if (row == hovered_) return;
  hovered_ = row;
  viewport()->update();
}

void SelectionWidget::mousePressEvent(QMouseEvent* event) {
  // Non-left presses are ignored, so they pass on to the parent.
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // A press outside every row stores -1, which no release can match.
  pressed_ = rowAt(event->position().toPoint());
}

void SelectionWidget::mouseMoveEvent(QMouseEvent* event) { setHovered(rowAt(event->position().toPoint())); }

void SelectionWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int row = rowAt(event->position().toPoint());
  // Only a press and a release on the same row choose it; dragging to another row or off the list
  // chooses nothing.
  const bool tapped = row >= 0 && row == pressed_;
  pressed_ = -1;
  if (tapped && onChosen_) onChosen_(row);
}

void SelectionWidget::wheelEvent(QWheelEvent* event) {
  // Wheel scrolling also stops the re-centring; when scrollByWheel reports no scroll, the event is
  // ignored so it can reach the parent.
  rowToShow_ = -1;
  if (!zr::scrollByWheel(*verticalScrollBar(), *event)) event->ignore();
}

void SelectionWidget::scrollContentsBy(int, int) {
  // The row under a still pointer changes with the scroll.
  setHovered(rowAt(viewport()->mapFromGlobal(QCursor::pos())));
  viewport()->update();
}

bool SelectionWidget::viewportEvent(QEvent* event) {
  // Leaving the viewport clears the hover, since no move event reports it.
  if (event->type() == QEvent::Leave) setHovered(-1);
  return QAbstractScrollArea::viewportEvent(event);
}

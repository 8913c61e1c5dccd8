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
#include "widgets/common/ui/ScrollBarLook.h"

namespace {

const QColor kHoverColour = QColor::fromRgba(0xFF333333);
const QColor kThumbColour = QColor::fromRgba(0xFF404040);
const ZrTextStyle kEmptyStyle{QColor::fromRgba(0xFFCCCCCC), 14.0};
constexpr int kEmptyInset = 8;

}  // namespace

SelectionWidget::SelectionWidget(zr::Instance& instance, QStringList texts, ZrTextStyle itemStyle, double maxHeight,
                                 std::function<void(int)> onChosen, int currentRow, QWidget* parent)
    : QAbstractScrollArea(parent),
      instance_(instance),
      texts_(std::move(texts)),
      itemStyle_(std::move(itemStyle)),
      maxHeight_(maxHeight),
      onChosen_(std::move(onChosen)),
      rowToShow_(currentRow >= 0 && currentRow < texts_.size() ? currentRow : -1) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  applyScrollBarLook(*verticalScrollBar(), kThumbColour);
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  subscriptions_ = followTextSettings(instance_, [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { rowToShow_ = -1; });
}

int SelectionWidget::preferredHeight() const {
  if (texts_.isEmpty()) return kEmptyHeight;
  const double rows = static_cast<double>(texts_.size()) * kRowHeight;
  return static_cast<int>(std::lround(std::min(rows, maxHeight_)));
}

QRect SelectionWidget::rowRect(int index) const {
  return {0, index * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight};
}

int SelectionWidget::rowAt(QPoint viewportPosition) const {
  if (!viewport()->rect().contains(viewportPosition)) return -1;
  const int row = (viewportPosition.y() + verticalScrollBar()->value()) / kRowHeight;
  return row >= 0 && row < texts_.size() ? row : -1;
}

QString SelectionWidget::emptyText() const { return zrTr(instance_.locale().value(), u"No data found"); }

void SelectionWidget::updateScrollRange() {
  const int content = static_cast<int>(texts_.size()) * kRowHeight;
  verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(kRowHeight);
}

int SelectionWidget::offsetCentring(int row, int rowCount, int viewHeight) {
  const int end = std::max(0, rowCount * kRowHeight - viewHeight);
  return std::clamp(row * kRowHeight - (viewHeight - kRowHeight) / 2, 0, end);
}

void SelectionWidget::resizeEvent(QResizeEvent* event) {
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
  painter.setPen(itemStyle_.colour);
  const int first = verticalScrollBar()->value() / kRowHeight;
  for (int row = first; row < texts_.size(); ++row) {
    const QRect area = rowRect(row);
    if (area.top() >= viewport()->height()) break;
    if (row == hovered_) painter.fillRect(area, kHoverColour);
    const QRect text = area.adjusted(kRowPadding, 0, -kRowPadding, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(texts_[row], Qt::ElideRight, text.width()));
  }
}

void SelectionWidget::setHovered(int row) {
  if (row == hovered_) return;
  hovered_ = row;
  viewport()->update();
}

void SelectionWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = rowAt(event->position().toPoint());
}

void SelectionWidget::mouseMoveEvent(QMouseEvent* event) { setHovered(rowAt(event->position().toPoint())); }

void SelectionWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int row = rowAt(event->position().toPoint());
  const bool tapped = row >= 0 && row == pressed_;
  pressed_ = -1;
  if (tapped && onChosen_) onChosen_(row);
}

void SelectionWidget::wheelEvent(QWheelEvent* event) {
  rowToShow_ = -1;
  if (!zr::scrollByWheel(*verticalScrollBar(), *event)) event->ignore();
}

void SelectionWidget::scrollContentsBy(int, int) {
  // The row under a still pointer changes with the scroll.
  setHovered(rowAt(viewport()->mapFromGlobal(QCursor::pos())));
  viewport()->update();
}

bool SelectionWidget::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) setHovered(-1);
  return QAbstractScrollArea::viewportEvent(event);
}

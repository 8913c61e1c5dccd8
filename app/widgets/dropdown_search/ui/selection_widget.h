#pragma once
// The list inside the dropdown's menu: one row per item text, in the order
// given, the row of the current item marked (CurrentRowMark); a row lights
// up under the pointer and a click on it reports its index. The list shows
// whole rows: all of them up to what `maxHeight` holds, but never fewer than
// kLeastRows (a short list shows all its rows), and fewer only where the
// window has no room for them; it scrolls beyond that. An empty list shows
// "No data found" instead. A list that scrolls opens with the current row
// in the middle of its view (or as near as its ends allow, its first and
// last rows whole), so the user starts from the value the field shows.
//
// Threads: GUI thread only.

#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>
#include <vector>

#include "common/style/ui/TextStyle.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class SelectionWidget final : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 32;
  static constexpr int kRowPadding = 16;
  static constexpr int kEmptyHeight = 70;
  // The rows a list shows at least, where it has that many and the window
  // has room for them.
  static constexpr int kLeastRows = 8;

  // `currentRow`: the row of the item the field shows, -1 for none.
  SelectionWidget(zr::Instance& instance, QStringList texts, ZrTextStyle itemStyle, double maxHeight,
                  std::function<void(int index)> onChosen, int currentRow = -1, QWidget* parent = nullptr);

  // The scroll offset that shows `row` in the middle of a view
  // `viewHeight` high over `rowCount` rows, on a row's top edge, kept inside
  // the list's range.
  static int offsetCentring(int row, int rowCount, int viewHeight);

  // The height the window has for the list: it shows no more rows than fit
  // (at least one).
  void setRoom(int height);
  // How many rows the list shows at once.
  int shownRows() const;
  // The list's height for the rows it shows.
  int preferredHeight() const;
  int hoveredRow() const { return hovered_; }
  // The marked row, -1 for none.
  int currentRow() const { return currentRow_; }
  // A row's place in the viewport (scrolled).
  QRect rowRect(int index) const;
  int rowAt(QPoint viewportPosition) const;
  // What an empty list shows, in the window's language.
  QString emptyText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void updateScrollRange();
  void setHovered(int row);

  zr::Instance& instance_;
  QStringList texts_;
  ZrTextStyle itemStyle_;
  double maxHeight_;
  std::function<void(int)> onChosen_;
  int hovered_ = -1;
  int pressed_ = -1;
  int currentRow_ = -1;
  int room_ = -1;
  // The current row, until the user scrolls.
  int rowToShow_ = -1;
  std::vector<zr::Subscription> subscriptions_;
};

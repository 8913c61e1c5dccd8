/*
 * Builds the Import Preset location chooser: a title row with a close button, a header that counts
 * ticked rows against files, a scrolling list of check-box rows, and an All Select box beside
 * Cancel and Import. The tick state lives only in selectStates_. Row clicks go through tick and
 * the All Select box through setAllSelect, and both end in refresh. refresh recomputes count_ from
 * that vector and repaints every row, the box, the header and Import's enabled state. Import hands
 * the ticked indexes to the caller only when exactly fileCount_ rows are ticked.
 */
#include "widgets/common/zr_AlertWidget/ui/ImportPresetSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/WheelScrollArea.h"
#include "widgets/common/ui/list_checkBox.h"

namespace {

const QColor kGold = QColor::fromRgba(0xFFF4B755);
const QColor kLight = QColor::fromRgba(0xFFCCCCCC);
const QColor kDim = QColor::fromRgba(0xFF666666);
constexpr const char16_t* kTooMany = u"The selected locations are already more than the preset files your selected.";

}  // namespace

ImportPresetSheet::ImportPresetSheet(zr::Instance& instance, std::vector<QString> rows,
                                     const std::vector<int>& preselected, int fileCount,
                                     std::function<void(std::vector<int>)> onImport)
    : AlertSheet(instance), selectStates_(rows.size(), false), fileCount_(fileCount) {
  // Indexes outside the row range are skipped, and a duplicate ticks the same row again. The
  // preselection is not capped at fileCount, so it can start with more ticks than files.
  for (int index : preselected) {
    if (index >= 0 && index < static_cast<int>(selectStates_.size())) selectStates_[static_cast<std::size_t>(index)] = true;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(0);
  auto* top = new QHBoxLayout;
  QLabel* title = label(zrTr(locale(), u"Import Preset"), {QColor(Qt::white), 16.0});
  title->setObjectName(QStringLiteral("title"));
  top->addWidget(title, 1);
  auto* close = new ImageButton(zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/common/btn_close.png"),
                                                QSize(20, 20)),
                                QSize(20, 20), this);
  close->setObjectName(QStringLiteral("close"));
  // Both this button and Cancel close the route without calling onImport.
  connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  top->addWidget(close);
  layout->addLayout(top);
  // Left empty here; refresh writes the count text into it.
  header_ = label({}, {kDim, 14.0});
  header_->setObjectName(QStringLiteral("header"));
  header_->setFixedHeight(50);
  layout->addWidget(header_);

  auto* scroll = new WheelScrollArea(this);
  scroll->setFixedSize(350, 300);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid #666666; border-radius: 4px; background: transparent; }"
                                       "QScrollBar:vertical { background: #404040; width: 6px; border-radius: 3px; }"
                                       "QScrollBar::handle:vertical { background: #404040; border-radius: 3px; }"));
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* list = new QWidget;
  list->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* listLayout = new QVBoxLayout(list);
  listLayout->setContentsMargins(10, 0, 0, 0);
  listLayout->setSpacing(5);
  // Each row starts from selectStates_, and its click callback forwards the row's own index to
  // tick, so every change passes the file-count check.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int index = static_cast<int>(i);
    auto* row = new List_checkBox(instance, selectStates_[i], [this, index](bool on) { tick(index, on); },
                                  std::move(rows[i]), 250, list);
    row->setObjectName(QStringLiteral("row%1").arg(index));
    listLayout->addWidget(row);
    rows_.push_back(row);
  }
  scroll->setWidget(list);
  layout->addWidget(scroll);
  layout->addSpacing(15);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(0);
  bottom->addSpacing(20);
  // All Select starts unticked even when rows were preselected; its look follows allSelect_, which
  // only setAllSelect changes.
  allBox_ = new List_checkBox(instance, false, [this](bool on) { setAllSelect(on); }, zrTr(locale(), u"All Select"), 120,
                              this);
  allBox_->setObjectName(QStringLiteral("allSelect"));
  bottom->addWidget(allBox_);
  bottom->addStretch(1);
  ImageButton* cancel = button(zrTr(locale(), u"Cancel"), {kLight, 14.0}, QSize(86, 40),
                               zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/common/window_bg_cancel.png"),
                                               QSize(86, 40)));
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  bottom->addWidget(cancel);
  bottom->addSpacing(10);
  import_ = button(zrTr(locale(), u"Import"), {kGold, 14.0}, QSize(90, 40),
                   zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/common/window_bg_ok.png"), QSize(90, 40)));
  import_->setObjectName(QStringLiteral("import"));
  connect(import_, &QAbstractButton::clicked, this, [this, onImport = std::move(onImport)] {
    // With fewer ticks than files nothing happens; refresh also keeps the button disabled then.
    if (count_ < fileCount_) return;
    // More ticks than files can come from a preselection longer than fileCount; a warning dialog
    // is shown and the sheet stays as it is.
    if (count_ > fileCount_) {
      DialogHelper::textPromptDialog(this->instance(), {}, zrTr(locale(), kTooMany), zrTr(locale(), u"Warning"));
      return;
    }
    // The sheet is not closed here; the ticked indexes go to the caller in ascending order.
    onImport(getSelectLocation());
  });
  bottom->addWidget(import_);
  layout->addLayout(bottom);
  // Must run before the scroll below so that count_, the rows and the header reflect the
  // preselection.
  refresh();
  // The first ticked row at the top.
  const std::vector<int> ticked = getSelectLocation();
  if (!ticked.empty()) {
    // The range is set by hand because the list is not laid out yet and setValue clamps to the
    // current range. For example, a first tick at row 3 gives the value 3 × 44 = 132.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setRange(0, static_cast<int>(rows_.size()) * kRowHeight);
    bar->setValue(ticked.front() * kRowHeight);
  }
}

// Walks selectStates_ in order, so the result is ascending and holds one entry per ticked row.
std::vector<int> ImportPresetSheet::getSelectLocation() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < selectStates_.size(); ++i) {
    if (selectStates_[i]) out.push_back(static_cast<int>(i));
  }
  return out;
}

void ImportPresetSheet::tick(int i, bool selected) {
  // A new tick is refused once count_ (from the last refresh) has reached fileCount_; unticking is
  // always accepted. With 2 files and 2 ticks, a third click shows the toast and leaves
  // selectStates_ unchanged.
  if (selected && count_ >= fileCount_) {
    ExToast{zrTr(locale(), kTooMany)}.showWarningToast(instance());
    return;
  }
  selectStates_[static_cast<std::size_t>(i)] = selected;
  refresh();
}

void ImportPresetSheet::setAllSelect(bool all) {
  allSelect_ = all;
  // Unticking All Select clears every row, preselected ones included.
  if (!all) {
    std::fill(selectStates_.begin(), selectStates_.end(), false);
  } else {
    // Existing ticks are kept, and unticked rows are filled in index order until the ticks reach
    // fileCount_. With 5 rows, 3 files and row 3 ticked, rows 0 and 1 are added, giving 0, 1, 3.
    int ticked = static_cast<int>(getSelectLocation().size());
    for (std::size_t i = 0; i < selectStates_.size() && ticked < fileCount_; ++i) {
      if (!selectStates_[i]) {
        selectStates_[i] = true;
        ++ticked;
      }
    }
  }
  refresh();
}

void ImportPresetSheet::refresh() {
  // count_ is always rebuilt from selectStates_, never adjusted step by step, so it cannot drift
  // from the rows.
  count_ = static_cast<int>(getSelectLocation().size());
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setSelected(selectStates_[i]);
  allBox_->setSelected(allSelect_);
  // With 2 of 3 rows ticked, the header ends in " (2 / 3)".
  header_->setText(zrTr(locale(), u"Select Preset import Location") + QStringLiteral(" (%1 / %2)").arg(count_).arg(fileCount_));
  // Import is enabled also above the file count, so that a click there reaches the warning dialog.
  const bool enabled = count_ >= fileCount_;
  import_->setEnabled(enabled);
}

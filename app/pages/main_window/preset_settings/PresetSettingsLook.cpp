/*
 * Implements the look the preset pages share. BorderedBox paints a rounded border. LabelledRow
 * puts a label at the left and its cells at the right, narrowing the cells down to 70% of their
 * width before it squeezes the label below its widest word. Factory functions make choice boxes,
 * read-only boxes, filled lines, white labels, column titles and rows. threeColumnFrame builds
 * three columns divided by lines, and the LabelledRows of each column share their label column.
 */
#include "pages/main_window/preset_settings/PresetSettingsLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "runtime/Instance.h"
#include "widgets/common/ui/BalancedLabel.h"

// Q_INIT_RESOURCE has to be used outside any namespace. This file-level function does that, and
// initPresetSettingsResources exposes it.
static void initResources() { Q_INIT_RESOURCE(preset_settings); }

void initPresetSettingsResources() { initResources(); }

namespace {

constexpr int kColumnMargin = 18;
// The least share of its width a cell keeps when the label needs room.
constexpr double kLeastCellShare = 0.7;

int cellHeightOf(const QWidget& cell) {
  // Uses the size hint's height, raised to the minimum height and capped at the maximum.
  return cell.sizeHint().expandedTo(cell.minimumSize()).boundedTo(cell.maximumSize()).height();
}

}  // namespace

BorderedBox::BorderedBox(QMargins padding, int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setContentsMargins(padding);
}

void BorderedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(kFrameBorder), 1));
  // The half-pixel inset puts the 1-pixel pen on whole pixels inside the widget, so the border is
  // neither clipped nor blurred.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

LabelledRow::LabelledRow(QWidget* label, std::vector<QWidget*> cells, int cellWidth, int gap, int labelGap)
    : label_(label), cells_(std::move(cells)), cellWidth_(cellWidth), gap_(gap), labelGap_(labelGap) {
  label_->setParent(this);
  for (QWidget* cell : cells_) cell->setParent(this);
  // Until shareLabelColumn runs, the row reserves only its own label's room.
  labelColumn_ = labelNeeds();
}

void LabelledRow::shareLabelColumn(const std::vector<LabelledRow*>& rows) {
  int widest = 0;
  // Each row receives the widest need of the group. updateGeometry tells the enclosing layouts
  // that the rows' hints have changed.
  for (const LabelledRow* row : rows) widest = std::max(widest, row->labelNeeds());
  for (LabelledRow* row : rows) {
    row->labelColumn_ = widest;
    row->updateGeometry();
  }
}

// For a word-wrapped label, the minimum size hint is about its widest word's width. Clamping at 0
// stops an invalid hint of -1 from shrinking the gap.
int LabelledRow::labelNeeds() const { return std::max(0, label_->minimumSizeHint().width()) + labelGap_; }

int LabelledRow::cellsWidth(int cell) const {
  const int count = static_cast<int>(cells_.size());
  // For example, 4 cells of 150 with gaps of 8 give 600 + 24 = 624. No cells give 0.
  return count * cell + std::max(0, count - 1) * gap_;
}

int LabelledRow::cellWidthFor(int width) const {
  const int count = std::max(1, static_cast<int>(cells_.size()));
  // The count is at least 1, so an empty row does not divide by zero. With labelColumn_ 60, 4
  // cells, gap 8 and cellWidth_ 150: a width of 700 gives (700 - 60 - 24) / 4 = 154, clamped to
  // 150. A width of 500 gives 104, raised to the floor of 105.
  const int shared = (width - labelColumn_ - std::max(0, count - 1) * gap_) / count;
  return std::clamp(shared, static_cast<int>(cellWidth_ * kLeastCellShare), cellWidth_);
}

int LabelledRow::cellHeight() const {
  int height = 0;
  for (const QWidget* cell : cells_) height = std::max(height, cellHeightOf(*cell));
  return height;
}

int LabelledRow::heightForWidth(int width) const {
  // The label gets the width the cells leave, minus its gap. Its wrapped height is asked for at
  // least 1 pixel.
  const int labelWidth = width - cellsWidth(cellWidthFor(width)) - labelGap_;
  const int label = label_->hasHeightForWidth() ? label_->heightForWidth(std::max(1, labelWidth))
                                                : label_->sizeHint().height();
  // The row is as tall as its label or its tallest cell, whichever is taller.
  return std::max(label, cellHeight());
}

QSize LabelledRow::sizeHint() const {
  // The preferred width uses full-width cells. minimumSizeHint below uses the 70% floor instead.
  const int width = labelColumn_ + cellsWidth(cellWidth_);
  return {width, heightForWidth(width)};
}

QSize LabelledRow::minimumSizeHint() const {
  const int width = labelColumn_ + cellsWidth(static_cast<int>(cellWidth_ * kLeastCellShare));
  return {width, heightForWidth(width)};
}

void LabelledRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int cell = cellWidthFor(width());
  // The cells are right-aligned: the first starts where the total cell width, gaps included,
  // begins.
  int x = width() - cellsWidth(cell);
  for (QWidget* widget : cells_) {
    // Cells from choiceBox have a fixed size, and a widget's geometry is bounded by its minimum
    // and maximum. The width must therefore be fixed anew before the cell can take a narrower one.
    widget->setFixedWidth(cell);
    const int h = cellHeightOf(*widget);
    // Each cell is centred vertically in the row.
    widget->setGeometry(x, (height() - h) / 2, cell, h);
    x += cell + gap_;
  }
  // The label runs from the left edge to labelGap_ before the first cell, so in a wide row it can
  // be wider than labelColumn_.
  const int labelWidth = std::max(0, width() - cellsWidth(cell) - labelGap_);
  const int labelHeight = label_->hasHeightForWidth() ? label_->heightForWidth(std::max(1, labelWidth))
                                                      : label_->sizeHint().height();
  label_->setGeometry(0, (height() - labelHeight) / 2, labelWidth, labelHeight);
}

ChoiceBox* choiceBox(zr::Instance& instance, QStringList names, int shown, const QString& fallback,
                     std::function<void(int row)> onChosen, int width, int indent) {
  std::vector<int> rows;
  // The items are the row numbers 0 to n - 1, and each row's text is looked up in names.
  for (int row = 0; row < names.size(); ++row) rows.push_back(row);
  DropdownSearchOptions options;
  options.dfTextStyle = ZrTextStyle{QColor(Qt::white), 13.0};
  options.maxHeight = kPopupMaxHeight;
  DropdownDecoration decoration;
  decoration.fill = QColor::fromRgba(kValueBoxFill);
  decoration.radius = 2;
  // The indent is left padding inside the box, for example kDotArea for the footswitch boxes.
  decoration.contentPadding = QMargins(indent, 0, 0, 0);
  options.dropdownSearchDecoration = decoration;
  auto* box = new ChoiceBox(
      instance, DropdownSearchIcon(instance.assets()), std::move(rows), ZrTextStyle{QColor::fromRgba(kItemText), 13.0},
      [onChosen = std::move(onChosen)](const int& row) { onChosen(row); }, shown, options,
      [names, fallback](const int& row) { return row >= 0 && row < names.size() ? names[row] : fallback; });
  box->setFixedSize(width, kValueBoxHeight);
  return box;
}

QLabel* readOnlyBox(const QString& text) {
  // One line, cut with an ellipsis only where the box is too narrow; its
  // text starts where the choice boxes' do.
  auto* label = new BalancedLabel(text);
  label->setFixedSize(kValueBoxWidth, kValueBoxHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setIndent(kValueIndent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kReadOnlyText));
  label->setPalette(palette);
  label->setToolTip(text);
  return label;
}

QWidget* line(QRgb colour, int width, int height) {
  auto* filled = new QWidget;
  // A size of 0 leaves that dimension to the layout.
  if (width > 0) filled->setFixedWidth(width);
  if (height > 0) filled->setFixedHeight(height);
  filled->setAutoFillBackground(true);
  QPalette palette = filled->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(colour));
  filled->setPalette(palette);
  return filled;
}

QLabel* whiteLabel(const QString& text, int pixels) {
  auto* label = new BalancedLabel(text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  QFont font = label->font();
  font.setPixelSize(pixels);
  label->setFont(font);
  return label;
}

QWidget* threeColumnFrame(const std::function<void(int column, QVBoxLayout& rows)>& fill) {
  auto* frame = new BorderedBox(QMargins(10, 15, 10, 15), 4);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(frame->contentsMargins());
  row->setSpacing(0);
  // The three columns are split by 1-pixel lines with kColumnMargin (18) on each side.
  for (int column = 0; column < 3; ++column) {
    if (column > 0) {
      row->addSpacing(kColumnMargin);
      row->addWidget(line(kColumnLine, 1, 0));
      row->addSpacing(kColumnMargin);
    }
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("column%1").arg(column));
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    fill(column, *rows);
    // The stretch after the filled rows keeps them at the top of the column.
    rows->addStretch(1);
    // Only direct children of the holder are gathered. These are the rows that fill added to its
    // layout; rows nested inside other widgets keep their own label column.
    LabelledRow::shareLabelColumn(
        [&holder] {
          const QList<LabelledRow*> found = holder->findChildren<LabelledRow*>(Qt::FindDirectChildrenOnly);
          return std::vector<LabelledRow*>(found.begin(), found.end());
        }());
    // Stretch factor 1 for every holder gives the three columns equal widths.
    row->addWidget(holder, 1);
  }
  return frame;
}

QWidget* columnTitle(const QString& title) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kRowGap);
  row->addWidget(whiteLabel(title, 16));
  // With stretch 1, the line takes the width the title leaves, and it is centred vertically.
  row->addWidget(line(kColumnLine, 0, 1), 1, Qt::AlignVCenter);
  return holder;
}

QWidget* columnRow(const QString& label, QWidget* value) {
  // A single cell, so the gap is 0. The label keeps at least kLabelGap before the box.
  return new LabelledRow(rowLabel(label), {value}, kValueBoxWidth, 0, kLabelGap);
}

QLabel* rowLabel(const QString& text) {
  QLabel* label = whiteLabel(text);
  // Word wrap lets the label move to a second line. It also makes the label's minimum size hint,
  // which labelNeeds uses, about its widest word.
  label->setWordWrap(true);
  return label;
}

#include "pages/main_window/preset_settings/PresetSettingsLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "runtime/Instance.h"

static void initResources() { Q_INIT_RESOURCE(preset_settings); }

void initPresetSettingsResources() { initResources(); }

namespace {

constexpr int kColumnMargin = 18;

}  // namespace

BorderedBox::BorderedBox(QMargins padding, int radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setContentsMargins(padding);
}

void BorderedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(kFrameBorder), 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

ChoiceBox* choiceBox(zr::Instance& instance, QStringList names, int shown, const QString& fallback,
                     std::function<void(int row)> onChosen, int width, int indent) {
  std::vector<int> rows;
  for (int row = 0; row < names.size(); ++row) rows.push_back(row);
  DropdownSearchOptions options;
  options.dfTextStyle = ZrTextStyle{QColor(Qt::white), 13.0};
  options.maxHeight = kPopupMaxHeight;
  DropdownDecoration decoration;
  decoration.fill = QColor::fromRgba(kValueBoxFill);
  decoration.radius = 2;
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
  auto* label = new QLabel;
  label->setFixedSize(kValueBoxWidth, kValueBoxHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kReadOnlyText));
  label->setPalette(palette);
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, kValueBoxWidth));
  label->setToolTip(text);
  return label;
}

QWidget* line(QRgb colour, int width, int height) {
  auto* filled = new QWidget;
  if (width > 0) filled->setFixedWidth(width);
  if (height > 0) filled->setFixedHeight(height);
  filled->setAutoFillBackground(true);
  QPalette palette = filled->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(colour));
  filled->setPalette(palette);
  return filled;
}

QLabel* whiteLabel(const QString& text, int pixels) {
  auto* label = new QLabel(text);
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
    rows->addStretch(1);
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
  row->addWidget(line(kColumnLine, 0, 1), 1, Qt::AlignVCenter);
  return holder;
}

QWidget* columnRow(const QString& label, QWidget* value) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QLabel* text = rowLabel(label);
  text->setContentsMargins(0, 0, kLabelGap, 0);
  row->addWidget(text);
  row->addStretch(1);
  row->addWidget(value);
  return holder;
}

QLabel* rowLabel(const QString& text) {
  QLabel* label = whiteLabel(text);
  label->setWordWrap(true);
  return label;
}

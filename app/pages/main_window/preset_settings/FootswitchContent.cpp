/*
 * Builds the Footswitch tab: a grid with a header row naming A to D, rows of tap and hold choice
 * boxes for the four footswitches, a header naming the three pairs, and a row of pair tap boxes,
 * followed by a reset button. Each box lists the offered functions by translated name and shows
 * the stored value's function. A pick sends the new value through the preset control and then
 * rebuilds the page with redraw(). All grid rows share one title column. Reset opens at most one
 * warning dialog at a time, and confirming it calls resetFS on the preset control.
 */
#include "pages/main_window/preset_settings/FootswitchContent.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/style/zr_functions.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"

using namespace preset_settings;

namespace {

// The function's dot over a box's left end; a ring for a function without
// a colour.
class FunctionDot final : public QWidget {
 public:
  // The dot takes no mouse events, so a click on it reaches the choice box underneath.
  FunctionDot(std::optional<QRgb> colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Without a colour the brush is empty, so only the black 1-pixel outline is drawn.
    painter.setBrush(colour_ ? QBrush(QColor::fromRgba(*colour_)) : QBrush(Qt::NoBrush));
    const QRectF dot(0, 0, FootswitchContent::kDotSide, FootswitchContent::kDotSide);
    // Centres a kDotSide circle in the widget. With the 18 by 30 geometry set in functionBox, the
    // rect's centre (9, 15) minus the dot's centre (4, 4) moves the dot by (5, 11).
    painter.drawEllipse(dot.translated(QRectF(rect()).center() - dot.center()));
  }

 private:
  std::optional<QRgb> colour_;
};

// "FS" or a row's title, then the cells; the grid's rows share the titles'
// column.
LabelledRow* gridRow(QWidget* title, const std::vector<QWidget*>& cells, int cellWidth) {
  // Cells are kGap apart, and kTitleGap separates the title column from the first cell.
  return new LabelledRow(title, cells, cellWidth, FootswitchContent::kGap, FootswitchContent::kTitleGap);
}

QWidget* centredCell(const QString& text, int width) {
  QLabel* label = whiteLabel(text);
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

// The stored value is mapped to a function name, and the shown row is that name's position in
// offeredFsFunctions(). A name that is not offered gives -1, so the box falls back to showing the
// translated name. Pair boxes are kComboWidth (202) wide and the others kBoxWidth (150). Their
// text starts kDotArea in, which leaves room for the dot.
QWidget* FootswitchContent::functionBox(int type, int index, int value) {
  const QString name = getFsFuncNameWithValue(value);
  QStringList shownNames;
  for (const QString& offered : offeredFsFunctions()) shownNames << text(offered);
  const int width = type == ZrModelPresetControl::kFSABTap ? kComboWidth : kBoxWidth;
  auto* box = keep(choiceBox(
      instance_, shownNames, static_cast<int>(offeredFsFunctions().indexOf(name)), text(name),
      [this, type, index](int row) {
        // The row indexes offeredFsFunctions(), the same list the shown names were built from, so
        // the picked row and its name agree. The value sent is derived back from that name.
        presets().setFSSettings(type, index, getFsValueWithName(offeredFsFunctions()[row]));
        redraw();
      },
      width, kDotArea));
  // The type is written in hexadecimal and the index in decimal, so type 10 with index 2 gives
  // "fs_a_2".
  box->setObjectName(QStringLiteral("fs_%1_%2").arg(type, 0, 16).arg(index));
  auto* dot = new FunctionDot(fsDotColour(name), box);
  // The dot covers the box's left kDotArea (18) pixels at the full kValueBoxHeight (30). This
  // matches the text indent passed to choiceBox.
  dot->setGeometry(0, 0, kDotArea, kValueBoxHeight);
  return box;
}

QWidget* FootswitchContent::build(const ZrModelPreset& preset) {
  const ZrModelPresetFS& fs = preset.fs;
  auto* frame = new BorderedBox(QMargins(10, 15, 10, 15), 4);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(frame->contentsMargins());
  column->setSpacing(0);

  // A missing entry in the stored list is passed on as -1.
  const auto boxes = [&](const ZrIntList& values, int type, int count) {
    std::vector<QWidget*> cells;
    for (int i = 0; i < count; ++i) cells.push_back(functionBox(type, i, element(values, i).value_or(-1)));
    return cells;
  };
  // The rows are collected here so they can share one title column once all of them exist.
  std::vector<LabelledRow*> grid;
  const auto add = [&](LabelledRow* row) {
    grid.push_back(row);
    column->addWidget(row);
  };
  add(gridRow(rowLabel(QStringLiteral("FS")),
              {centredCell(QStringLiteral("A"), kBoxWidth), centredCell(QStringLiteral("B"), kBoxWidth),
               centredCell(QStringLiteral("C"), kBoxWidth), centredCell(QStringLiteral("D"), kBoxWidth)},
              kBoxWidth));
  column->addSpacing(20);
  add(gridRow(rowLabel(text(u"Tap")), boxes(fs.stompFSClick, ZrModelPresetControl::kFSTap, 4), kBoxWidth));
  column->addSpacing(kGap);
  add(gridRow(rowLabel(text(u"Hold")), boxes(fs.stompFSHold, ZrModelPresetControl::kFSHold, 4), kBoxWidth));
  column->addSpacing(18);
  column->addWidget(line(kColumnLine, 0, 1));
  column->addSpacing(18);
  add(gridRow(rowLabel(text(u"Combo")),
              {centredCell(QStringLiteral("A+B"), kComboWidth), centredCell(QStringLiteral("B+C"), kComboWidth),
               centredCell(QStringLiteral("C+D"), kComboWidth)},
              kComboWidth));
  column->addSpacing(20);
  // The pair row gets an empty title widget, so its cells line up under the Combo header inside
  // the shared column.
  add(gridRow(new QWidget, boxes(fs.stompFSABClick, ZrModelPresetControl::kFSABTap, 3), kComboWidth));
  // Called after every grid row exists, so each row's title column becomes the widest title plus
  // kTitleGap. The separator lines are not LabelledRows and take no part.
  LabelledRow::shareLabelColumn(grid);
  column->addSpacing(18);
  column->addWidget(line(kColumnLine, 0, 1));
  column->addSpacing(18);

  auto* reset = new QPushButton(text(u"Reset"));
  reset->setObjectName(QStringLiteral("footswitchReset"));
  reset->setFixedSize(95, 30);
  reset->setCursor(Qt::PointingHandCursor);
  reset->setStyleSheet(QStringLiteral("QPushButton { background: #444547; color: white; border: none; "
                                      "border-radius: 15px; }"));
  connect(reset, &QPushButton::clicked, this, [this] { confirmReset(); });
  // Kept for resetButton().
  reset_ = reset;
  column->addWidget(reset, 0, Qt::AlignRight);
  column->addStretch(1);
  return frame;
}

void FootswitchContent::confirmReset() {
  // resetDialog_ is a QPointer, so it reads null once the route object is destroyed. Until then,
  // another click opens nothing.
  if (resetDialog_) return;
  // The confirm action reaches the preset control through the captured instance, not through the
  // page. The cancel action does nothing.
  resetDialog_ = DialogHelper::showWarningDialog(
      instance_, text(u"Reset footswitch settings.Are you sure to continue?"),
      [&instance = instance_] { instance.singletons().get<ZrModelPresetControl>().resetFS(); },
      text(u"Footswitch Reset"), WarningDialogOptions{std::nullopt, [] {}});
}

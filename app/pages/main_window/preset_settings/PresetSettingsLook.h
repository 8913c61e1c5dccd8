#pragma once
// The look the preset strip and the Preset Settings tabs share: the
// bordered frame, the knob and pedal pages' three-column frame, their rows,
// choice boxes (rows of a list, shown by name) and read-only boxes.
//
// Threads: GUI thread only.

#include <QLabel>
#include <QRgb>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/dropdown_search/ui/dropdown_search.h"

namespace zr {
class Instance;
}
class QVBoxLayout;

inline constexpr QRgb kAccentColour = 0xFFF4B755;
inline constexpr QRgb kFrameBorder = 0xFF444547;
inline constexpr QRgb kColumnLine = 0xFF2B2C2E;
inline constexpr QRgb kValueBoxFill = 0xFF2B2C2E;
inline constexpr QRgb kReadOnlyText = 0xFF999999;
inline constexpr QRgb kItemText = 0xFFCECECE;
inline constexpr int kValueBoxWidth = 120;
inline constexpr int kValueBoxHeight = 30;
inline constexpr int kRowGap = 20;
inline constexpr int kLabelGap = 4;
// Where a value box's text starts.
inline constexpr int kValueIndent = 8;
inline constexpr double kPopupMaxHeight = 140;

// The pictures of the strip and the tabs are compiled into the library; a
// static build must ask for them before the first look-up.
void initPresetSettingsResources();

// A box with a 1-pixel border 0xFF444547 and corner radius `radius`,
// holding `padding` around its layout.
class BorderedBox final : public QWidget {
 public:
  BorderedBox(QMargins padding, int radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int radius_;
};

using ChoiceBox = DropdownSearch<int>;

// A choice box over rows 0 to names.size() - 1 showing row `shown`, or
// `fallback` when `shown` lies past the rows; a pick reports the row. The
// text starts `indent` from the box's left edge.
ChoiceBox* choiceBox(zr::Instance& instance, QStringList names, int shown, const QString& fallback,
                     std::function<void(int row)> onChosen, int width = kValueBoxWidth, int indent = kValueIndent);
QLabel* readOnlyBox(const QString& text);
// A filled line of `colour`: `width` x `height`, 0 for flexible.
QWidget* line(QRgb colour, int width, int height);

// A row of a page: a label at its left, and at its right `cells` boxes of
// `cellWidth`, `gap` apart, with at least `labelGap` before the first. The
// label has its widest word's room, or what the rows sharing its column
// give theirs (shareLabelColumn), and everything the cells leave: where the
// row is narrower than that and the cells, the cells give up width, each as
// much, so no word of a label is cut and no box leaves its frame.
class LabelledRow final : public QWidget {
  Q_OBJECT

 public:
  LabelledRow(QWidget* label, std::vector<QWidget*> cells, int cellWidth, int gap, int labelGap);

  // Gives `rows` the label column of the widest of their labels.
  static void shareLabelColumn(const std::vector<LabelledRow*>& rows);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The label's least room with its gap.
  int labelNeeds() const;
  int cellsWidth(int cell) const;
  int cellWidthFor(int width) const;
  int cellHeight() const;

  QWidget* label_;
  std::vector<QWidget*> cells_;
  int cellWidth_;
  int gap_;
  int labelGap_;
  int labelColumn_;
};

// The knob and pedal pages' frame of three columns; each column's rows go
// into the layout handed to `fill`, and its LabelledRows share their label
// column.
QWidget* threeColumnFrame(const std::function<void(int column, QVBoxLayout& rows)>& fill);
// A column's title row: the title, a gap of 20 and a line filling the rest.
QWidget* columnTitle(const QString& title);
// A column's row: the label, a flexible space (at least kLabelGap), the
// value box (kValueBoxWidth, narrower where the label needs it).
QWidget* columnRow(const QString& label, QWidget* value);
// White text.
QLabel* whiteLabel(const QString& text, int pixels = 14);
// A row's label beside its boxes: white, and on a second line where the
// boxes leave it too little room (most Japanese labels) instead of pushing
// them out of their frame.
QLabel* rowLabel(const QString& text);

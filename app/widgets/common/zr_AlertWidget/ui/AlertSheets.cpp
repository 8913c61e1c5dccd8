/*
 * Builds the concrete alert sheets on top of AlertSheet: a progress sheet, the preset Save As
 * sheet and two rename sheets. Each constructor lays out its rows with the shared column and row
 * helpers, names its parts, and wires its buttons to callbacks given by the caller, closing its
 * own route when done. ProgressSheet subscribes to the caller's observables and mirrors them into
 * its bar and message line. The rename sheets share RenameSheet, which measures its label column
 * with labelColumn before the base panel is built. Its OK goes through confirm, so an empty name
 * is refused with a toast.
 */
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/zr_AlertWidget/ui/SheetLayout.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/ui/slider_eq_widget.h"

namespace {

using Step = TextSizeScale::Step;
using namespace sheet;

constexpr int kRowGap = 12;
const QSize kPictureButton(86, 40);
// What stands beside a rename sheet's label: a name field, the slot's number.
constexpr int kFieldWidth = 250;
// The room a widened label column leaves after its widest text: about what
// the rows' own widths leave after the IR labels.
constexpr int kLabelGap = 10;
// Save As's labels' own width.
constexpr int kSaveLabelWidth = 100;

// The width of a sheet's label column: none (0) while each label's text,
// measured as a label measures it, leaves the room after it in its row's
// width; else the widest text and the room after it. A label never runs
// into the value beside it ("プリセット番号" in 100 px of Save As).
int labelColumn(const QFont& font, const std::vector<RenameSheet::RowLabel>& rows) {
  const QFontMetrics metrics(font);
  int widest = 0;
  bool fits = true;
  for (const RenameSheet::RowLabel& row : rows) {
    // Measured against an empty rectangle with the alignment a label uses, which gives the text's
    // single-line width.
    const int width = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignVCenter, row.text).width();
    widest = std::max(widest, width);
    // Every row must fit. A single row that is too narrow switches all labels to the shared
    // column.
    fits = fits && width + kLabelGap <= row.width;
  }
  // Example: texts of 60 and 85 px in rows 100 wide fit (85 + 10 ≤ 100), so the result is 0. A
  // translation 120 px wide fails (130 > 100), and the result is 120 + 10 = 130.
  return fits ? 0 : widest + kLabelGap;
}

}  // namespace

ProgressSheet::ProgressSheet(zr::Instance& instance, const QString& title, const QString& fixedMessage,
                             zr::Observable<QString>* message, zr::Observable<double>& progress)
    : AlertSheet(instance) {
  QVBoxLayout* layout = column(this, kPadding);
  layout->addWidget(named(label(title, {kLight, 16.0}), "title"));
  layout->addSpacing(20);
  layout->addWidget(dividerLine(kDim, this));
  layout->addSpacing(20);
  // With a message observable, the line starts from its current value and follows it; otherwise it
  // shows fixedMessage for good.
  QLabel* line = named(label(message ? message->value() : fixedMessage, {QColor::fromRgba(0xFF8B8E93), 14.0}),
                       "message");
  // Wrapping lets a longer message grow the line's height; the LayoutRequest this raises makes
  // AlertSheet re-place the sheet.
  line->setWordWrap(true);
  layout->addWidget(line);
  layout->addSpacing(20);

  // A display-only bar: disabled, with no-op callbacks, range 0–100 in steps of 1, shown with "%".
  // It moves only when progress changes.
  EQSliderSettings bar;
  bar.alignment = EQSliderAlignment::UpAndDown;
  bar.inactiveColor = QColor::fromRgba(0xFF212225);
  bar.codeing = QStringLiteral("ValToStr_000000");
  bar.height = 40;
  bar.index = 1;
  bar.max = 100.0;
  bar.min = 0.0;
  bar.onChanged = [](double) {};
  bar.onTouch = [](bool, double, int) {};
  bar.step = 1.0;
  bar.fontSize = instance.textSizeScale().size(Step::s12);
  // Seeded with the current progress, so the bar is right before the first change arrives.
  bar.value = progress.value();
  bar.width = 300;
  bar.operation = true;
  bar.enabled = false;
  bar.lineColor = kGold;
  bar.symbol = QStringLiteral("%");
  bar.isProgress = true;
  bar_ = named(new EQSliderWidget(instance, std::move(bar), this), "bar");
  // Fixed to its size hint, so the column layout neither stretches nor shrinks it.
  bar_->setFixedSize(bar_->sizeHint());
  layout->addWidget(bar_, 0, Qt::AlignLeft);

  // Kept in subscriptions_ for the sheet's lifetime; the lambdas reach bar_ and line, which are
  // children of this sheet.
  subscriptions_.push_back(progress.onChanged([this](const double& value) { bar_->setValue(value); }));
  if (message) {
    subscriptions_.push_back(message->onChanged([line](const QString& text) { line->setText(text); }));
  }
}

PresetSaveSheet::PresetSaveSheet(zr::Instance& instance, const QString& title, const QString& name, int index,
                                 std::function<void(int, const QString&)> onSave, std::function<void(int)> onSlot)
    : AlertSheet(instance), slot_(index), name_(name) {
  QVBoxLayout* layout = column(this, kPadding);
  layout->addWidget(named(label(title, {kWhite, 16.0, QFont::Bold}), "title"));
  layout->addSpacing(kRowGap);

  const ZrTextStyle rowLabel{kLight, 14.0};
  const QString numberLabel = zrTr(locale(), u"Preset Num");
  const QString nameLabel = zrTr(locale(), u"Preset Name");
  // Never narrower than 100 px. labelColumn returns 0 when both labels fit and max lifts that to
  // kSaveLabelWidth; a longer translation widens both labels together.
  const int column = std::max(kSaveLabelWidth, labelColumn(font(rowLabel), {{numberLabel, kSaveLabelWidth},
                                                                             {nameLabel, kSaveLabelWidth}}));
  QHBoxLayout* slotRow = row(layout);
  slotRow->addWidget(label(numberLabel, rowLabel, column));
  // The dropdown's items are the indexes 0 to 239. The display function shows each through
  // getPresetNumberWithIndex, while the callback receives the raw index.
  std::vector<int> slotIndices(kSlotCount);
  for (int i = 0; i < kSlotCount; ++i) slotIndices[static_cast<std::size_t>(i)] = i;
  DropdownSearchOptions options;
  options.dfTextStyle = {kLight, 14.0};
  options.maxHeight = 200;
  auto* slotField = named(new DropdownSearch<int>(
                              instance, DropdownSearchIcon(instance.assets()), std::move(slotIndices), {kPale, 14.0},
                              [this, onSlot = std::move(onSlot)](const int& slot) {
                                // slot_ keeps the choice for Save; onSlot, when given, hears it at
                                // once.
                                slot_ = slot;
                                if (onSlot) onSlot(slot);
                              },
                              index, options,
                              [](const int& slot) { return getPresetNumberWithIndex(slot); }, this),
                          "slot");
  slotField->setFixedSize(200, 40);
  slotRow->addWidget(slotField);
  slotRow->addStretch(1);
  layout->addSpacing(kRowGap);

  QHBoxLayout* nameRow = row(layout);
  nameRow->addWidget(label(nameLabel, rowLabel, column));
  auto* nameField = named(new ZrTextField(this), "name");
  // Input is held to the rule built from isPrintableAscii and kNameLength (16).
  nameField->setInputRule({isPrintableAscii, kNameLength});
  nameField->setFont(font({kLight, 16.0}));
  nameField->setTextColour(kLight);
  nameField->setUnderlineColour(kUnderline);
  nameField->setFixedSize(200, 40);
  nameField->showText(name);
  // Qt emits textEdited only for user edits, not for text changes made in code.
  connect(nameField, &QLineEdit::textEdited, this, [this](const QString& text) { name_ = text; });
  nameRow->addWidget(nameField);
  nameRow->addStretch(1);
  layout->addSpacing(24);

  QHBoxLayout* buttons = row(layout);
  buttons->addStretch(1);
  ImageButton* cancel = named(button(zrTr(locale(), u"Cancel"), {kWhite, 16.0}, QSize(80, 40)), "cancel");
  ImageButton* save = named(button(zrTr(locale(), u"Save"), {kGold, 16.0}, QSize(80, 40)), "save");
  buttons->addWidget(cancel);
  buttons->addWidget(save);
  connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  // Save runs onSave with the last chosen slot and typed name; unlike the rename sheets it has no
  // empty-name check.
  connect(save, &QAbstractButton::clicked, this, [this, onSave = std::move(onSave)] {
    onSave(slot_, name_);
    closeRoute();
  });
  setConfirmButton(save);
}

// Measures the column first and passes it to the private constructor, because the base AlertSheet
// needs the final width before the body exists.
RenameSheet::RenameSheet(zr::Instance& instance, const ZrTextStyle& labelStyle, const std::vector<RowLabel>& rows)
    : RenameSheet(instance, labelStyle, rows, labelColumn(labelStyle.font(instance), rows)) {}

RenameSheet::RenameSheet(zr::Instance& instance, const ZrTextStyle& labelStyle, const std::vector<RowLabel>& rows,
                         int column)
    : AlertSheet(instance, std::max(kWidth, 2 * kPadding + column + kFieldWidth)),
      labelStyle_(labelStyle),
      rows_(rows),
      column_(column) {}

QLabel* RenameSheet::rowLabel(std::size_t row) {
  const RowLabel& shown = rows_.at(row);
  // Each label takes its row's width, or the shared column when that is larger; with column_ at 0
  // the row's width is used.
  return label(shown.text, labelStyle_, std::max(shown.width, column_));
}

// Built from two translated pieces around the number kNameLength.
QString RenameSheet::lengthHint() const {
  return zrTr(locale(), u"Max. ") + QString::number(kNameLength) + zrTr(locale(), u"characters");
}

void RenameSheet::confirm(const QString& name, const std::function<void()>& accept) {
  if (name.isEmpty()) {
    // A refusal, not a success: the warning toast, and the sheet stays.
    Toast::showToast(instance(), lengthHint(), ToastMessageType::warning);
    return;
  }
  // accept runs before closeRoute, so the caller's callback runs while the sheet is still open.
  accept();
  closeRoute();
}

// Each field is kFieldWidth wide, which the width formula in the constructor counts on.
ZrTextField* RenameSheet::field(const QString& name, const QString& text, QRgb colour, TextInputRule rule) {
  auto* f = new ZrTextField(this);
  f->setObjectName(name);
  f->setInputRule(std::move(rule));
  f->setFont(font({QColor::fromRgba(colour), Step::s14}));
  f->setTextColour(QColor::fromRgba(colour));
  f->setUnderlineColour(kUnderline);
  f->setFixedSize(kFieldWidth, 50);
  f->showText(text);
  return f;
}

PresetRenameSheet::PresetRenameSheet(zr::Instance& instance, const QString& numberLabel, const QString& title,
                                     const QString& name, const QString& style,
                                     std::function<void(const QString&, const QString&)> onOk)
    : RenameSheet(instance, {kDim, Step::s14}, {{numberLabel, 100}, {zrTr(instance.locale().value(), u"Style"), 100}}) {
  QVBoxLayout* layout = column(this, 20);
  layout->addWidget(named(label(title, {kPale, Step::s16}), "title"));
  layout->addSpacing(10);
  layout->addWidget(dividerLine(QColor::fromRgba(0xFF333333), this));
  layout->addSpacing(10);

  ZrTextField* nameField = field(QStringLiteral("name"), name, 0xFFFFFFFF, {isPrintableAscii, kNameLength});
  ZrTextField* styleField =
      field(QStringLiteral("style"), style, 0xFFFFFFFF, {isPrintableAscii, kStyleLength});
  QHBoxLayout* nameRow = row(layout);
  nameRow->addWidget(rowLabel(0));
  nameRow->addWidget(nameField);
  nameRow->addStretch(1);
  QHBoxLayout* styleRow = row(layout);
  styleRow->addWidget(rowLabel(1));
  styleRow->addWidget(styleField);
  styleRow->addStretch(1);
  layout->addSpacing(10);

  QHBoxLayout* buttons = row(layout);
  buttons->addSpacing(160);
  initSheetResources();
  const zr::AssetLoader& assets = instance.assets();
  ImageButton* cancel = named(
      button(zrTr(locale(), u"Cancel"), {kPale, Step::s14}, kPictureButton,
             zr::assetPixmap(assets, QString::fromLatin1(kCancelPicture), kPictureButton)),
      "cancel");
  ImageButton* ok =
      named(button(zrTr(locale(), u"OK"), {kGold, Step::s14}, kPictureButton,
                   zr::assetPixmap(assets, QString::fromLatin1(kOkPicture), kPictureButton)),
            "ok");
  buttons->addWidget(cancel);
  buttons->addSpacing(15);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  // Both fields are read when OK is pressed; only the name is checked for emptiness, so the style
  // may be left empty.
  connect(ok, &QAbstractButton::clicked, this, [this, nameField, styleField, onOk = std::move(onOk)] {
    const QString newName = nameField->text();
    const QString newStyle = styleField->text();
    // accept is called inside confirm, while newName and newStyle are still in scope, so capturing
    // them by reference holds.
    confirm(newName, [&] { onOk(newName, newStyle); });
  });
  setConfirmButton(ok);
}

IrRenameSheet::IrRenameSheet(zr::Instance& instance, const QString& nameLabel, const QString& title,
                             const QString& name, const QString& numberLabel, const QString& number,
                             std::function<void(const QString&)> onOk)
    : RenameSheet(instance, {kLight, Step::s14}, {{numberLabel, 110}, {nameLabel, 100}}) {
  QVBoxLayout* layout = column(this, 20);
  layout->addWidget(named(label(title, {kLight, Step::s16}), "title"));
  layout->addSpacing(10);
  layout->addWidget(dividerLine(QColor::fromRgba(0xFF333333), this));
  layout->addSpacing(10);

  const ZrTextStyle text{kLight, Step::s14};
  QHBoxLayout* numberRow = row(layout);
  numberRow->addWidget(rowLabel(0));
  // The number is a read-only label as wide as a field, so it lines up with the name field below.
  numberRow->addWidget(named(label(number, text, kFieldWidth), "number"));
  numberRow->addStretch(1);
  ZrTextField* nameField =
      field(QStringLiteral("name"), name, 0xFFCCCCCC, {isFileNameCharacter, kNameLength});
  QHBoxLayout* nameRow = row(layout);
  nameRow->addWidget(rowLabel(1));
  nameRow->addWidget(nameField);
  nameRow->addStretch(1);
  layout->addSpacing(10);
  // The limit is shown up front in the same text the refusal toast uses.
  layout->addWidget(named(label(lengthHint(), {kDim, Step::s14}), "hint"));
  layout->addSpacing(10);

  QHBoxLayout* buttons = row(layout);
  buttons->addSpacing(160);
  // One pixmap is shared by both buttons, unlike the preset sheet's asset pictures.
  const QPixmap plain = roundedFill(kPictureButton, QColor::fromRgba(0xFF333333), 4);
  ImageButton* cancel = named(button(zrTr(locale(), u"Cancel"), text, kPictureButton, plain), "cancel");
  ImageButton* ok = named(button(zrTr(locale(), u"OK"), text, kPictureButton, plain), "ok");
  buttons->addWidget(cancel);
  buttons->addSpacing(15);
  buttons->addWidget(ok);
  buttons->addStretch(1);
  connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(); });
  connect(ok, &QAbstractButton::clicked, this, [this, nameField, onOk = std::move(onOk)] {
    const QString newName = nameField->text();
    confirm(newName, [&] { onOk(newName); });
  });
  setConfirmButton(ok);
}

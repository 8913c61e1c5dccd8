#include "widgets/common/ui/SliderControl.h"

#include <QLabel>
#include <QPointer>

#include "common/style/ui/TextStyle.h"
#include "runtime/Instance.h"
#include "widgets/common/input/TextInputRule.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/ZrTextField.h"
#include "zr_components_package/SliderValues.h"

SliderControl::SliderControl(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {}

SliderControl::~SliderControl() = default;

QLabel* SliderControl::makeTitle(const QString& text, int width, QColor colour) {
  auto* title = new QLabel(text, this);
  title->setTextFormat(Qt::PlainText);
  title->setFixedWidth(width);
  title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  setTextColour(*title, colour);
  return title;
}

void SliderControl::makeTrack(double min, double max) {
  track_ = new SliderTrack([this](QPainter& painter, const SliderTrack& track) { paintTrack(painter, track); }, this);
  track_->setRange(min, max);
  track_->setOnDragged([this](double value) { dragged(value); });
}

void SliderControl::makeField(double max, bool signedValues) {
  field_ = new ZrTextField(this);
  field_->setInputRule({isNumberCharacter, numberFieldLength(max, signedValues)});
  field_->setOnFocusLost([this] { commitField(); });
  field_->setOnSubmitted([this] { submitField(); });
  // Escape takes back what was typed; over a field showing the value it is
  // left to the window.
  field_->setOnEscape([this] {
    const QString shown = displayText();
    if (field_->text() == shown) return false;
    field_->showText(shown);
    return true;
  });
}

void SliderControl::commitField() {
  // A field the user has not edited since it showed a value holds nothing
  // new, even when the value changed meanwhile under it.
  const std::optional<double> typed = field_->isModified() ? typedValue() : std::nullopt;
  if (!typed || displayTextOf(*typed) == displayText()) {
    field_->showText(displayText());
    return;
  }
  commitValue(*typed);
}

void SliderControl::submitField() {
  // The report may make the owner rebuild its controls, this one too.
  const QPointer<ZrTextField> field = field_;
  commitField();
  if (field) field->selectAll();
}

double SliderControl::readField(QStringView key, double min, double max, int precision) const {
  const double typed = readCommittedValue(key, field_->text(), displayText(), shownValue(), instance_.locale().value());
  return committedValue(typed, min, max, precision);
}

void SliderControl::followTextSettings() {
  applyTextSettings();
  subscriptions_ = ::followTextSettings(instance_, [this] { applyTextSettings(); });
}

void SliderControl::showValue(double value, bool overTyping) {
  track_->setValue(value);
  if (overTyping || !field_->hasFocus()) field_->showText(displayText());
}

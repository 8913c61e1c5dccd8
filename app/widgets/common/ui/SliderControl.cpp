#include "widgets/common/ui/SliderControl.h"

#include <QLabel>

#include "common/style/ui/TextStyle.h"
#include "widgets/common/input/TextInputRule.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/ui/ZrTextField.h"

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
  field_->setOnFocusLost([this] { commit(); });
  field_->setOnSubmitted([this] { commit(); });
  // Escape takes back what was typed; over a field showing the value it is
  // left to the window.
  field_->setOnEscape([this] {
    const QString shown = displayText();
    if (field_->text() == shown) return false;
    field_->showText(shown);
    return true;
  });
}

void SliderControl::followTextSettings() {
  applyTextSettings();
  subscriptions_ = ::followTextSettings(instance_, [this] { applyTextSettings(); });
}

void SliderControl::showValue(double value, bool overTyping) {
  track_->setValue(value);
  if (overTyping || !field_->hasFocus()) field_->showText(displayText());
}

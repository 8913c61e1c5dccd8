/*
 * Base of the tab pages. showPreset stores a copy of the preset, asks the subclass's build for new
 * content and swaps it in for the old content. It then restores keyboard focus and queues a
 * zero-delay task that closes the popups of the choice boxes registered with keep() during the
 * build. redraw repeats all of this from the stored copy. catalogue() and presets() fetch the
 * instance's singletons, and text() translates through the instance's current locale.
 */
#include "pages/main_window/preset_settings/PresetSettingsPage.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/common/dialog_helper/ui/FadingCircleSpinner.h"
#include "widgets/common/ui/ValueFieldFocus.h"

PresetSettingsPage::PresetSettingsPage(zr::Instance& instance, QWidget* parent) : QWidget(parent), instance_(instance) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
}

void PresetSettingsPage::showPreset(const ZrModelPreset& preset) {
  preset_ = preset;
  // Cleared before the build, so keep() collects only this build's boxes.
  boxes_.clear();
  // Focus is read from the old content before that content is released.
  const ValueFieldFocus keyboard = ValueFieldFocus::of(content_);
  // The new content is built before the old one is released.
  QWidget* content = build(*preset_);
  zr::releaseWidget(content_);
  content_ = content;
  layout_->addWidget(content_);
  keyboard.restore(*content_);
  // Assigning replaces any task still pending from a previous build. Boxes destroyed since then
  // read null and are skipped.
  closePopups_ = instance_.timers().zeroDelay([this] {
    for (const QPointer<ChoiceBox>& box : boxes_) {
      if (box) box->closeDropDownSearch();
    }
  });
}

void PresetSettingsPage::redraw() {
  // Does nothing before the first showPreset. A copy is passed because showPreset assigns preset_
  // from its argument, which would otherwise be preset_ itself.
  if (preset_) showPreset(ZrModelPreset(*preset_));
}

std::vector<ChoiceBox*> PresetSettingsPage::choiceBoxes() const {
  std::vector<ChoiceBox*> boxes;
  for (const QPointer<ChoiceBox>& box : boxes_) {
    if (box) boxes.push_back(box);
  }
  return boxes;
}

QWidget* PresetSettingsPage::waitingOver(QWidget* frame) {
  auto* holder = new QWidget;
  auto* stack = new QGridLayout(holder);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(frame, 0, 0);
  auto* spinner = new FadingCircleSpinner(instance_, FadingCircleSpinner::kLoadingSize,
                                          QColor::fromRgba(FadingCircleSpinner::kLoadingColour));
  spinner->setObjectName(QStringLiteral("waiting"));
  // The spinner shares the frame's grid cell and is centred over it.
  stack->addWidget(spinner, 0, 0, Qt::AlignCenter);
  return holder;
}

ChoiceBox* PresetSettingsPage::keep(ChoiceBox* box) {
  boxes_.emplace_back(box);
  return box;
}

QString PresetSettingsPage::text(QStringView key) const { return zrTr(instance_.locale().value(), key); }

preset_settings::Labels PresetSettingsPage::labels() const {
  return {text(u"None"), text(u"BPM"), text(u"Preset Vol")};
}

// Read from the preset control's preset dimensions.
int PresetSettingsPage::slotCount() const { return presets().presetDimensions().presetSlotCount; }

ZrModelManagerCenter& PresetSettingsPage::catalogue() const {
  return instance_.singletons().get<ZrModelManagerCenter>();
}

ZrModelPresetControl& PresetSettingsPage::presets() const {
  return instance_.singletons().get<ZrModelPresetControl>();
}

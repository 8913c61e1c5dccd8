// The librarian's keyboard: arrows step through the shown presets while
// held (the device hears nothing) and the release asks the device once for
// the preset where the selection stopped; Ctrl+A ticks every shown row.

#include <QDebug>
#include <QKeyEvent>
#include <QPointer>

#include <memory>

#include "common/l10n/localizations.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "runtime/Instance.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"

namespace {

bool isStepKey(int key) { return key == Qt::Key_Up || key == Qt::Key_Down; }

}  // namespace

void ZrPresetListWidget::getRawKeyboardOnKey(QKeyEvent* event) {
  // A held key's repeats come as release and press pairs: such a release
  // is no key-up.
  if (event->type() == QEvent::KeyRelease && event->isAutoRepeat()) return;
  ctrlHeld_ = event->modifiers().testFlag(Qt::ControlModifier);
  shiftHeld_ = event->modifiers().testFlag(Qt::ShiftModifier);
  qDebug() << "isControlPressed:" << ctrlHeld_;
  qDebug() << "isShiftPressed:" << shiftHeld_;
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;

  if (event->type() == QEvent::KeyPress) {
    if (event->matches(QKeySequence::SelectAll)) {
      selectedRows_.clear();
      if (tabController_ == 0) {
        const int count = static_cast<int>(c->filteredItems().size());
        for (int f = 0; f < count; ++f) {
          const int p = c->getListModelsIndexForFilteredItems(f);
          if (std::find(selectedRows_.begin(), selectedRows_.end(), p) == selectedRows_.end()) selectedRows_.push_back(p);
        }
      }
      rebuild();
      return;
    }
    if (!isStepKey(event->key())) return;
    const bool down = event->key() == Qt::Key_Down;
    // Nothing shows: no row to step to, and nothing to ask the device for.
    if (c->filteredItems().empty()) return;
    if (m->currentPreset && m->currentPreset->edited == 1) {
      stepWithPrompt(down);
      return;
    }
    if (!navHeld_ && !inputReady_) return;  // the last switch is unanswered
    navHeld_ = true;
    inputReady_ = false;
    if (stepTimerSet_) return;
    stepTimerSet_ = true;
    stepTimer_ = instance_.timers().oneShot(kStepMs, [this] { stepTimerSet_ = false; });
    c->updateSelectedIndexWithBool(down);
    rebuild();
    return;
  }

  if (event->type() != QEvent::KeyRelease || !isStepKey(event->key())) return;
  // Only the end of the arrows' own stepping asks the device for a preset.
  // While their question is open its answer decides; a press that stepped
  // nothing (a switch or another question still waiting) has nothing to
  // end, and a switch to the preset the device plays would drop its edits.
  if (!navHeld_ || navPrompt_) return;
  if (m->currentPresetIndex == c->selectedIndex.value()) {
    // Stepped back onto the preset the device plays: nothing to ask for,
    // and no answer will come to end the navigation.
    if (!inputReady_) {
      navHeld_ = false;
      clearStepTimer();
      inputReady_ = true;
    }
    return;
  }
  navHeld_ = false;
  m->currentPresetIndex = c->selectedIndex.value();
  c->updateDeviceCurretIndex(m->currentPresetIndex);
}

void ZrPresetListWidget::stepWithPrompt(bool down) {
  if (navHeld_) return;
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  if (!c || !m) return;
  navHeld_ = true;
  const QString locale = instance_.locale().value();
  // Both presets as drawn when the key is pressed: the one shown as
  // current, whose edits a save keeps, and the one drawn next to it, which
  // the answer steps to wherever the list has it by then.
  const ZrPresetPick played = c->shownCurrent();
  const ZrPresetPick next = m->pickAt(c->getDownOruPfilteredItemIndex(down));
  // The answer is about the device's working copy now, and no later one.
  const std::uint64_t copy = m->workingCopy().serial;
  QPointer<ZrPresetListWidget> self = this;
  WarningDialogOptions options;
  options.onCancel = [self, next, copy] {
    if (self) self->commitStep(next, copy);
  };
  // Closed without an answer: the preset stays, edits and all, and the keys
  // work again.
  options.onClose = [self] {
    if (!self) return;
    self->navHeld_ = false;
    self->clearStepTimer();
    self->inputReady_ = true;
  };
  navPrompt_ = DialogHelper::showWarningDialog(
      instance_, zrTr(locale, u"Previous preset has been changed, do you want to save the preset?"),
      [self, played, next] {
        if (!self) return;
        ZrModelPresetControl* model = self->model();
        if (model) model->saveEditedPreset(played);
        const std::uint64_t asked = model ? model->switchesAsked() : 0;
        self->saveThenStep_ = self->instance_.timers().oneShot(kSaveThenStepMs, [self, next, asked] {
          if (!self) return;
          const ZrModelPresetControl* now = self->model();
          if (!now || now->switchesAsked() == asked) {
            self->commitStep(next);
          } else {
            // The user chose another preset meanwhile: only the key is freed.
            self->navHeld_ = false;
          }
        });
      },
      zrTr(locale, u"Save"), std::move(options));
  rebuild();
}

void ZrPresetListWidget::commitStep(ZrPresetPick next, std::optional<std::uint64_t> leaves) {
  // The question is answered: the key it held is free again.
  navHeld_ = false;
  PresetListSourceController* c = controller();
  ZrModelPresetControl* m = model();
  const std::optional<int> row = m ? m->rowOf(next) : std::nullopt;
  if (!c || !row) {
    inputReady_ = true;
    return;
  }
  c->selectWithoutSwitch(*row);
  m->currentPresetIndex = *row;
  c->updateDeviceCurretIndex(*row, leaves);
}

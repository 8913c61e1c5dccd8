#include "pages/main_window/preset_list/PresetListSourceController.h"

#include <QHash>

#include <algorithm>
#include <utility>

#include "common/l10n/localizations.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListScroll.h"
#include "runtime/Instance.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"

namespace {

// The ease of the list's scroll to the selected row.
QEasingCurve scrollCurve() { return zr::Animation::cubic(0.25, 0.1, 0.25, 1.0); }

}  // namespace

PresetListSourceController::PresetListSourceController(zr::Instance& instance) : instance_(instance) {
  selectedWatch_ = selectedIndex.onChanged([this](const int& value) { onSelectedIndexChanged(value); });
}

PresetListSourceController::~PresetListSourceController() { onClose(); }

void PresetListSourceController::onClose() {
  switchAfterSave_.cancel();
  promptCloseCheck_.cancel();
  onPromptClosed_ = {};
  if (prompt_) prompt_->remove();
  prompt_.clear();
  scrollFrames_ = {};
  scrollAnimation_.reset();
  scroll_ = nullptr;
}

void PresetListSourceController::attachScroll(PresetListScroll* scroll) {
  if (scroll_ != scroll) {
    scrollFrames_ = {};
    scrollAnimation_.reset();
  }
  scroll_ = scroll;
}

ZrModelPresetControl* PresetListSourceController::dataModel() const {
  return instance_.singletons().find<ZrModelPresetControl>();
}

const std::vector<ZrPresetListModel>& PresetListSourceController::rows() const {
  static const std::vector<ZrPresetListModel> none;
  return listModels.value() ? *listModels.value() : none;
}

std::vector<int> PresetListSourceController::filteredPositions() const {
  const std::vector<ZrPresetListModel>& all = rows();
  const bool everyStyle = styleFilter.value().toLower().contains(QLatin1String("all"));
  const QString search = searchText.value().toLower();
  const QString style = styleFilter.value().toLower();
  std::vector<int> out;
  out.reserve(all.size());
  for (std::size_t p = 0; p < all.size(); ++p) {
    const ZrPresetListModel& row = all[p];
    if (!row.name.toLower().contains(search)) continue;
    if (!everyStyle && !row.style.toLower().contains(style)) continue;
    out.push_back(static_cast<int>(p));
  }
  return out;
}

std::vector<ZrPresetListModel> PresetListSourceController::filteredItems() const {
  std::vector<ZrPresetListModel> out;
  const std::vector<ZrPresetListModel>& all = rows();
  for (int p : filteredPositions()) out.push_back(all[static_cast<std::size_t>(p)]);
  return out;
}

int PresetListSourceController::getListModelsIndexForFilteredItems(int filteredPosition) const {
  const std::vector<int> shown = listModelsIndexesOfFilteredItems();
  if (filteredPosition < 0 || filteredPosition >= static_cast<int>(shown.size())) return -1;
  return shown[static_cast<std::size_t>(filteredPosition)];
}

std::vector<int> PresetListSourceController::listModelsIndexesOfFilteredItems() const {
  const std::vector<ZrPresetListModel>& all = rows();
  // Rows are told apart by number: a filtered row maps to the first row
  // with its number.
  QHash<int, int> firstWithNumber;
  for (std::size_t p = all.size(); p-- > 0;) firstWithNumber.insert(all[p].number, static_cast<int>(p));
  std::vector<int> out = filteredPositions();
  for (int& p : out) p = firstWithNumber.value(all[static_cast<std::size_t>(p)].number);
  return out;
}

int PresetListSourceController::getFilteredItemsForListModelsIndex(int listPosition) const {
  const std::vector<ZrPresetListModel>& all = rows();
  if (listPosition < 0 || listPosition >= static_cast<int>(all.size())) return -1;
  const std::vector<int> shown = filteredPositions();
  const int number = all[static_cast<std::size_t>(listPosition)].number;
  for (std::size_t f = 0; f < shown.size(); ++f) {
    if (all[static_cast<std::size_t>(shown[f])].number == number) return static_cast<int>(f);
  }
  return -1;
}

int PresetListSourceController::getDownOruPfilteredItemIndex(bool down) const {
  const int count = static_cast<int>(filteredPositions().size());
  if (count == 0) return -1;
  const int f = getFilteredItemsForListModelsIndex(selectedIndex.value());
  int next = 0;
  if (f < 0) {
    next = down ? 0 : count - 1;
  } else if (down) {
    next = f + 1 >= count ? 0 : f + 1;
  } else {
    next = f - 1 < 0 ? count - 1 : f - 1;
  }
  return getListModelsIndexForFilteredItems(next);
}

ZrPresetPick PresetListSourceController::shownCurrent() const {
  const ZrModelPresetControl* model = dataModel();
  return model ? model->pickAt(selectedIndex.value()) : ZrPresetPick{};
}

int PresetListSourceController::rowCount() const { return static_cast<int>(rows().size()); }

QString PresetListSourceController::rowName(int listPosition) const {
  const std::vector<ZrPresetListModel>& all = rows();
  if (listPosition < 0 || listPosition >= static_cast<int>(all.size())) return {};
  return all[static_cast<std::size_t>(listPosition)].name;
}

void PresetListSourceController::updateSelectedIndex(int index, bool updateDevice) {
  if (selectedIndex.value() == index) return;
  updateDeviceOnSelect = updateDevice;
  ZrModelPresetControl* model = dataModel();
  if (updateDevice && model && model->currentPreset && model->currentPreset->edited == 1) {
    changePresetAlert(index);
    return;
  }
  const bool following = std::exchange(followingDevice_, !updateDevice);
  selectedIndex.set(index);
  followingDevice_ = following;
}

bool PresetListSourceController::updateSelectedIndexWithBool(bool down) {
  const int target = getDownOruPfilteredItemIndex(down);
  // Nothing shows: there is no row to step to, and -1 would reach the
  // device as its last preset.
  if (target < 0) return false;
  updateDeviceOnSelect = false;
  selectedIndex.set(target);
  return true;
}

void PresetListSourceController::selectWithoutSwitch(int index) {
  if (selectedIndex.value() == index) return;
  updateDeviceOnSelect = false;
  selectedIndex.set(index);
}

void PresetListSourceController::updateDeviceCurretIndex(int index, std::optional<std::uint64_t> leaves) {
  ZrModelPresetControl* model = dataModel();
  if (!model) return;
  // The switch may be given up after this controller has gone (the window
  // closed while it waited): then nobody is told.
  model->switchTo(
      model->pickAt(index),
      [this, alive = std::weak_ptr<int>(alive_)](std::optional<int> row) {
        if (!row && !alive.expired()) switchGivenUp();
      },
      leaves);
}

void PresetListSourceController::switchGivenUp() {
  ZrModelPresetControl* model = dataModel();
  if (!model) return;
  // The device stays on its preset, edits and all: the window shows it so.
  const int playing = model->playingIndex().value_or(model->currentPresetIndex);
  model->currentPresetIndex = playing;
  if (model->currentPreset) model->currentPreset->edited = model->workingCopy().edited ? 1 : 0;
  updateSelectedIndex(playing, false);
  if (onSwitchGivenUp_) onSwitchGivenUp_();
}

zr::Route* PresetListSourceController::promptRoute() const { return prompt_.data(); }

bool PresetListSourceController::switchPending() const {
  return (prompt_ && prompt_->isActive()) || switchAfterSave_.isActive() || promptCloseCheck_.isActive();
}

void PresetListSourceController::changePresetAlert(int index) {
  ZrModelPresetControl* model = dataModel();
  if (!model) return;
  const QString locale = instance_.locale().value();
  auto answered = std::make_shared<bool>(false);
  // Both presets as the user sees them while asked: the one clicked and the
  // one shown as current, whose edits a save keeps (it goes only while the
  // device still plays it). The list may be drawn again before the answer.
  const ZrPresetPick clicked = model->pickAt(index);
  const ZrPresetPick played = shownCurrent();
  // The device's working copy the question is about: its answer is that
  // copy's alone (a later one, made on the unit meanwhile, is asked about).
  const std::uint64_t copy = model->workingCopy().serial;
  const auto select = [this, clicked] {
    ZrModelPresetControl* m = dataModel();
    if (const std::optional<int> row = m ? m->rowOf(clicked) : std::nullopt) selectedIndex.set(*row);
  };
  zr::Route* route = DialogHelper::showWarningDialog(
      instance_, zrTr(locale, u"Previous preset has been changed, do you want to save the preset?"),
      [this, played, select, answered] {
        *answered = true;
        ZrModelPresetControl* m = dataModel();
        if (!m) return;
        m->saveEditedPreset(played);
        switchAfterSave_ = instance_.timers().oneShot(kSaveThenSwitchMs, [this, select, asked = m->switchesAsked()] {
          const ZrModelPresetControl* now = dataModel();
          if (now && now->switchesAsked() == asked) select();
        });
      },
      zrTr(locale, u"Save"),
      {.onCancel =
           [this, copy, select, answered] {
             *answered = true;
             leaving_ = copy;
             select();
             leaving_.reset();
           }});
  prompt_ = route;
  // The close button runs neither action. The list asked for a switch it
  // then gives up: the data model must point at the preset the device
  // still plays, or a later save would write into the clicked slot.
  route->setOnRemoved([this, answered] {
    promptCloseCheck_ = instance_.timers().zeroDelay([this, answered] {
      if (*answered) return;
      if (ZrModelPresetControl* model = dataModel()) model->currentPresetIndex = selectedIndex.value();
      if (onPromptClosed_) onPromptClosed_();
    });
  });
}

double PresetListSourceController::scrollTarget(double offset, double viewport, double maxOffset,
                                                int filteredPosition) {
  if (filteredPosition < 0) return -1;
  const double top = static_cast<double>(filteredPosition) * kRowHeight;
  if (!(top < offset || top > offset + viewport - kRowHeight)) return -1;
  const double target = std::clamp(top - viewport + kRowHeight, 0.0, std::max(0.0, maxOffset));
  return target == offset ? -1 : target;
}

void PresetListSourceController::updateScrollOffset(PresetListScroll* scroll, int filteredPosition) {
  if (!scroll) return;
  const double target =
      scrollTarget(scroll->scrollOffset(), scroll->viewportHeight(), scroll->maxScrollOffset(), filteredPosition);
  if (target < 0) return;
  scrollFrom_ = scroll->scrollOffset();
  scrollTo_ = target;
  scrollAnimation_ = std::make_unique<zr::Animation>(instance_.clock(), instance_.timers(), kScrollMs, scrollCurve());
  scrollFrames_ = scrollAnimation_->onFrame([this](double value) {
    if (scroll_) scroll_->setScrollOffset(scrollFrom_ + (scrollTo_ - scrollFrom_) * value);
  });
  scrollAnimation_->forward();
}

void PresetListSourceController::refresh() {
  refreshListeners_.forEach([](const std::function<void()>& listener) { listener(); });
}

zr::Subscription PresetListSourceController::onRefresh(std::function<void()> listener) {
  return refreshListeners_.add(std::move(listener));
}

void PresetListSourceController::onSelectedIndexChanged(int value) {
  if (updateDeviceOnSelect) {
    updateDeviceCurretIndex(value, leaving_);
  } else {
    updateDeviceOnSelect = true;
  }
  if (!scroll_) return;
  // Leaving a preset leaves its edits, as the device drops them at the
  // switch. Following the device does not: a moved preset keeps its edits
  // there, and a preset the device switched to carries the flag the device
  // pushed since the switch.
  if (ZrModelPresetControl* model = dataModel(); model && model->currentPreset && !followingDevice_)
    model->currentPreset->edited = 0;
  updateScrollOffset(scroll_, getFilteredItemsForListModelsIndex(value));
  refresh();
}

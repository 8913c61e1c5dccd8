/*
 * Keeps the chain editor's list of Effects in step with the preset model: renderEffect rebuilds
 * the list from the model's slots, each edit changes the list locally and sends the change through
 * the model, and the device's notices arriving in onNotice rebuild or renumber it. The selection
 * is stored as a slot id and turned back into a position by renderEffect and by the provider
 * installed in ZrChainSelection. Pastes and the re-read finish through futures whose callbacks
 * check the shared alive_ flag, which onClose clears first, so an answer after close shows no
 * toast. Views redraw through the update listeners.
 */
#include "pages/main_window/effect_chain/EffectController.h"

#include <QDebug>

#include <algorithm>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "model/ZrChainSelection.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmController.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"
#include "widgets/common/toasat/ui/Toast.h"

namespace {

constexpr const char* kFullChain = "The effects chain supports up to 12 modules";
constexpr const char* kTimeout = "Data transfer timeout. Please try again.";

}  // namespace

EffectController::EffectController(zr::Instance& instance) : instance_(instance) {
  // The subscription is kept so onClose can cancel it; every bus notice is dispatched by its
  // command in onNotice.
  myEventSubscription = instance.eventBus().on<ZrMessageNoticeEvent>(
      [this](const ZrMessageNoticeEvent& notice) { onNotice(notice.cmd); });
  // The parameter commands address the selected module by its slot, found
  // where it stands now.
  instance.singletons().get<ZrChainSelection>().currentIndex = [this]() -> std::optional<int> {
    // The position is looked up at each call rather than stored, so it follows every later rebuild
    // of the chain.
    return model().getSlotIndexWithId(currentSlotId);
  };
  // The first build gives the views the model's current chain and a selection from the start.
  renderEffect();
}

EffectController::~EffectController() { onClose(); }

void EffectController::onClose() {
  // alive_ doubles as the closed flag, so the destructor's call after an explicit onClose returns
  // at once.
  if (!*alive_) return;
  *alive_ = false;
  myEventSubscription.cancel();
  instance_.singletons().get<ZrChainSelection>().currentIndex = nullptr;
  // The members are emptied before anything is cancelled, so cancelling works on local copies
  // while pastes_ and reread_ already read as empty.
  std::vector<zr::Future<zr::Done>> pastes = std::move(pastes_);
  pastes_.clear();
  for (const auto& pending : pastes) pending.cancel(QStringLiteral("the chain editor closed"));
  zr::Future<zr::Done> reread = std::move(reread_);
  reread_ = {};
  reread.cancel(QStringLiteral("the chain editor closed"));
  // Both flags drop so that isRereadPending reads false after close.
  placedAwaitingPush_ = false;
  rereadDue_ = false;
  // Close listeners run last, after the notices have stopped and pending work is cancelled.
  closeListeners_.forEach([](const std::function<void()>& listener) { listener(); });
}

ZrModelPresetControl& EffectController::model() const { return instance_.singletons().get<ZrModelPresetControl>(); }

ZrAlgorithmController* EffectController::algorithmController() const {
  // Null when no model editor is registered; every caller then skips the editor.
  if (!instance_.controllers().isRegistered<ZrAlgorithmController>()) return nullptr;
  return &instance_.controllers().find<ZrAlgorithmController>();
}

void EffectController::update() {
  listeners_.forEach([](const std::function<void()>& listener) { listener(); });
}

zr::Subscription EffectController::onUpdate(std::function<void()> listener) {
  return listeners_.add(std::move(listener));
}

zr::Subscription EffectController::onClosing(std::function<void()> listener) {
  return closeListeners_.add(std::move(listener));
}

void EffectController::warn(const char* key) { toast(key, static_cast<int>(ToastMessageType::warning)); }

void EffectController::toast(const char* key, int type) {
  Toast::showToast(instance_, zrTr(instance_.locale().value(), QString::fromLatin1(key)),
                   static_cast<ToastMessageType>(type));
}

// ---- rebuild and selection ----------------------------------------------------------

void EffectController::renderEffect() {
  effects.clear();
  ZrModelPresetControl& preset = model();
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  ZrAlgorithmController* editor = algorithmController();
  // The remembered slot's position in the model, compared against each slot index i below.
  const int remembered = preset.getSlotIndexWithId(currentSlotId);
  bool editorUpdates = false;
  for (int i = 0; i < kMaxModules; ++i) {
    const int moduleId = preset.getModuleIdWithIndex(i);
    // An empty slot (module id -1) is skipped; the Effect keeps the slot index i as its index.
    if (moduleId == -1) continue;
    const int algId = preset.getAlgroNumberWithIndex(i);
    const int slotId = preset.slotIdAt(i);
    const auto algorithm = catalogue.getAlgorithm(moduleId, algId);
    // Only the remembered slot feeds the model editor; editorUpdates records whether that model is
    // in the editor's current classification list.
    if (i == remembered && editor) {
      editor->moduleId = moduleId;
      editor->algId = algId;
      editor->listIndex = catalogue.getAlgrListIndex(moduleId, algId, editor->classify);
      editorUpdates = editor->listIndex > -1;
    }
    // A slot marked as just added gets its model selected once, and the mark is cleared so later
    // rebuilds leave the selection alone.
    if (preset.currentPreset && slotId >= 0 && preset.currentPreset->slot.effectAddedSlotId == slotId) {
      preset.setSelectAlgor(slotId, moduleId, algId);
      preset.currentPreset->slot.effectAddedSlotId = -1;
    }
    auto effect = std::make_shared<Effect>();
    effect->index = i;
    effect->type = effectTypeName(moduleId);
    effect->name = algorithm ? algorithm->name : QString();
    effect->isOn = preset.getModuleSwitchWithIndex(i);
    effect->algId = algId;
    effects.push_back(std::move(effect));
  }
  // The editor rebuilds from the whole chain, never from the half-built one
  // (an empty model list would lose its scroll position).
  if (editorUpdates) editor->update();
  const int count = static_cast<int>(effects.size());
  // A remembered position outside the list falls back to 0; for example 3 modules with remembered
  // 5 select position 0. setCurrentIndex then re-reads the slot id and redraws.
  setCurrentIndex(remembered >= 0 && remembered < count ? remembered : 0);
}

void EffectController::setCurrentIndex(int i) {
  // Stored without a bounds check; getCurrentEffect checks it when read.
  currentIndex_ = i;
  ZrModelPresetControl& preset = model();
  const int moduleId = preset.getModuleIdWithIndex(i);
  const int algId = preset.getAlgroNumberWithIndex(i);
  currentSlotId = preset.slotIdAt(i);
  if (ZrAlgorithmController* editor = algorithmController()) {
    const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
    editor->moduleId = moduleId;
    editor->algId = algId;
    // A model the user just picked from a classification stays in that
    // list; any other selection starts from "All".
    const bool keepsPick = editor->pickedSlot >= 0 && editor->pickedSlot == currentSlotId &&
                           catalogue.getAlgrListIndex(moduleId, algId, editor->classify) > -1;
    if (!keepsPick) {
      editor->classify = QString::fromLatin1(ZrAlgorithmController::kAllClassify);
      editor->pickedSlot = -1;
    }
    // Computed after the classification may have changed, so the index refers to the list the
    // editor will show; -1 means the model is not in it.
    editor->listIndex = catalogue.getAlgrListIndex(moduleId, algId, editor->classify);
  }
  update();
}

std::shared_ptr<Effect> EffectController::getCurrentEffect() const {
  // Null for an empty chain or a stale position.
  if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(effects.size())) return nullptr;
  return effects[static_cast<size_t>(currentIndex_)];
}

void EffectController::resertIndex() {
  // Renumbers every Effect to its vector position, so index matches the position the model
  // commands are sent with.
  for (size_t i = 0; i < effects.size(); ++i) effects[i]->index = static_cast<int>(i);
}

void EffectController::setDrag(bool dragging) {
  isDragging = dragging;
  update();
}

std::shared_ptr<Effect> EffectController::newEffect(const QString& type, int index) const {
  auto effect = std::make_shared<Effect>();
  effect->index = index;
  effect->type = type;
  effect->isOn = true;
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // The name comes from the catalogue's first model at the type's id; when that lookup yields
  // nothing the name stays empty.
  if (const auto first = catalogue.getAlgorithmWithIndex(effectTypeId(type))) effect->name = first->name;
  return effect;
}

// ---- edits --------------------------------------------------------------------------------

std::optional<std::pair<int, int>> EffectController::categoryOf(const QString& type) const {
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  // A type without a category, or a category without a first model, logs a warning and yields
  // nullopt, which every placing edit checks before it changes the list.
  const int category = catalogue.getCatagoryIdWithName(type);
  const auto first = category >= 0 ? catalogue.getAlgorithmWithIndex(category) : nullptr;
  if (!first) {
    qCWarning(zrLog).noquote()
        << QStringLiteral("No catalogue category or model for the module type \"%1\": not placed").arg(type);
    return std::nullopt;
  }
  return std::make_pair(category, first->fxid);
}

bool EffectController::sendPlaced(const QString& type, int oldPosition, int newPosition) {
  const auto category = categoryOf(type);
  if (!category) return false;
  // Its values come from the device once the chain push for it has come.
  if (model().changeEffectChain(oldPosition, newPosition, category->first, category->second)) placedAwaitingPush_ = true;
  return true;
}

bool EffectController::addEffect(const std::shared_ptr<Effect>& effect) {
  // Example: with 12 modules already, the full-chain toast shows and nothing changes.
  if (static_cast<int>(effects.size()) >= kMaxModules) {
    warn(kFullChain);
    return false;
  }
  if (!effect || !categoryOf(effect->type)) return false;
  effects.push_back(effect);
  resertIndex();
  // resertIndex ran first, so effect->index is the new last position; -1 as the old position marks
  // a module that was not in the chain.
  sendPlaced(effect->type, -1, effect->index);
  update();
  toast("Added Success", static_cast<int>(ToastMessageType::success));
  return true;
}

bool EffectController::insertEffect(const std::shared_ptr<Effect>& effect, int position) {
  if (static_cast<int>(effects.size()) >= kMaxModules) {
    warn(kFullChain);
    return false;
  }
  if (!effect || !categoryOf(effect->type)) return false;
  // Example with 4 modules: position 9 becomes 4, an append, and -2 becomes 0.
  position = std::clamp(position, 0, static_cast<int>(effects.size()));
  effects.insert(effects.begin() + position, effect);
  resertIndex();
  sendPlaced(effect->type, -1, position);
  // The same module stays selected.
  if (position < currentIndex_) ++currentIndex_;
  update();
  toast("Added Success", static_cast<int>(ToastMessageType::success));
  return true;
}

bool EffectController::coverEffect(const std::shared_ptr<Effect>& effect, int position) {
  if (!effect || position < 0 || position >= static_cast<int>(effects.size())) return false;
  if (!categoryOf(effect->type)) return false;
  // A replacement keeps the length, so there is no full-chain check; the same position is sent as
  // old and new.
  effects[static_cast<size_t>(position)] = effect;
  sendPlaced(effect->type, position, position);
  resertIndex();
  update();
  return true;
}

void EffectController::moveTo(int from, int to) {
  if (from == to) return;
  // The new order comes with the device's chain push.
  model().changeEffectChain(from, to, -1, -1);
  update();
}

bool EffectController::removeEffect(const std::shared_ptr<Effect>& effect) {
  // An Effect whose index is not a valid position, such as a new one with -1, is refused.
  if (!effect || effect->index < 0 || effect->index >= static_cast<int>(effects.size())) return false;
  const int position = effect->index;
  effects.erase(effects.begin() + position);
  // Sent with -1 as the new position and zeros for category and model.
  model().changeEffectChain(position, -1, 0, 0);
  resertIndex();
  // Example: selection 3 and a delete at 1 make currentIndex_ 2, the same module; deleting the
  // selected one keeps the number, which then names the module after it.
  if (position < currentIndex_) --currentIndex_;
  update();
  toast("Selected module has been deleted", static_cast<int>(ToastMessageType::delete_));
  return true;
}

void EffectController::switchEffect(const std::shared_ptr<Effect>& effect) {
  if (!effect) return;
  // The local flag flips first and the new state is sent for its position; no update runs here.
  effect->isOn = !effect->isOn;
  model().effectSwitch(effect->index, effect->isOn);
}

void EffectController::copyEffect(const std::shared_ptr<Effect>& effect) {
  if (!effect) return;
  ZrModelPresetControl& preset = model();
  const int moduleId = preset.getModuleIdWithIndex(effect->index);
  const int slotId = preset.slotIdAt(effect->index);
  const int algId = preset.getAlgroNumberWithIndex(effect->index);
  const auto algorithm = instance_.singletons().get<ZrModelManagerCenter>().getAlgorithm(moduleId, algId);
  // A copy needs both a catalogue model and a known type name; otherwise the clipboard keeps its
  // old content.
  if (!algorithm || effectTypeId(effect->type) < 0) {
    qCWarning(zrLog).noquote()
        << QStringLiteral("No catalogue model %1 in category %2: nothing copied").arg(algId).arg(moduleId);
    return;
  }
  // A missing parameter list reads as empty. Example: 3 values and knob IDs 0, 1 and 5 give
  // values[0], values[1] and knob 5's default.
  const std::vector<double> values = preset.getAlgParams(slotId).value_or(std::vector<double>{});
  std::vector<double> parameters;
  parameters.reserve(algorithm->knobList.size());
  for (const auto& knob : algorithm->knobList) {
    const bool held = knob->ID >= 0 && knob->ID < static_cast<int>(values.size());
    parameters.push_back(held ? values[static_cast<size_t>(knob->ID)] : knob->defaultValue);
  }
  // The clipboard holds its own copy of the Effect, so later changes to the chain's Effect do not
  // reach it.
  copiedEffect = std::make_shared<Effect>(*effect);
  copiedEffect->algId = algId;
  copiedParams = std::move(parameters);
  toast("Copy Success", static_cast<int>(ToastMessageType::success));
  update();
}

zr::Future<bool> EffectController::pasteInsertEffect(int position) {
  // Only an insert needs the full-chain check; a cover paste keeps the length.
  if (static_cast<int>(effects.size()) >= kMaxModules) {
    warn(kFullChain);
    return zr::Future<bool>::completed(false);
  }
  return paste(-1, position);
}

zr::Future<bool> EffectController::pasteCoverEffect(int position) { return paste(position, position); }

zr::Future<bool> EffectController::paste(int oldPosition, int newPosition) {
  // A paste needs a copied Effect with parameters, a model id and a known type; otherwise it
  // completes false without sending anything.
  if (!copiedEffect || !copiedParams || !copiedEffect->algId || effectTypeId(copiedEffect->type) < 0) {
    return zr::Future<bool>::completed(false);
  }
  // Finished sends are pruned, so pastes_ holds only those that onClose may still have to cancel.
  std::erase_if(pastes_, [](const zr::Future<zr::Done>& pending) { return pending.isDone(); });
  zr::Future<zr::Done> sent = model().pasteEffectChain(oldPosition, newPosition, effectTypeId(copiedEffect->type),
                                                       *copiedEffect->algId, *copiedParams);
  zr::Promise<bool> promise(QStringLiteral("paste"));
  zr::Future<bool> result = promise.future();
  pastes_.push_back(sent);
  // The promise completes on every outcome with whether the send succeeded; the list itself
  // changes only when the kChainPaste notice comes.
  sent.then([this, promise, alive = alive_](const zr::Future<zr::Done>::Outcome& outcome) mutable {
    if (!outcome.ok() && *alive && outcome.error->cause == zr::FutureError::Cause::timedOut) warn(kTimeout);
    promise.complete(outcome.ok());
  });
  return result;
}

// ---- the device's notices ------------------------------------------------------------

void EffectController::rereadAfterPush() {
  // rereadDue_ is set before the request, so the kPresetDataAddress notice answering it is
  // recognised; a failure clears it again.
  rereadDue_ = true;
  reread_ = model().requestCurretPerset(true);
  reread_.then([this, alive = alive_](const zr::Future<zr::Done>::Outcome& outcome) {
    if (!*alive || outcome.ok()) return;
    rereadDue_ = false;
    if (outcome.error->cause == zr::FutureError::Cause::timedOut) warn(kTimeout);
  });
}

void EffectController::overload() {
  // State 1 marks every slot state -1 and turns every local Effect off; states 1 and 2 warn; any
  // other value only redraws.
  const int state = model().overloadState;
  if (state == 1) {
    ZrModelPresetControl& preset = model();
    if (preset.currentPreset && preset.currentPreset->slot.effectSlotState) {
      std::vector<int>& states = *preset.currentPreset->slot.effectSlotState;
      // The count is bounded by both the vector and the slot count, with a negative slot count
      // taken as 0, so fill_n stays inside states.
      const size_t count = std::min(states.size(), static_cast<size_t>(std::max(0, preset.presetDimensions().presetSlotCount)));
      std::fill_n(states.begin(), count, -1);
    }
    for (const auto& effect : effects) effect->isOn = false;
  }
  if (state == 1 || state == 2) warn("System Overload");
  update();
}

void EffectController::onNotice(int64_t cmd) {
  using C = ZrModelPresetControl;
  switch (cmd) {
    case C::kOverloadType:
      overload();
      return;
    case C::kChainBlock:
      // A chain push rebuilds the list; when it follows a placed module, the preset is read once
      // more for that module's values.
      renderEffect();
      if (placedAwaitingPush_) {
        placedAwaitingPush_ = false;
        rereadAfterPush();
      }
      return;
    case C::kChainPaste:
      // A paste confirmation renumbers and redraws the local list without rebuilding it from the
      // model.
      resertIndex();
      update();
      toast("Paste Success", static_cast<int>(ToastMessageType::success));
      return;
    case C::kSlotSwitch:
    case C::kSlotStates:
      // A slot switch or state change rebuilds the list from the model, keeping the remembered
      // slot selected.
      renderEffect();
      return;
    case C::kPresetDataAddress:
      // The re-read brings the placed module's values from the device: they
      // are not replaced by the model's defaults.
      if (rereadDue_ && model().currentPreset) model().currentPreset->slot.effectAddedSlotId = -1;
      renderEffect();
      // The answer to the re-read keeps the selection; any other preset read
      // brought the placed module's values already, and selects the first.
      placedAwaitingPush_ = false;
      if (rereadDue_) {
        rereadDue_ = false;
      } else {
        setCurrentIndex(0);
      }
      return;
    default:
      return;
  }
}

/*
 * Fills the instance's ZrPageControllers with four entries, each holding a factory that builds its
 * controller from whatever instance it is later handed.
 */
#include "pages/main_window/MainWindowControllers.h"

#include "model/ZrConnectionLifecycle.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmController.h"
#include "runtime/Instance.h"
#include "widgets/ui/toggle_button.h"

void supplyMainWindowControllers(zr::Instance& instance) {
  ZrPageControllers& controllers = instance.singletons().get<ZrPageControllers>();
  // The lambdas capture nothing: each builds from the owner passed at call time, not from the
  // instance given here.
  controllers.presetListSourceController = ZrPageControllerEntry::of<PresetListSourceController>(
      [](zr::Instance& owner) { return std::make_unique<PresetListSourceController>(owner); });
  // ListSelectedController needs nothing from the instance, so its factory ignores the argument.
  controllers.listSelectedController = ZrPageControllerEntry::of<ListSelectedController>(
      [](zr::Instance&) { return std::make_unique<ListSelectedController>(); });
  controllers.effectController = ZrPageControllerEntry::of<EffectController>(
      [](zr::Instance& owner) { return std::make_unique<EffectController>(owner); });
  controllers.algorithmController = ZrPageControllerEntry::of<ZrAlgorithmController>(
      [](zr::Instance& owner) { return std::make_unique<ZrAlgorithmController>(owner); });
}

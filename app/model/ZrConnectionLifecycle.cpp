/*
 * Sets up and tears down what a device connection needs in an instance: the four page controller
 * entries are walked in one fixed order for both registration and removal, and cleanCache drops
 * the device-state singletons. installDataModel wires the device link so replies reach the preset
 * controller and cleanCache runs when the last device leaves.
 */
#include "model/ZrConnectionLifecycle.h"

#include <array>

#include "common/usb_tools/ZrDataModelLink.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrReplyParser.h"
#include "runtime/Instance.h"

namespace {

// The order is fixed here, independent of how the struct was filled; both registration and removal
// use it.
std::array<const ZrPageControllerEntry*, 4> inOrder(const ZrPageControllers& controllers) {
  return {&controllers.effectController, &controllers.presetListSourceController, &controllers.listSelectedController,
          &controllers.algorithmController};
}

}  // namespace

// Defined out of line so the header needs only a forward declaration of zr::Instance.
zr::ControllerRegistry& ZrPageControllerEntry::registryOf(zr::Instance& instance) { return instance.controllers(); }

void lazyPutGetxController(zr::Instance& instance) {
  for (const ZrPageControllerEntry* entry : inOrder(instance.singletons().get<ZrPageControllers>())) {
    // An entry with no lazyPut function is skipped.
    if (*entry) entry->lazyPut(instance);
  }
}

void cleanCache(zr::Instance& instance) {
  zr::Singletons& singletons = instance.singletons();
  // The parser first: it closes its dialog and gives up its reload, whose
  // waits then go with the others.
  singletons.drop<ZrReplyParser>();
  // find returns null when no waits object exists, and then nothing is cancelled.
  if (ZrDeviceWaits* waits = singletons.find<ZrDeviceWaits>()) waits->cancelAll(QStringLiteral("the device left"));
  singletons.drop<ZrModelPresetControl>();
  singletons.drop<ZrGlobalEQModel>();
  singletons.drop<GlobalDataStruct>();
  // The catalogue itself stays; only the flags marking the user slot names as known are cleared.
  if (ZrModelManagerCenter* catalogue = singletons.find<ZrModelManagerCenter>()) {
    catalogue->userIRNamesKnown = false;
    catalogue->userCloneNamesKnown = false;
  }
  for (const ZrPageControllerEntry* entry : inOrder(singletons.get<ZrPageControllers>())) {
    if (*entry) entry->remove(instance);
  }
}

void installDataModel(zr::Instance& instance) {
  instance.singletons().get<ZrDataModelLink>().install(
      [&instance](uint32_t address, const std::vector<uint8_t>& bytes) {
        // Looked up on every reply rather than captured, because cleanCache drops this singleton
        // between connections.
        instance.singletons().get<ZrModelPresetControl>().analysisData(address, bytes);
      },
      [&instance] { cleanCache(instance); });
}

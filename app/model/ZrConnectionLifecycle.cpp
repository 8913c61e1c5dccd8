#include "model/ZrConnectionLifecycle.h"

#include <array>

#include "common/usb_tools/ZrDataModelLink.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

namespace {

std::array<const ZrPageControllerEntry*, 4> inOrder(const ZrPageControllers& controllers) {
  return {&controllers.effectController, &controllers.presetListSourceController, &controllers.listSelectedController,
          &controllers.algorithmController};
}

}  // namespace

zr::ControllerRegistry& ZrPageControllerEntry::registryOf(zr::Instance& instance) { return instance.controllers(); }

void lazyPutGetxController(zr::Instance& instance) {
  for (const ZrPageControllerEntry* entry : inOrder(instance.singletons().get<ZrPageControllers>())) {
    if (*entry) entry->lazyPut(instance);
  }
}

void cleanCache(zr::Instance& instance) {
  zr::Singletons& singletons = instance.singletons();
  singletons.drop<ZrModelPresetControl>();
  singletons.drop<ZrGlobalEQModel>();
  singletons.drop<GlobalDataStruct>();
  for (const ZrPageControllerEntry* entry : inOrder(singletons.get<ZrPageControllers>())) {
    if (*entry) entry->remove(instance);
  }
}

void installDataModel(zr::Instance& instance) {
  instance.singletons().get<ZrDataModelLink>().install({}, [&instance] { cleanCache(instance); });
}

#pragma once
// The real library with its virtual device serving the device's state, the
// data model installed, and the import tasks' dialogs recorded instead of
// shown: the two dialogs an import finds open are ids 11 (the progress
// sheet, on top) and 10 (the import alert), warnings get ids from 20.

#include <QString>

#include <map>
#include <string>
#include <vector>

#include "../support/RealLibraryHarness.h"
#include "common/Task/ImportDialogs.h"
#include "common/Task/ZrTaskManager.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelManagerCenter.h"
#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

struct ImportHarness : RealLibraryHarness {
  explicit ImportHarness(std::map<std::string, void*> overrides = {}) : RealLibraryHarness(std::move(overrides)) {
    installDataModel(instance());
    ImportDialogs& dialogs = ImportDialogs::of(instance());
    dialogs.onTopDialogs = [](int) { return std::vector<ImportDialogs::DialogId>{11, 10}; };
    dialogs.onClose = [this](ImportDialogs::DialogId id) { closed.push_back(id); };
    dialogs.onWarn = [this](ImportWarning warning) {
      warnings.push_back(std::move(warning));
      return static_cast<ImportDialogs::DialogId>(19 + warnings.size());
    };
    dialogs.onSuccessToast = [this](const QString& text) { toasts.push_back(text); };
  }

  ZrModelManagerCenter& catalogue() { return instance().singletons().get<ZrModelManagerCenter>(); }
  ZrTaskMangager& tasks() { return ZrTaskMangager::of(instance()); }

  // The messages the device received at `address`.
  std::vector<virt::DeviceMessage> received(uint32_t address) const {
    std::vector<virt::DeviceMessage> out;
    for (auto& m : midi.deviceMessages()) {
      if (m.address == address) out.push_back(m);
    }
    return out;
  }

  virt::VirtualDeviceServer& device = midi.serveDevice(&scheduler);
  std::vector<ImportWarning> warnings;
  std::vector<QString> toasts;
  std::vector<ImportDialogs::DialogId> closed;
};

}  // namespace zr::test

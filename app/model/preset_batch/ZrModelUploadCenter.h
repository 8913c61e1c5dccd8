#pragma once
// Makes the preset batch jobs of one instance (an instance singleton:
// ZrModelUploadCenter::of(instance)). It holds nothing the jobs use; each
// job is subscribed when made and returned unstarted, and lives as long as
// its starter holds it.
//
// Threads: GUI thread of the owning instance only.

#include <memory>
#include <vector>

#include "model/preset_batch/ZrModelExport.h"
#include "model/preset_batch/ZrModelOperate.h"

namespace zr {
class Instance;
}

class ZrModelUploadCenter {
 public:
  explicit ZrModelUploadCenter(zr::Instance& instance) : instance_(instance) {}

  static ZrModelUploadCenter& of(zr::Instance& instance);

  // `cmd`: ZrModelOperate::kImportCmd (then set presetFiles) or kDeleteCmd.
  // The presets as the user picked them; the forms that take rows pick the
  // presets shown there now.
  std::shared_ptr<ZrModelOperate> addOperateTask(std::vector<ZrPresetPick> presets, int cmd);
  std::shared_ptr<ZrModelOperate> addOperateTask(const std::vector<int>& presetIndexes, int cmd);
  // Set savePath before starting.
  std::shared_ptr<ZrModelExport> addUploadTask(std::vector<ZrPresetPick> presets);
  std::shared_ptr<ZrModelExport> addUploadTask(const std::vector<int>& presetIndexes);

 private:
  std::vector<ZrPresetPick> picksAt(const std::vector<int>& rows) const;

  zr::Instance& instance_;
};

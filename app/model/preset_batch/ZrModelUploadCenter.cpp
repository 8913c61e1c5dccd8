/*
 * Builds the batch jobs of one instance. Each add form makes its job as a shared_ptr, subscribes
 * it with init and returns it unstarted; the forms that take rows first turn them into picks
 * through the preset control singleton.
 */
#include "model/preset_batch/ZrModelUploadCenter.h"

#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

ZrModelUploadCenter& ZrModelUploadCenter::of(zr::Instance& instance) {
  return instance.singletons().get<ZrModelUploadCenter>();
}

std::vector<ZrPresetPick> ZrModelUploadCenter::picksAt(const std::vector<int>& rows) const {
  const ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  // Without that singleton each row becomes a default-constructed pick, so the job still has one
  // entry per row asked for.
  return model ? model->picksAt(rows) : std::vector<ZrPresetPick>(rows.size());
}

std::shared_ptr<ZrModelOperate> ZrModelUploadCenter::addOperateTask(std::vector<ZrPresetPick> presets, int cmd) {
  auto job = std::make_shared<ZrModelOperate>(instance_, std::move(presets), cmd);
  // init runs right after make_shared, so the job is subscribed before its starter can start it.
  job->init();
  return job;
}

std::shared_ptr<ZrModelOperate> ZrModelUploadCenter::addOperateTask(const std::vector<int>& presetIndexes, int cmd) {
  return addOperateTask(picksAt(presetIndexes), cmd);
}

std::shared_ptr<ZrModelExport> ZrModelUploadCenter::addUploadTask(std::vector<ZrPresetPick> presets) {
  auto job = std::make_shared<ZrModelExport>(instance_, std::move(presets));
  job->init();
  return job;
}

std::shared_ptr<ZrModelExport> ZrModelUploadCenter::addUploadTask(const std::vector<int>& presetIndexes) {
  return addUploadTask(picksAt(presetIndexes));
}

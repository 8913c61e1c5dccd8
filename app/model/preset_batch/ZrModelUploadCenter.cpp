#include "model/preset_batch/ZrModelUploadCenter.h"

#include "runtime/Instance.h"

ZrModelUploadCenter& ZrModelUploadCenter::of(zr::Instance& instance) {
  return instance.singletons().get<ZrModelUploadCenter>();
}

std::shared_ptr<ZrModelOperate> ZrModelUploadCenter::addOperateTask(std::vector<int> presetIndexes, int cmd) {
  auto job = std::make_shared<ZrModelOperate>(instance_, std::move(presetIndexes), cmd);
  job->init();
  return job;
}

std::shared_ptr<ZrModelExport> ZrModelUploadCenter::addUploadTask(std::vector<int> presetIndexes) {
  auto job = std::make_shared<ZrModelExport>(instance_, std::move(presetIndexes));
  job->init();
  return job;
}

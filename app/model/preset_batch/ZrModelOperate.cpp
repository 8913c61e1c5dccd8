/*
 * Runs an import or delete batch one step at a time. startOperate sends step 0 through goNext, and
 * stepSent starts that step's timer once the list's gate has let the request out. onOperate
 * records each acknowledgement in results, moves position on and sends the next step. Each path
 * that ends the job sets state, cancels the timer and publishes the job itself on the bus. init
 * must run before startOperate so that acknowledgements reach onOperate.
 */
#include "model/preset_batch/ZrModelOperate.h"

#include <QDebug>

#include "common/EventBus/ZrEvents.h"
#include "model/ZrBaseDefine.h"
#include "model/ZrModelPresetControl.h"
#include "model/preset_batch/PsExportIrOperate.h"
#include "runtime/Instance.h"

ZrModelOperate::ZrModelOperate(zr::Instance& instance, std::vector<ZrPresetPick> presets, int cmd)
    : presets(std::move(presets)), cmd(cmd), instance_(instance) {
  const ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  // Rows are looked up once, at construction; without the preset control singleton every pick gets
  // row -1, so both vectors keep one entry per pick.
  presetIndexes = model ? model->rowsOf(this->presets) : std::vector<int>(this->presets.size(), -1);
}

void ZrModelOperate::init() {
  subscription_ =
      instance_.eventBus().on<ZrOperateEvent>([this](const ZrOperateEvent& event) { onOperate(event); });
}

void ZrModelOperate::startOperate() {
  // A second call, or a call after the job has ended, does nothing.
  if (state != kRunning || started_) return;
  started_ = true;
  position = 0;
  // An empty batch is done at once: checkAllDone finds 0 results for 0 presets, sets state 1, and
  // the job is published.
  if (presets.empty()) {
    checkAllDone();
    publish();
    return;
  }
  goNext();
}

bool ZrModelOperate::goNext() {
  const auto step = static_cast<std::size_t>(position);
  ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  // The callback holds only a weak reference, so a job dropped before the gate answers is never
  // called.
  std::weak_ptr<ZrModelOperate> weak = weak_from_this();
  auto sent = [weak](std::optional<int> row) {
    if (const auto job = weak.lock()) job->stepSent(row);
  };
  if (cmd == kImportCmd) {
    // A step with no entry in presetFiles imports with an empty path.
    const QString path = step < presetFiles.size() ? presetFiles[step] : QString();
    if (!model || !model->importPreset(path, presets[step], sent)) {
      state = kRejected;
      timer.cancel();
      publish();
      return false;
    }
  } else if (!model || !model->deletePreset(presets[step], sent)) {
    // Nothing went out: the step's time runs out as the device's silence would.
    startTimer();
  }
  return true;
}

void ZrModelOperate::stepSent(std::optional<int> row) {
  if (state != kRunning) return;
  if (row) {
    startTimer();
    return;
  }
  state = kGivenUp;
  timer.cancel();
  publish();
}

void ZrModelOperate::startTimer() {
  // The callback checks state again, so a time-out that fires after the job has ended changes
  // nothing.
  timer = instance_.timers().oneShot(kStepTimeoutMs, [this] {
    if (state != kRunning) return;
    state = kTimedOut;
    publish();
  });
}

void ZrModelOperate::onOperate(const ZrOperateEvent& event) {
  if (event.cmd != ZrModelPresetControl::kOperationAddress || event.data.size() < 4) return;
  if (state != kRunning || !started_ || checkAllDone()) return;
  const int64_t code = CoverCharListToInt(event.data, 4);
  // Any other 4-byte code under this address is not an acknowledgement of these steps and is
  // ignored.
  if (code != kImportCmd && code != kDeleteCmd) return;
  const auto step = static_cast<std::size_t>(position);
  if (code == kDeleteCmd) {
    ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
    // The deleted preset's row is found again by its pick, because rows may have moved since the
    // job started; that row then takes the cleared name and style.
    if (const std::optional<int> index = model ? model->rowOf(presets[step]) : std::nullopt) {
      ZrPresetListModel& row = model->presetList[static_cast<std::size_t>(*index)];
      row.name = QString::fromLatin1(kClearedName);
      row.style = QString::fromLatin1(kClearedStyle);
    }
  }
  // Results are keyed by step, so their count is the number of steps acknowledged, which is what
  // progressPercent reports.
  results[position] = QStringLiteral("done");
  ++position;
  timer.cancel();
  // After the last acknowledgement checkAllDone ends the job and it is published; otherwise the
  // next step goes out and is published, except a rejected import, which returns here because
  // goNext has already published.
  if (!checkAllDone() && !goNext()) return;
  publish();
}

bool ZrModelOperate::checkAllDone() {
  if (state == kDone) return true;
  if (results.size() < presets.size()) return false;
  state = kDone;
  timer.cancel();
  return true;
}

double ZrModelOperate::progressPercent() const { return batchPercent(results.size(), presets.size()); }

void ZrModelOperate::publish() { instance_.eventBus().fire(shared_from_this()); }

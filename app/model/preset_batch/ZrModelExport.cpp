/*
 * Exports the picked presets one at a time. startGetPresets begins. readNext asks the preset
 * control model for the next preset, and the device's reply reaches onReply as a
 * ZrPresetExportEvent. onReply parses the reply and notes user IR or clone use. checkExportTask
 * then writes, skips or asks the user once per kind, and exportPresetTask records the file and
 * moves on. Each step runs on one timer, state leaves kRunning for kDone, kTimedOut or kGivenUp,
 * and every change fires the job itself on the event bus, so the job must be owned by a shared_ptr
 * and have init called.
 */
#include "model/preset_batch/ZrModelExport.h"

#include <QDebug>

#include "common/EventBus/ZrEvents.h"
#include "common/file_select/file_select.h"
#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

// English source texts; ask translates them with zrTr for the instance's current locale.
constexpr const char16_t* kQuestionTitle = u"Export Preset";
constexpr const char16_t* kIrQuestion = u"The presets you selected contain 3rd party IR files, which won't be exported.";
constexpr const char16_t* kCloneQuestion =
    u"The presets you selected contain 3rd party Clone files, which won't be exported.";

}  // namespace

// Remembers each pick's row at construction; without the model every row is -1.
ZrModelExport::ZrModelExport(zr::Instance& instance, std::vector<ZrPresetPick> presets)
    : presets(std::move(presets)), instance_(instance) {
  const ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  presetIndexes = model ? model->rowsOf(this->presets) : std::vector<int>(this->presets.size(), -1);
}

ZrModelExport::~ZrModelExport() {
  // question_ is 0 unless a question dialog is still open, which is then dismissed.
  if (question_ == 0) return;
  if (const zr::DialogSeam* dialogs = instance_.singletons().find<zr::DialogSeam>()) dialogs->dismiss(question_);
}

void ZrModelExport::init() {
  subscription_ =
      instance_.eventBus().on<ZrPresetExportEvent>([this](const ZrPresetExportEvent& event) { onReply(event); });
}

void ZrModelExport::startGetPresets() {
  // Runs once, and only while kRunning; both decisions are cleared so every batch asks anew.
  if (state != kRunning || started_) return;
  started_ = true;
  irOperate = PsExportIrOperate::psExportIrNone;
  cloneOperate = PsExportIrOperate::psExportIrNone;
  position = 0;
  // An empty batch is done at once, since 0 results reach 0 presets, and publishes 100 percent.
  if (presets.empty()) {
    checkExportAllDone();
    publish();
    return;
  }
  readNext();
}

void ZrModelExport::readNext() {
  ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  std::weak_ptr<ZrModelExport> weak = weak_from_this();
  // The callback holds a weak pointer, so a row reported after the job is dropped is ignored.
  const bool taken = model && model->readPresetForExport(presets[static_cast<std::size_t>(position)],
                                                        [weak](std::optional<int> row) {
                                                          if (const auto job = weak.lock()) job->readSent(row);
                                                        });
  if (taken) return;
  // Nothing went out: the step's time runs out as the device's silence
  // would, and a reply for the preset counts meanwhile.
  reading_ = model ? model->rowOf(presets[static_cast<std::size_t>(position)]) : std::nullopt;
  startTimer();
}

void ZrModelExport::readSent(std::optional<int> row) {
  // A reported row starts the wait for that row's reply; no row means the read failed and the
  // batch gives up.
  if (state != kRunning) return;
  if (row) {
    reading_ = row;
    startTimer();
    return;
  }
  state = kGivenUp;
  timer.cancel();
  publish();
}

void ZrModelExport::startTimer() {
  // Each call replaces the previous timer; expiry counts only while still running.
  timer = instance_.timers().oneShot(kStepTimeoutMs, [this] {
    if (state != kRunning) return;
    state = kTimedOut;
    publish();
  });
}

void ZrModelExport::onReply(const ZrPresetExportEvent& event) {
  // A reply is ignored before start, after the end, or while an earlier reply waits for an answer;
  // replies for another row are only logged.
  if (!started_ || state != kRunning || reply_ || checkExportAllDone()) return;
  if (!reading_ || event.index != *reading_) {
    qInfo() << "export: reply for preset" << event.index << "ignored, waiting for" << reading_.value_or(-1);
    return;
  }
  reading_.reset();
  const int index = static_cast<int>(event.index);
  const ZrModelPresetControl* model = instance_.singletons().find<ZrModelPresetControl>();
  // Named after the preset read, wherever the list shows it now.
  const int shownAt = model ? model->rowOf(presets[static_cast<std::size_t>(position)]).value_or(index) : index;
  Reply reply;
  reply.index = index;
  reply.name = model ? model->getPresetNameWithPresetNumber(shownAt) : getPresetNumberWithIndex(index) + QStringLiteral(" ");
  reply.bytes = event.data;
  // Read apart from the current preset: its dimensions come from its own
  // header, and the current preset's addressing stays as it is.
  ZrModelPreset preset(model ? model->presetDimensions() : ZrPresetDimensions{});
  // An unreadable reply still goes through exportPresetTask and counts as a failed write.
  reply.readable = preset.readData(reply.bytes);
  if (reply.readable && preset.slot.effectSlotAlgro) {
    // Only the first presetSlotCount slots decide the kinds used.
    reply.use = userSlotUse(*preset.slot.effectSlotAlgro, preset.dimensions.presetSlotCount);
  }
  reply_ = std::move(reply);
  checkExportTask();
}

void ZrModelExport::checkExportTask() {
  const Reply& reply = *reply_;
  using enum PsExportIrOperate;
  // A jump already chosen for either kind skips the preset even if the other kind is unasked.
  // Otherwise the IR question comes first, and its answer reruns this check, which may then ask
  // about clones. The step timer is off while a question is open.
  if (!reply.readable) {
    exportPresetTask(false);
    return;
  }
  const bool askIr = reply.use.ir && irOperate == psExportIrNone;
  const bool askClone = reply.use.clone && cloneOperate == psExportIrNone;
  const bool skip = (reply.use.ir && irOperate == psExportIrJump) || (reply.use.clone && cloneOperate == psExportIrJump);
  if (skip) {
    exportPresetTask(true);
  } else if (askIr || askClone) {
    timer.cancel();
    ask(askIr);
  } else {
    exportPresetTask(false);
  }
}

void ZrModelExport::ask(bool irQuestion) {
  const QString locale = instance_.locale().value();
  std::weak_ptr<ZrModelExport> self = weak_from_this();
  auto answer = [self, irQuestion](bool go) {
    const std::shared_ptr<ZrModelExport> job = self.lock();
    // Answers after the job is gone or the question closed do nothing; a decision holds for the
    // rest of the batch.
    if (!job || !job->asking_) return;
    job->asking_ = false;
    job->question_ = 0;
    const PsExportIrOperate decision = go ? PsExportIrOperate::psExportIrContinue : PsExportIrOperate::psExportIrJump;
    (irQuestion ? job->irOperate : job->cloneOperate) = decision;
    if (job->state == kRunning && job->reply_) job->checkExportTask();
  };
  // Marked open before asking: without a dialogs toolkit the answer comes at once.
  asking_ = true;
  const zr::DialogSeam::DialogId id = instance_.singletons().get<zr::DialogSeam>().ask(
      zrTr(locale, kQuestionTitle), zrTr(locale, irQuestion ? kIrQuestion : kCloneQuestion), [answer] { answer(true); },
      [answer] { answer(false); });
  // An answer given inside ask has already cleared asking_, so question_ stays 0.
  if (asking_) question_ = id;
}

void ZrModelExport::exportPresetTask(bool jumpExport) {
  const Reply reply = std::move(*reply_);
  reply_.reset();
  // The path is recorded even for skipped or failed presets; noFileWritten clears on the first
  // success.
  const QString file = getSaveFileWithSavePath(savePath, reply.name);
  if (!jumpExport) {
    if (reply.readable && exportPresetToFilePath(instance_, file, reply.bytes)) {
      noFileWritten = false;
    } else {
      ++failedWrites;
      qCWarning(zrLog).noquote() << QStringLiteral("export: preset %1 not written to %2").arg(reply.index).arg(file);
    }
  }
  // By the row each preset was picked at: moves between reads may bring two
  // presets to one row.
  results[presetIndexes[static_cast<std::size_t>(position)]] = file;
  ++position;
  timer.cancel();
  // The next read goes out before publishing, so listeners see the next step already running.
  if (!checkExportAllDone()) readNext();
  publish();
}

// Idempotent once kDone; finishing clears both decisions and the timer.
bool ZrModelExport::checkExportAllDone() {
  if (state == kDone) return true;
  if (results.size() < presets.size()) return false;
  state = kDone;
  irOperate = PsExportIrOperate::psExportIrNone;
  cloneOperate = PsExportIrOperate::psExportIrNone;
  timer.cancel();
  return true;
}

double ZrModelExport::progressPercent() const { return batchPercent(results.size(), presets.size()); }

// Fires the job itself, so listeners read its state, counts and results directly.
void ZrModelExport::publish() { instance_.eventBus().fire(shared_from_this()); }

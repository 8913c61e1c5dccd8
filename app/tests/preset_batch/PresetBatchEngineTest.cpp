/*
 * Exercises the preset batch engine through a real-library harness. Each test makes a job through
 * the upload center, starts it, then fires device events on the event bus and runs the pending
 * tasks so the handlers settle before anything is checked. Import and delete jobs advance on
 * operation acknowledgements; export jobs advance on preset export replies, may ask questions
 * through the dialog seam, and write `.prst` files. The fixture records every published job with
 * its state at that moment, and time moves only through the harness, which is what makes the step
 * timers fire.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "../model/PresetBlockListBuilder.h"
#include "../support/RealLibraryHarness.h"
#include "common/EventBus/ZrEvents.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrPrstDecoder.h"
#include "model/preset_batch/ZrModelUploadCenter.h"
#include "runtime/DialogSeam.h"

namespace {

using zr::test::Bytes;
using zr::test::concat;
using zr::test::int32le;
using zr::test::PresetBlockListBuilder;
using Control = ZrModelPresetControl;

// These command codes both pick a batch's kind and form the four-byte acknowledgement payload that
// `ack` sends.
constexpr int kDelete = ZrModelOperate::kDeleteCmd;
constexpr int kImport = ZrModelOperate::kImportCmd;

// A preset named `name` whose first slots hold `algorithms`.
Bytes presetWith(const std::string& name, const std::vector<int>& algorithms) {
  return PresetBlockListBuilder::complete({}, algorithms, name);
}

// Members are built in declaration order: `instance` binds to `harness`, and the subscriptions use
// `instance`, so they must stay in this order.
struct BatchEngine : ::testing::Test {
  zr::test::RealLibraryHarness harness;
  zr::Instance& instance = harness.instance();
  // Keeps the job's address and its state as it was when published, so a later state change cannot
  // rewrite what was seen.
  std::vector<std::pair<const void*, int>> published;  // job, its state then
  zr::Subscription operateSeen = instance.eventBus().on<ZrModelOperate>(
      [this](const ZrModelOperate& job) { published.emplace_back(&job, job.state); });
  zr::Subscription exportSeen = instance.eventBus().on<ZrModelExport>(
      [this](const ZrModelExport& job) { published.emplace_back(&job, job.state); });

  // Fills every slot with "P0", "P1" and so on, with style "Style", so a test can see which slots
  // a delete renamed.
  void SetUp() override {
    Control& model = instance.singletons().get<Control>();
    for (int i = 0; i < Control::kPresetCount; ++i) {
      model.presetList.push_back({QStringLiteral("P%1").arg(i), i, QStringLiteral("Style")});
    }
  }
  Control& model() { return instance.singletons().get<Control>(); }
  ZrModelUploadCenter& center() { return ZrModelUploadCenter::of(instance); }

  // Event handlers and timers only queue work, so every fire or clock step must be followed by
  // this.
  void run() { instance.tasks().runPending(); }
  void advance(int ms) {
    harness.advance(ms);
    run();
  }
  void fire(int64_t address, Bytes payload) {
    instance.eventBus().fire(ZrOperateEvent(address, std::move(payload)));
    run();
  }
  // Sends the code as a little-endian 32-bit payload to the operation address, the only form that
  // advances a step.
  void ack(int code) { fire(Control::kOperationAddress, int32le(code)); }
  void reply(int index, Bytes blockList) {
    instance.eventBus().fire(ZrPresetExportEvent(index, std::move(blockList)));
    run();
  }
  // Matches on address, so it finds only jobs that are still alive while the test runs.
  std::vector<int> statesOf(const void* job) const {
    std::vector<int> out;
    for (const auto& [who, state] : published) {
      if (who == job) out.push_back(state);
    }
    return out;
  }
};

// ---- import and delete ----------------------------------------------------------------------

TEST_F(BatchEngine, ABatchOfOneIsDoneAtItsFirstAcknowledgementAndPublishedOnce) {
  auto job = center().addOperateTask(std::vector<int>{5}, kDelete);
  job->startOperate();
  ack(kDelete);
  EXPECT_EQ(job->state, ZrModelOperate::kDone);
  EXPECT_TRUE(job->checkAllDone());
  // One publish with state 1 marks the end of the batch; no running (0) publish comes before it.
  EXPECT_EQ(statesOf(job.get()), std::vector<int>{1});
  EXPECT_EQ(model().presetList[5].name, QStringLiteral("Korvane II PRO"));
  EXPECT_EQ(model().presetList[5].style, QStringLiteral("-"));
  // Waiting past the three-second step window shows that finishing stopped the timer.
  advance(5'000);
  EXPECT_EQ(statesOf(job.get()), std::vector<int>{1}) << "no timer after the end";
}

TEST_F(BatchEngine, AnAcknowledgementAfterItsStepTimedOutChangesNothing) {
  auto job = center().addOperateTask({1, 2}, kDelete);
  job->startOperate();
  // The step window ends between 2,990 and 3,010 ms, and the timeout publishes -1.
  advance(2'990);
  EXPECT_EQ(job->state, ZrModelOperate::kRunning);
  advance(20);
  EXPECT_EQ(job->state, ZrModelOperate::kTimedOut);
  // Two late acknowledgements still leave position 0, no results and the old name.
  ack(kDelete);
  ack(kDelete);
  EXPECT_EQ(job->position, 0);
  EXPECT_TRUE(job->results.empty());
  EXPECT_EQ(model().presetList[1].name, QStringLiteral("P1"));
  EXPECT_EQ(statesOf(job.get()), std::vector<int>{-1});
}

TEST_F(BatchEngine, EachAcknowledgementRestartsTheStepTimer) {
  auto job = center().addOperateTask({1, 2, 3}, kDelete);
  job->startOperate();
  // Each acknowledgement comes 2,000 ms after the last one, so 6,000 ms pass in all with no
  // timeout; after two of three steps progress is 2/3 × 100 ≈ 66.67.
  advance(2'000);
  ack(kDelete);
  advance(2'000);
  ack(kDelete);
  EXPECT_DOUBLE_EQ(job->progressPercent(), 2.0 / 3 * 100);
  advance(2'000);
  ack(kDelete);
  // Each finished step before the last publishes 0, and the last one publishes 1.
  EXPECT_EQ(statesOf(job.get()), (std::vector<int>{0, 0, 1}));
}

TEST_F(BatchEngine, AnImportAcknowledgementAnsweringADeleteBatchCompletesTheStepWithoutRenaming) {
  auto job = center().addOperateTask({7, 8}, kDelete);
  job->startOperate();
  // The import code moves position to 1 but leaves slot 7's name alone; only the delete code
  // renames.
  ack(kImport);
  EXPECT_EQ(job->position, 1);
  EXPECT_EQ(model().presetList[7].name, QStringLiteral("P7"));
  ack(kDelete);
  EXPECT_EQ(job->state, ZrModelOperate::kDone);
  EXPECT_EQ(model().presetList[8].name, QStringLiteral("Korvane II PRO"));
}

TEST_F(BatchEngine, OnlyOperationAcknowledgementsOfAKnownCodeAdvanceAStep) {
  struct Case {
    const char* what;
    int64_t address;
    Bytes payload;
  };
  // A wrong address, a payload shorter than four bytes, an empty one, or an unknown code must each
  // leave the step waiting.
  const Case cases[] = {
      {"an IR written notice", Control::kUserIRWrittenAddress, int32le(kDelete)},
      {"a clone written notice", Control::kUserCloneWrittenAddress, int32le(kDelete)},
      {"an acknowledgement under 4 bytes", Control::kOperationAddress, {0x05, 0x00, 0x00}},
      {"an empty acknowledgement", Control::kOperationAddress, {}},
      {"another command's acknowledgement", Control::kOperationAddress, int32le(0x05000001)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = center().addOperateTask(std::vector<int>{3}, kDelete);
    job->startOperate();
    fire(c.address, c.payload);
    EXPECT_EQ(job->position, 0);
    EXPECT_EQ(job->state, ZrModelOperate::kRunning);
    EXPECT_EQ(model().presetList[3].name, QStringLiteral("P3"));
  }
}

// Both paths lead nowhere, so sending fails at once and the job publishes -2 exactly once.
TEST_F(BatchEngine, AnImportFileThatCannotBeSentEndsTheBatchPublishedOnceWithoutATimer) {
  auto job = center().addOperateTask({0, 1}, kImport);
  job->presetFiles = {QStringLiteral("/nonexistent/a.prst"), QStringLiteral("/nonexistent/b.prst")};
  job->startOperate();
  run();
  EXPECT_EQ(job->state, ZrModelOperate::kRejected);
  // Waiting five seconds publishes nothing more, so no step timer was left running.
  advance(5'000);
  EXPECT_EQ(statesOf(job.get()), std::vector<int>{-2});
}

TEST_F(BatchEngine, AJobStartsOnceAndItsSubscriptionEndsWithIt) {
  const std::size_t before = instance.eventBus().listenerCount();
  auto job = center().addOperateTask(std::vector<int>{1}, kDelete);
  // Each job adds one listener when it is created, not when it starts.
  EXPECT_EQ(instance.eventBus().listenerCount(), before + 1);
  job->startOperate();
  ack(kDelete);
  // A second start after the end leaves position at 1 rather than starting again.
  job->startOperate();
  EXPECT_EQ(job->position, 1);
  job.reset();
  EXPECT_EQ(instance.eventBus().listenerCount(), before);
}

// ---- export -----------------------------------------------------------------------------------

TEST(UserSlotUse, CountsTheUserSlotRangesInTheFirstSlotsOnly) {
  struct Case {
    std::vector<int> ids;
    int slotCount;
    bool ir;
    bool clone;
  };
  // With ids {0x100, 0x0A100001, 0x0F000001}, a count of 2 reads only up to the IR id, so clone is
  // false; a count of -1 reads nothing.
  const Case cases[] = {
      {{0x0A100000}, 12, true, false},          {{0x0A100013}, 12, true, false},
      {{0x0A100014}, 12, false, false},         {{0x0A0FFFFF}, 12, false, false},
      {{0x0F000000}, 12, false, true},          {{0x0F000009}, 12, false, true},
      {{0x0F00000A}, 12, false, false},         {{0x100, 0x0A100001, 0x0F000001}, 3, true, true},
      {{0x100, 0x0A100001, 0x0F000001}, 2, true, false},
      {{0x0A100001}, 5, true, false},  // a count past the list reads the list only
      {{0x0A100001}, -1, false, false},
  };
  for (const Case& c : cases) {
    const UserSlotUse use = userSlotUse(c.ids, c.slotCount);
    EXPECT_EQ(use.ir, c.ir) << std::hex << c.ids.back() << " " << c.slotCount;
    EXPECT_EQ(use.clone, c.clone) << std::hex << c.ids.back() << " " << c.slotCount;
  }
  // The text is the enum's name qualified by its type.
  EXPECT_EQ(psExportIrOperateText(PsExportIrOperate::psExportIrJump), QStringLiteral("PsExportIrOperate.psExportIrJump"));
}

struct ExportBatch : BatchEngine {
  QTemporaryDir folder;
  std::vector<QString> questions;
  std::vector<std::pair<std::function<void()>, std::function<void()>>> answers;

  void SetUp() override {
    BatchEngine::SetUp();
    zr::DialogSeam& seam = instance.singletons().get<zr::DialogSeam>();
    // Keeps each question's text and its go and cancel callbacks, and returns the question count
    // as the id, so the first question gets id 1.
    seam.onAsk = [this](const QString&, const QString& text, std::function<void()> go, std::function<void()> cancel,
                        std::function<void()>) {
      questions.push_back(text);
      answers.emplace_back(std::move(go), std::move(cancel));
      return static_cast<zr::DialogSeam::DialogId>(questions.size());
    };
  }
  // `savePath` must be set before `startGetPresets`, because files are written as replies come in.
  std::shared_ptr<ZrModelExport> start(std::vector<int> indexes) {
    auto job = center().addUploadTask(std::move(indexes));
    job->savePath = folder.path();
    job->startGetPresets();
    return job;
  }
  // Answers only the latest question.
  void answer(bool go) {
    auto [onGo, onCancel] = answers.back();
    go ? onGo() : onCancel();
    run();
  }
  // Lists `.prst` files sorted by name, so the expected lists can be compared in order.
  QStringList files() const { return QDir(folder.path()).entryList({QStringLiteral("*.prst")}, QDir::Files, QDir::Name); }
};

const QString kIrText = QStringLiteral("The presets you selected contain 3rd party IR files, which won't be exported.");
const QString kCloneText = QStringLiteral("The presets you selected contain 3rd party Clone files, which won't be exported.");

TEST_F(ExportBatch, ABatchOfOneWritesTheFileTheDecoderReadsBack) {
  auto job = start({4});
  const Bytes preset = presetWith("Lead", {});
  reply(4, preset);
  EXPECT_EQ(statesOf(job.get()), std::vector<int>{1});
  EXPECT_FALSE(job->noFileWritten);
  const QString file = folder.filePath(QStringLiteral("02-A P4.prst"));
  EXPECT_EQ(job->results, (std::map<int, QString>{{4, file}}));
  // The written file must decode back to exactly the block list that was sent.
  const ZrPrstDecoder::Result back = ZrPrstDecoder::decodeFile(file, ZrPrstDecoder::instanceDecompressor(instance));
  ASSERT_TRUE(back.ok()) << back.error.toStdString();
  EXPECT_EQ(back.blockList, preset);
}

TEST_F(ExportBatch, AReplyCountsOnlyForThePresetUnderWay) {
  // After 15,000 ms the first batch has timed out.
  auto old = start({3});
  advance(15'000);
  EXPECT_EQ(old->state, ZrModelExport::kTimedOut);
  auto job = start({5, 6});
  // A reply for another batch's index, or for a later index in this batch, is ignored; 5 must come
  // before 6.
  reply(3, presetWith("Late", {}));  // the earlier batch's late reply
  reply(6, presetWith("Early", {}));
  EXPECT_EQ(job->position, 0);
  EXPECT_TRUE(job->results.empty());
  EXPECT_EQ(old->state, ZrModelExport::kTimedOut);
  reply(5, presetWith("Five", {}));
  reply(6, presetWith("Six", {}));
  EXPECT_EQ(job->state, ZrModelExport::kDone);
  EXPECT_EQ(files().size(), 2);
}

TEST_F(ExportBatch, SilenceEndsTheBatchAfterFifteenSecondsAndALateReplyChangesNothing) {
  auto job = start({1, 2});
  reply(1, presetWith("One", {}));
  // Each reply starts a new 15-second window: running at 14,990 ms, timed out (-1) at 15,010 ms.
  advance(14'990);
  EXPECT_EQ(job->state, ZrModelExport::kRunning);
  advance(20);
  EXPECT_EQ(statesOf(job.get()), (std::vector<int>{0, -1}));
  // After the timeout, the reply for 2 adds no result.
  reply(2, presetWith("Two", {}));
  EXPECT_EQ(job->results.size(), 1u);
}

TEST_F(ExportBatch, ThreeIrPresetsWithCancelAskOnceAndSkipEveryOne) {
  auto job = start({0, 1, 2});
  reply(0, presetWith("A", {0x100, 0x0A100003}));
  ASSERT_EQ(questions, std::vector<QString>{kIrText});
  // While a question is open, even 20,000 ms of silence cannot time the batch out.
  EXPECT_FALSE(job->timer.isActive()) << "no timer while the question is open";
  advance(20'000);
  EXPECT_EQ(job->state, ZrModelExport::kRunning);
  // Cancelling the IR question skips that preset and every later IR preset without asking again,
  // yet all three still get a result entry.
  answer(false);
  reply(1, presetWith("B", {0x0A100000}));
  reply(2, presetWith("C", {0x0A100013}));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(job->state, ZrModelExport::kDone);
  EXPECT_EQ(job->results.size(), 3u);
  EXPECT_TRUE(job->noFileWritten);
  EXPECT_TRUE(files().isEmpty());
}

TEST_F(ExportBatch, ContinuingTheIrQuestionAsksTheCloneQuestionForAPresetUsingBoth) {
  auto job = start({0, 1});
  // A preset using both kinds gets the IR question first; continuing then asks the clone question
  // before its file is written.
  reply(0, presetWith("Both", {0x0A100001, 0x0F000002}));
  ASSERT_EQ(questions, std::vector<QString>{kIrText});
  answer(true);
  ASSERT_EQ(questions, (std::vector<QString>{kIrText, kCloneText}));
  answer(true);
  EXPECT_EQ(files(), QStringList{QStringLiteral("01-A P0.prst")});
  reply(1, presetWith("Both again", {0x0F000002, 0x0A100001}));
  // Both answers carry over, so the second such preset is written without questions.
  EXPECT_EQ(questions.size(), 2u) << "a decision holds for the batch";
  EXPECT_EQ(files().size(), 2);
}

TEST_F(ExportBatch, APresetUsingBothKindsAfterACloneCancelIsSkippedWithoutAQuestion) {
  auto job = start({0, 1});
  reply(0, presetWith("Clone", {0x0F000009}));
  ASSERT_EQ(questions, std::vector<QString>{kCloneText});
  answer(false);
  // A clone cancel skips a later preset that also uses IR, and the IR question is never asked.
  reply(1, presetWith("Both", {0x0A100001, 0x0F000002}));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(job->state, ZrModelExport::kDone);
  EXPECT_TRUE(job->noFileWritten);
}

TEST_F(ExportBatch, ADroppedJobClosesItsOpenQuestion) {
  std::vector<zr::DialogSeam::DialogId> dismissed;
  instance.singletons().get<zr::DialogSeam>().onDismiss = [&](zr::DialogSeam::DialogId id) { dismissed.push_back(id); };
  auto job = start({0});
  reply(0, presetWith("IR", {0x0A100001}));
  ASSERT_TRUE(job->questionOpen());
  // Destroying the job dismisses its open question, id 1.
  job.reset();
  EXPECT_EQ(dismissed, std::vector<zr::DialogSeam::DialogId>{1});
  // The stored go callback still runs, but it must reach no job.
  answer(true);  // a late answer reaches nothing
}

TEST_F(ExportBatch, FilesAreNamedBesideExistingOnesWithTheFirstFreeNumber) {
  // With the plain name and the " 1" name taken, the next file gets " 2".
  for (const char* existing : {"01-A P0.prst", "01-A P0 1.prst"}) {
    QFile file(folder.filePath(QString::fromLatin1(existing)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto job = start({0});
  reply(0, presetWith("X", {}));
  EXPECT_EQ(job->results.at(0), folder.filePath(QStringLiteral("01-A P0 2.prst")));
  EXPECT_TRUE(QFile::exists(job->results.at(0)));
}

TEST_F(ExportBatch, AFileThatCannotBeWrittenIsCountedAndTheBatchGoesOn) {
  auto job = center().addUploadTask({0, 1});
  // The folder does not exist, so the write for preset 0 fails.
  job->savePath = folder.filePath(QStringLiteral("missing/folder"));
  job->startGetPresets();
  reply(0, presetWith("A", {}));
  // A damaged reply also counts as a failed write, which gives two failures in all, and the batch
  // still finishes.
  reply(1, Bytes{1, 2, 3});  // a damaged reply that reads as no preset
  EXPECT_EQ(job->state, ZrModelExport::kDone);
  EXPECT_EQ(job->failedWrites, 2);
  EXPECT_TRUE(job->noFileWritten);
}

}  // namespace

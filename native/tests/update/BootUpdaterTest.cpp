// The boot updater against the virtual device's boot acknowledgements, in
// virtual time. The device's answers go through the library's reply
// assembler, as the receive path hands them on.

#include "link/ReplyAssembler.h"
#include "link/ZrBootUpdater.h"
#include "update/UpdateTestSupport.h"
#include "virtual/VirtualBootResponder.h"
#include "virtual/VirtualScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace zr {
namespace {

using test::TempFirmwareFile;
using test::UpdateImage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test::Report;

class TimerHost final : public ZrMultiTimer {
public:
  // Only the boot updater's timer id is forwarded to tick. The destructor stops every timer.
  explicit TimerHost(ZrScheduler& scheduler) : ZrMultiTimer(scheduler) {}
  ~TimerHost() override { stopAllTimers(); }
  void timerCallback(int id) override {
    if (id == ZrBootUpdater::kTimerId && tick)
      tick();
  }
  std::function<void()> tick;
};

// Runs ZrBootUpdater against a virtual boot device in virtual time. Each send takes one chunk,
// hands it to the device, queues the device's answers and stamps the frame with the virtual time.
// The members are declared so that the scheduler, timers, device, assembler and recorder exist
// before boot, which captures them.
class BootHarness {
public:
  BootHarness() {
    // This is set after every member, boot included, has been constructed.
    timers.tick = [this] { boot.timerTick(); };
  }

  void expect(const UpdateImage& image) {
    device.expectParts(std::map<int, std::vector<std::uint8_t>>(image.bootParts.begin(), image.bootParts.end()));
  }

  int start(const juce::File& file) {
    const int result = boot.start(file);
    // Waits for the load step that start began, so that run then drives everything in virtual
    // time.
    boot.waitForLoadStep();
    return result;
  }

  void run(std::int64_t ms) {
    // Time advances one millisecond per step. Answers queued during that millisecond are delivered
    // at its end.
    for (std::int64_t t = 0; t < ms; ++t) {
      scheduler.advance(1);
      deliver();
    }
  }

  void deliver() {
    recorder.deliver([this](const std::vector<std::uint8_t>& frame) {
      const auto result = assembler.handle(frame, true, true);
      // Only boot acknowledgements reach the updater; every other result from the assembler is
      // dropped.
      if (const auto* ack = std::get_if<BootAcknowledgement>(&result))
        boot.handleACK(ack->code, ack->status);
    });
  }

  std::vector<Report> reportsCopy() const { return recorder.reports(); }
  std::vector<Report> finalReports() const { return recorder.finalReports(); }

  virt::VirtualScheduler scheduler;
  TimerHost timers{scheduler};
  std::atomic<int> updateState{0};
  virt::VirtualBootResponder device;
  ReplyAssembler assembler;
  test::UpdateRecorder recorder;
  std::mutex mutex;  // guards frameTimes
  std::vector<std::int64_t> frameTimes;
  ZrBootUpdater boot{scheduler, timers, updateState,
                     [this](ZrMIDIMessage& message) {
                       std::vector<std::uint8_t> frame;
                       const int result = message.takeNextChunk(frame);
                       // A call made after the last chunk yields an empty frame. Such a frame is
                       // neither sent nor stamped, but its result still goes back to the updater.
                       if (!frame.empty()) {
                         recorder.queueAnswers(device.receive(frame));
                         std::lock_guard lock(mutex);
                         frameTimes.push_back(scheduler.nowMs());
                       }
                       return result;
                     },
                     [this](int s, int a, int b, int c) { recorder.report({s, a, b, c}, scheduler.nowMs()); }};
};

// Part A is type 128 with 2 blocks and 1025 bytes; part B is type 129 with 3 blocks and 3000
// bytes. Each entry is one message the device accepted, in order.
const std::vector<std::string> kCompleteLog{"info 128 2 1025", "block 0", "block 1", "end 2",
                                            "info 129 3 3000", "block 0", "block 1", "block 2", "end 3"};

class BootComplete : public ::testing::TestWithParam<bool> {};

TEST_P(BootComplete, BothPartsArriveWholeAndTheUpdateReportsEachBlockThenCompletion) {
  const auto image = test::multiSectionImage();
  // The parameter picks the layout: true builds a container, false a plain file.
  TempFirmwareFile file(GetParam() ? image.container(true) : image.plain());
  BootHarness h;
  h.expect(image);
  ASSERT_EQ(h.start(file.file()), 0);
  h.run(1);
  EXPECT_EQ(h.updateState.load(), kUpdateBoot);
  h.run(2000);

  EXPECT_EQ(h.device.log(), kCompleteLog);
  EXPECT_THAT(h.device.problems(), IsEmpty());
  EXPECT_EQ(h.device.rebuiltParts().at(0x80), image.bootParts.at(0x80));
  EXPECT_EQ(h.device.rebuiltParts().at(0x81), image.bootParts.at(0x81));
  // There is one progress report (1, i, 5, 1) for each of the five blocks, then (0, 0, 0, 1) on
  // completion.
  EXPECT_THAT(h.reportsCopy(), ElementsAre(Report{1, 0, 5, 1}, Report{1, 1, 5, 1}, Report{1, 2, 5, 1},
                                           Report{1, 3, 5, 1}, Report{1, 4, 5, 1}, Report{0, 0, 0, 1}));
  EXPECT_EQ(h.updateState.load(), kUpdateIdle);
  EXPECT_FALSE(h.timers.isTimerRunning(ZrBootUpdater::kTimerId));
  // Info and end one frame each, every block six frames on six ticks, the
  // next message on the tick after the acknowledgement.
  ASSERT_EQ(h.frameTimes.size(), 2u + 2 * 6 + 2 + 3 * 6);
  for (std::size_t i = 1; i < h.frameTimes.size(); ++i)
    EXPECT_EQ(h.frameTimes[i] - h.frameTimes[i - 1], 33) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Layouts, BootComplete, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Container") : std::string("Plain"); });

TEST(BootUpdater, RefusalEndsTheUpdateAndTheNextStartSendsOnlyItsOwnJobs) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  BootHarness h;
  h.expect(image);
  // Faults count messages from 0: info is 0, block 0 is 1, and block 1 is 2.
  h.device.addFault({virt::BootFault::Refuse, 2});  // the second block of part A
  ASSERT_EQ(h.start(file.file()), 0);
  h.run(1000);
  EXPECT_THAT(h.device.log(), ElementsAre("info 128 2 1025", "block 0", "block 1"));
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{-1, 0, 0, 1}}));
  EXPECT_EQ(h.updateState.load(), kUpdateIdle);
  EXPECT_FALSE(h.timers.isTimerRunning(ZrBootUpdater::kTimerId));

  UpdateImage onlyB;
  onlyB.bootParts[0x81] = test::patternBytes(500, 8);
  TempFirmwareFile second(onlyB.plain());
  h.expect(onlyB);
  ASSERT_EQ(h.start(second.file()), 0);
  h.run(1000);
  const auto log = h.device.log();
  // The first run left three entries in the log, so the second run's entries start at index 3 and
  // contain only part B.
  EXPECT_THAT(std::vector<std::string>(log.begin() + 3, log.end()), ElementsAre("info 129 1 500", "block 0", "end 1"));
  EXPECT_EQ(h.finalReports().back(), (Report{0, 0, 0, 1}));
}

TEST(BootUpdater, LostInfoOrEndAcknowledgementIsAnsweredBySendingTheMessageOnceMore) {
  // 0 and 3 are the indices of part A's info and end in kCompleteLog.
  for (const int lost : {0, 3}) {  // the info and the end of part A
    const auto image = test::multiSectionImage();
    TempFirmwareFile file(image.plain());
    BootHarness h;
    h.expect(image);
    h.device.addFault({virt::BootFault::LoseAck, lost});
    ASSERT_EQ(h.start(file.file()), 0);
    h.run(6500);
    // At 6500 ms nothing is final yet; the repeat and the rest of the update complete within the
    // next 3000 ms.
    EXPECT_THAT(h.finalReports(), IsEmpty()) << "message " << lost;
    h.run(3000);
    auto expected = kCompleteLog;
    // The lost message appears twice in the log because it is sent once more after the wait.
    expected.insert(expected.begin() + lost, expected[static_cast<std::size_t>(lost)]);
    EXPECT_EQ(h.device.log(), expected);
    EXPECT_THAT(h.device.problems(), IsEmpty());
    EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 0, 0, 1}}));
  }
}

// Blocks carry no number: a block the device took but whose acknowledgement
// was lost would be written twice if it went out again. The update ends
// instead, and gives the wire back to the send queue.
struct LostBlockCase {
  const char* name;
  virt::BootFault fault;
  std::vector<std::string> log;
};

class BootLostBlock : public ::testing::TestWithParam<LostBlockCase> {};

TEST_P(BootLostBlock, EndsTheUpdateWithFailureWithoutSendingTheBlockAgain) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  BootHarness h;
  h.expect(image);
  // A Silent fault makes the device log "lost 1"; LoseAck logs "block 0" but withholds the
  // acknowledgement.
  h.device.addFault({GetParam().fault, 1});  // block 0 of part A
  ASSERT_EQ(h.start(file.file()), 0);
  h.run(6700);
  EXPECT_THAT(h.finalReports(), IsEmpty());
  // At 6700 ms the update is still waiting. Failure, the idle state and the stopped timer only
  // arrive within the next 3000 ms.
  EXPECT_EQ(h.updateState.load(), kUpdateBoot);
  h.run(3000);
  EXPECT_EQ(h.device.log(), GetParam().log);
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{-1, 0, 0, 1}}));
  EXPECT_EQ(h.updateState.load(), kUpdateIdle);
  EXPECT_FALSE(h.timers.isTimerRunning(ZrBootUpdater::kTimerId));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BootLostBlock,
    ::testing::Values(LostBlockCase{"BlockLost", virt::BootFault::Silent, {"info 128 2 1025", "lost 1"}},
                      LostBlockCase{"AcknowledgementLost", virt::BootFault::LoseAck, {"info 128 2 1025", "block 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootUpdater, StrayAcknowledgementWhileABlockIsStillGoingOutIsIgnored) {
  for (const std::uint16_t stray : {10, 12}) {
    const auto image = test::multiSectionImage();
    TempFirmwareFile file(image.plain());
    BootHarness h;
    h.expect(image);
    // Stray codes are injected at message 1 (block 0 of A) and message 5 (block 0 of B). The log
    // and the result must match a clean run.
    h.device.addFault({virt::BootFault::StrayCode, 1, 1, stray});
    h.device.addFault({virt::BootFault::StrayCode, 5, 1, stray});
    ASSERT_EQ(h.start(file.file()), 0);
    h.run(2000);
    EXPECT_EQ(h.device.log(), kCompleteLog) << "code " << stray;
    EXPECT_THAT(h.device.problems(), IsEmpty());
    EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 0, 0, 1}}));
  }
}

TEST(BootUpdater, EndAcknowledgementBeforeThePartIsFinishedIsIgnored) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  BootHarness h;
  h.expect(image);
  // Code 11 arrives during block 0 of part A, before the part's end has been sent.
  h.device.addFault({virt::BootFault::StrayCode, 1, 1, 11});
  ASSERT_EQ(h.start(file.file()), 0);
  h.run(2000);
  EXPECT_EQ(h.device.log(), kCompleteLog);
  EXPECT_EQ(h.finalReports(), (std::vector<Report>{{0, 0, 0, 1}}));
}

TEST(BootUpdater, OldProtocolUpdateRunningRefusesTheStartOrDropsTheJobsWithAReport) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  {
    BootHarness h;
    h.updateState = kUpdateOldProtocol;
    // With the old protocol already running, start returns -1, nothing is sent and the state is
    // left untouched.
    EXPECT_EQ(h.start(file.file()), -1);
    h.run(500);
    EXPECT_THAT(h.device.log(), IsEmpty());
    EXPECT_EQ(h.updateState.load(), kUpdateOldProtocol);
  }
  {
    BootHarness h;
    ASSERT_EQ(h.start(file.file()), 0);
    // Here the state changes after start returned. The jobs are dropped with a failure report, the
    // state stays at kUpdateOldProtocol rather than going to idle, and the timer stops.
    h.updateState = kUpdateOldProtocol;  // started before the jobs were ready
    h.run(500);
    EXPECT_THAT(h.device.log(), IsEmpty());
    EXPECT_EQ(h.finalReports(), (std::vector<Report>{{-1, 0, 0, 1}}));
    EXPECT_EQ(h.updateState.load(), kUpdateOldProtocol);
    EXPECT_FALSE(h.timers.isTimerRunning(ZrBootUpdater::kTimerId));
  }
}

TEST(BootUpdater, FileThatCannotBeUsedIsReportedAsFailure) {
  UpdateImage noBoot;
  noBoot.kinds[0] = test::patternBytes(100, 1);
  auto corrupt = test::multiSectionImage().plain();
  corrupt[14] ^= 1;
  // The first file has only a non-boot section; the second has byte 14 flipped. For both, start
  // still returns 0 and the failure comes only as a (-1, 0, 0, 1) report.
  for (const auto& bytes : {noBoot.plain(), corrupt}) {
    TempFirmwareFile file(bytes);
    BootHarness h;
    ASSERT_EQ(h.start(file.file()), 0);
    h.run(200);
    EXPECT_THAT(h.device.log(), IsEmpty());
    EXPECT_EQ(h.finalReports(), (std::vector<Report>{{-1, 0, 0, 1}}));
    EXPECT_EQ(h.updateState.load(), kUpdateIdle);
  }
}

TEST(BootUpdater, ShutdownMidUpdateStopsEverythingWithoutAReport) {
  const auto image = test::multiSectionImage();
  TempFirmwareFile file(image.plain());
  BootHarness h;
  ASSERT_EQ(h.start(file.file()), 0);
  h.run(150);
  const auto framesBefore = h.frameTimes.size();
  const auto reportsBefore = h.reportsCopy().size();
  // Shutdown after 150 ms: afterwards no frame or report appears, the state is idle, the timer is
  // stopped and a new start returns -1.
  h.boot.shutdown();
  h.run(1000);
  EXPECT_EQ(h.frameTimes.size(), framesBefore);
  EXPECT_EQ(h.reportsCopy().size(), reportsBefore);
  EXPECT_EQ(h.updateState.load(), kUpdateIdle);
  EXPECT_FALSE(h.timers.isTimerRunning(ZrBootUpdater::kTimerId));
  EXPECT_EQ(h.boot.start(file.file()), -1);
}

}  // namespace
}  // namespace zr

// The capture in a host-driven library (the Windows flavour), through the C
// interface: its reports reach the host only inside timerCallback id 9, one
// per call, through the device's process callback; a report for a device
// that went before the tick is dropped; the file capture runs the clone
// engine at 44.1 kHz.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <thread>
#include <string>
#include <vector>

#include "CaptureFixtures.h"
#include "CaptureTestFiles.h"
#include "ProcessCacheFolder.h"
#include "TestFolder.h"
#include "TestSignals.h"
#include "ThreadSanitizer.h"
#include "audio/CheckedWavReader.h"
#include "audio/CloneBlock.h"
#include "audio/CloneBlockFields.h"
#include "audio/USBNamConvertThread.h"
#include "flavour/HostDrivenFixture.h"
#include "link/CacheFolder.h"

namespace zr::test {
namespace {

constexpr std::uint8_t kUntouched = 0xAB;
// The cheapest rate a capture renders at.
constexpr double kRate = 16000.0;

using Reports = std::vector<Process>;

Process report(std::int64_t kind, std::int64_t a, std::int64_t b) { return {kind, a, b, 111}; }

class HostDrivenCapture : public HostDrivenFixture {
protected:
  static void SetUpTestSuite() { useProcessOwnCacheFolder(); }

  void SetUp() override {
    ASSERT_NE(handle, nullptr);
    buffer.fill(kUntouched);
    logStart = logText().size();
  }

  void TearDown() override {
    namConvertCloStop();
    USBNamConvertThread::instance().waitUntilIdle();
  }

  int startIntoBuffer(const juce::File& model, const juce::File& input, ZrDeviceHandle device) {
    return namConvertCloData(device, input.getFullPathName().toRawUTF8(), outputPath().toRawUTF8(),
                             model.getFullPathName().toRawUTF8(),
                             static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(buffer.data())), 0);
  }
  int startIntoFile(const juce::File& model, const juce::File& input, const juce::File& cloneFile) {
    return namConvertClo(handle, input.getFullPathName().toRawUTF8(), outputPath().toRawUTF8(),
                         model.getFullPathName().toRawUTF8(), cloneFile.getFullPathName().toRawUTF8());
  }
  juce::String outputPath() const { return folder.file("rendered.wav").getFullPathName(); }

  // The host's ticks, alternately with and without the device, until
  // nothing is due; how many ran something.
  int tickUntilNothingIsDue() {
    int ran = 0;
    for (bool withDevice = false; scheduler.scheduledCount() > 0; withDevice = !withDevice) {
      timerCallback(withDevice ? handle : nullptr, kHostTick);
      ++ran;
    }
    return ran;
  }

  // Waits for the capture to end, then ticks its reports out.
  Reports reportsOfTheCapture() {
    USBNamConvertThread::instance().waitUntilIdle();
    tickUntilNothingIsDue();
    return processMessages();
  }

  std::string logSinceStart() const { return logText().substr(logStart); }

  bool bufferUntouched() const {
    for (std::uint8_t b : buffer)
      if (b != kUntouched) return false;
    return true;
  }

  TestFolder folder;
  std::array<std::uint8_t, kCloneBlockSize> buffer{};
  std::size_t logStart = 0;
};

TEST_F(HostDrivenCapture, ReportsReachTheHostOnlyInsideItsTicksOnePerCallInOrder) {
  // A whole capture, ticked out once it ended; the host ticking while the
  // capture runs is checked below.
  if (kUnderThreadSanitizer) GTEST_SKIP() << "a whole capture: run in the normal and AddressSanitizer builds";
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {0.8f, 0.1f}, kRate);
  ASSERT_EQ(startIntoBuffer(model, captureSignalFile(), handle), 8840);
  USBNamConvertThread::instance().waitUntilIdle();

  // 71 s at 16 kHz: 1109 whole blocks and a shorter last one, then the
  // delivery and the end, all waiting for the host.
  const int total = static_cast<int>(71 * kRate) / 1024;
  EXPECT_TRUE(processMessages().empty());
  ASSERT_EQ(scheduler.scheduledCount(), static_cast<std::size_t>(total + 3));
  // The device's other ticks run none of them.
  for (const int id : {kPump, kBootTick, kFirmwareTick}) timerCallback(handle, id);
  EXPECT_TRUE(processMessages().empty());

  timerCallback(handle, kHostTick);
  EXPECT_EQ(processMessages(), Reports{report(2, 0, total)});
  EXPECT_EQ(tickUntilNothingIsDue(), total + 2);

  Reports expected;
  for (int i = 0; i <= total; ++i) expected.push_back(report(2, i, total));
  expected.push_back(report(2, -1, -1));
  expected.push_back(report(3, 0, 0));
  EXPECT_EQ(processMessages(), expected);
  const std::vector<PostedMessage> posted = host.messages();
  const auto process = std::find_if(posted.begin(), posted.end(), [](const PostedMessage& m) {
    return !m.elements.empty() && m.elements[0].value == ZR_PORT_SHAPE_PROCESS;
  });
  ASSERT_NE(process, posted.end());
  const PostedMessage& first = *process;
  EXPECT_EQ(first.port, kPort);
  EXPECT_EQ(first.elements[1].type, ZrCObject_kInt64);
  EXPECT_EQ(first.elements[1].value, kProcessContext);
  EXPECT_EQ(first.elements[2].type, ZrCObject_kInt64);
  EXPECT_EQ(first.elements[2].value, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle)));

  // The memory capture runs the engine at the model's rate, as the
  // self-timed one does.
  const CloneBlock& block = reinterpret_cast<const CloneBlock&>(buffer);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "VTSI");
  EXPECT_TRUE(crcHolds(block));

  // The thread's start line and nothing of the steps.
  const std::string log = logSinceStart();
  EXPECT_NE(log.find("NamConvertThread-----"), std::string::npos);
  for (const char* line : {"[NAM] convertType=", "completed OK", "enable_fast_tanh", "audioread:", "sampleRate"})
    EXPECT_EQ(log.find(line), std::string::npos) << line;
}

TEST_F(HostDrivenCapture, AReportForADeviceDisconnectedBeforeTheTickIsDropped) {
  ASSERT_EQ(startIntoBuffer(folder.file("missing.nam"), captureSignalFile(), handle), 8840);
  USBNamConvertThread::instance().waitUntilIdle();
  ASSERT_EQ(scheduler.scheduledCount(), 1u);

  disConnectDevice(handle);
  handle = connect();  // a new device is not the one the report was for
  ASSERT_NE(handle, nullptr);
  timerCallback(nullptr, kHostTick);
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
  EXPECT_TRUE(processMessages().empty());
}

// The host ticks on its thread while the capture hands reports over on its
// own, and disconnects the device mid-way: what was handed over afterwards
// is dropped (clean under the sanitizers).
TEST_F(HostDrivenCapture, ADisconnectWhileTheHostTicksDropsEveryLaterReport) {
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {0.8f, 0.1f}, kRate);
  ASSERT_EQ(startIntoBuffer(model, captureSignalFile(), handle), 8840);
  auto& thread = USBNamConvertThread::instance();
  const auto over = [&] { return thread.idle() && scheduler.scheduledCount() == 0; };
  while (processMessages().size() < 5 && !over()) timerCallback(nullptr, kHostTick);
  ASSERT_GE(processMessages().size(), 5u);

  disConnectDevice(handle);
  handle = nullptr;
  const std::size_t before = processMessages().size();
  // Every report of the capture is handed over (1113 of them, nothing
  // stops it yet): 20 more ticks run something, or all ran.
  for (int ran = 0; ran < 20 && !over();)
    if (scheduler.runOneDue()) ++ran;
  EXPECT_EQ(processMessages().size(), before);

  namConvertCloStop();
  thread.waitUntilIdle();
  tickUntilNothingIsDue();
  EXPECT_EQ(processMessages().size(), before);
}

TEST_F(HostDrivenCapture, AStoppedCapturesReportsStillWaitingForTheHostAreDropped) {
  // Slow enough that the stop comes long before the rendering is done.
  const juce::File model = writeLinearModel(folder.path(), "slow.nam", std::vector<float>(2048, 1.0f / 2048), kRate);
  ASSERT_EQ(startIntoBuffer(model, captureSignalFile(), handle), 8840);
  auto& thread = USBNamConvertThread::instance();
  while (scheduler.scheduledCount() == 0 && !thread.idle()) std::this_thread::yield();
  ASSERT_GT(scheduler.scheduledCount(), 0u);
  EXPECT_EQ(namConvertCloStop(), 1);
  thread.waitUntilIdle();
  tickUntilNothingIsDue();
  EXPECT_TRUE(processMessages().empty());
  EXPECT_TRUE(bufferUntouched());
}

TEST_F(HostDrivenCapture, NothingIsHandedOverWithoutADevice) {
  ASSERT_EQ(startIntoBuffer(folder.file("missing.nam"), captureSignalFile(), nullptr), 8840);
  USBNamConvertThread::instance().waitUntilIdle();
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
}

struct BadModel {
  const char* name;
  const char* text;  // the model file's content; null: no file
  const char* reason;
};
void PrintTo(const BadModel& c, std::ostream* os) { *os << c.name; }

class HostDrivenCaptureFailure : public HostDrivenCapture, public ::testing::WithParamInterface<BadModel> {};

// Without the catch the thread would end silently and the import would wait
// for its time-out.
TEST_P(HostDrivenCaptureFailure, EndsWithKind4ThroughTheHostsTick) {
  const BadModel& c = GetParam();
  const juce::File model = c.text == nullptr ? folder.file("m.nam") : folder.addText("m.nam", c.text);
  ASSERT_EQ(startIntoBuffer(model, captureSignalFile(), handle), 8840);
  EXPECT_EQ(reportsOfTheCapture(), Reports{report(4, 0, 0)});
  EXPECT_TRUE(bufferUntouched());
  EXPECT_NE(logSinceStart().find(std::string("[NAM] FATAL NamConvertThread exception: ") + c.reason),
            std::string::npos)
      << logSinceStart();
}

INSTANTIATE_TEST_SUITE_P(
    , HostDrivenCaptureFailure,
    ::testing::Values(BadModel{"Missing", nullptr, "Config file doesn't exist!\n"},
                      BadModel{"NotJson", "not a model", ""},
                      BadModel{"UnknownArchitecture",
                               R"({"version": "0.5.4", "architecture": "Nothing", "config": {}, "weights": []})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostDrivenCapture, TheFileCaptureRunsTheEngineAt44100OnTheRenderingResampledToIt) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {0.8f, 0.1f}, 48000.0);
  const juce::File cloneFile = folder.file("clone.bin");
  ASSERT_EQ(startIntoFile(model, captureSignalFile(), cloneFile), 8840);
  const Reports reports = reportsOfTheCapture();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[reports.size() - 2], report(2, -1, -1));
  EXPECT_EQ(reports.back(), report(3, 0, 0));

  juce::MemoryBlock written;
  ASSERT_TRUE(cloneFile.loadFileAsData(written));
  ASSERT_EQ(written.getSize(), kCloneBlockSize);
  CloneBlock block;
  std::copy_n(static_cast<const std::uint8_t*>(written.getData()), kCloneBlockSize, block.begin());
  EXPECT_TRUE(crcHolds(block));

  // The rendering at the model's rate; the engine, at 44.1 kHz, gave a
  // block, so it read the rendering resampled to its rate (a signal at
  // another rate gives none), from a working file the capture removed.
  const WavReadResult rendering = readCheckedWavFile(folder.file("rendered.wav"), 1);
  ASSERT_TRUE(rendering) << rendering.error;
  EXPECT_EQ(rendering.audio->sampleRate, 48000.0);
  EXPECT_TRUE(wavsInTheCacheFolder().empty());
  EXPECT_EQ(logSinceStart().find("start clone"), std::string::npos);
}

TEST_F(HostDrivenCapture, AFileCaptureWhoseEngineGivesNoBlockEndsWithKind4AndNoFile) {
  // 2 s of test signal: rendered and resampled, but too short for the engine.
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {0.8f}, 44100.0);
  const juce::File input = writeMonoWav(folder.path(), "in.wav", noise(2 * 44100, 1), 44100.0, 24);
  const juce::File cloneFile = folder.file("clone.bin");
  cloneFile.replaceWithText("an older clone");
  ASSERT_EQ(startIntoFile(model, input, cloneFile), 8840);
  const Reports reports = reportsOfTheCapture();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), report(4, 0, 0));
  EXPECT_FALSE(cloneFile.exists());
  EXPECT_TRUE(wavsInTheCacheFolder().empty());
  EXPECT_NE(logSinceStart().find("the clone engine gave no block"), std::string::npos);
}

}  // namespace
}  // namespace zr::test

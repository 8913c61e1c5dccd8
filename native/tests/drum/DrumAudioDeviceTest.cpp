// The drum player's production output: JUCE's default audio device, opened
// on the library's JUCE message thread. Where there is no sound card (CI)
// the player runs without a device; where there is one it plays on it.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "ZrUSBTools.h"
#include "audio/drum/DrumPlayerSlot.h"
#include "audio/drum/JuceDrumOutput.h"
#include "drum/DrumTestFiles.h"
#include "link/HostDrivenScheduler.h"
#include "link/MessageThreadScheduler.h"
#include "link/ZrFlavour.h"
#include "link/ZrFileLog.h"

namespace zr {
namespace {

// The production scheduler, noting where each task ran.
class WatchedScheduler final : public ZrScheduler {
public:
  std::atomic<int> tasks{0};
  std::atomic<int> tasksOffTheMessageThread{0};

  TimerId startTimer(int intervalMs, Task tick) override { return inner_.startTimer(intervalMs, std::move(tick)); }
  void stopTimer(TimerId id) override { inner_.stopTimer(id); }
  void callAfter(int delayMs, Task task) override {
    inner_.callAfter(delayMs, [this, task = std::move(task)] {
      ++tasks;
      if (!inner_.isSchedulerThread()) ++tasksOffTheMessageThread;
      task();
    });
  }
  bool isSchedulerThread() const override { return inner_.isSchedulerThread(); }

private:
  MessageThreadScheduler inner_;
};

TEST(DrumAudioDevice, IsOpenedAndClosedOnTheMessageThread) {
  if (ZrFlavour::platform().hostDriven()) GTEST_SKIP() << "the platform's library has no message thread of its own";
  WatchedScheduler scheduler;
  juce::AudioSourcePlayer player;
  {
    JuceDrumOutput output(scheduler);
    output.open(player);
    EXPECT_EQ(scheduler.tasks, 1);
  }
  EXPECT_EQ(scheduler.tasks, 2);
  EXPECT_EQ(scheduler.tasksOffTheMessageThread, 0);
}

// Where the host drives the library, the library's tasks wait for the
// host's next call: an output that queued its work and waited for it would
// hang the host's thread inside the export.
TEST(DrumAudioDevice, InAHostDrivenLibraryIsOpenedAndClosedOnTheCallingThread) {
  const ZrFlavour hostDriven(ZrFlavour::Timing::HostDriven);
  const ZrFlavour::Scoped flavour(ZrFlavour::platform().hostDriven() ? ZrFlavour::platform() : hostDriven);
  HostDrivenScheduler scheduler([] { return std::int64_t{0}; });
  juce::AudioSourcePlayer player;
  {
    JuceDrumOutput output(scheduler);
    output.open(player);
    EXPECT_EQ(scheduler.scheduledCount(), 0u);
  }
  EXPECT_EQ(scheduler.scheduledCount(), 0u);
}

TEST(DrumAudioDevice, PlayerRunsWithOrWithoutASoundCard) {
  test::TestFolder kit;
  kit.addConstantWav("Kick.wav", 0.5f);
  test::TestFolder files;
  const juce::File pattern = test::writeMidi(files.file("p.mid"), test::makePattern({{0, 36, 100}}, 960));

  initWithWaveDicPath(kit.path().getFullPathName().toRawUTF8());
  EXPECT_EQ(openMidiFilePath(pattern.getFullPathName().toRawUTF8()), 1);
  EXPECT_EQ(playDrum(1), 1);

  std::optional<double> deviceRate;
  double clockRate = 0;
  ASSERT_TRUE(DrumPlayerSlot::instance().withPlayer([&](ZrDrumDevice& player) {
    const juce::ScopedLock lock(player.output().callbackLock());
    deviceRate = player.output().currentSampleRate();
    clockRate = player.source().player().sampleRate();
  }));
  if (deviceRate) {
    EXPECT_EQ(clockRate, std::trunc(*deviceRate));
  } else {
    EXPECT_EQ(clockRate, 44100.0);
    EXPECT_TRUE(ZrFileLog::instance().file().loadFileAsString().contains("drum player: no audio output device"));
  }
  EXPECT_EQ(stopDrum(), 1);
}

}  // namespace
}  // namespace zr

// The capture's render steps on their own, without the thread: what they
// write, what they report and how they fail.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CaptureFixtures.h"
#include "CaptureTestFiles.h"
#include "ProcessCacheFolder.h"
#include "TestFolder.h"
#include "TestSignals.h"
#include "audio/CheckedWavReader.h"
#include "audio/NamCapture.h"
#include "link/CacheFolder.h"
#include "link/WorkFiles.h"
#include "link/ZrFlavour.h"

namespace zr {
namespace {

using test::TestFolder;
using test::writeLinearModel;
using test::writeMonoWav;

// Records progress; stops once it has seen `stopAfter` reports.
class RecordingControl final : public CaptureControl {
public:
  // A negative stopAfter, the default, means stopped() never turns true, so the render runs to its
  // end.
  explicit RecordingControl(int stopAfter = -1) : stopAfter_(stopAfter) {}
  // The stop is reached once the count of recorded reports equals stopAfter; with stopAfter 2, the
  // render sees true after its second progress call and before the next block.
  bool stopped() const override { return stopAfter_ >= 0 && static_cast<int>(reports.size()) >= stopAfter_; }
  void progress(int current, int total) override { reports.emplace_back(current, total); }
  // Runs the delivery only while not stopped and returns whether it ran.
  bool deliverUnlessStopped(const std::function<void()>& deliver) override {
    if (stopped()) return false;
    deliver();
    return true;
  }
  // Each (current, total) pair handed to progress, in call order.
  std::vector<std::pair<int, int>> reports;

private:
  int stopAfter_;
};

class CaptureRender : public ::testing::Test {
protected:
  // Runs once before the suite's tests, so every render here uses the cache folder that
  // useProcessOwnCacheFolder sets.
  static void SetUpTestSuite() { test::useProcessOwnCacheFolder(); }

  // Full path of a file in this test's folder, used for outputs the render is expected to create
  // or to leave absent.
  juce::String path(const juce::String& name) const { return folder.file(name).getFullPathName(); }

  TestFolder folder;
};

// Whole rates print without a fraction ("48000", not "48000.0"), while a fractional rate keeps its
// digits.
TEST(RateFileName, IsTheRateAsAStreamWritesADouble) {
  EXPECT_EQ(rateFileName(48000.0), "48000.wav");
  EXPECT_EQ(rateFileName(22050.0), "22050.wav");
  EXPECT_EQ(rateFileName(44100.5), "44100.5.wav");
  // The working file carries this process's id.
  EXPECT_EQ(captureFileName(48000.0), "work-" + juce::String(currentProcessId()) + "-capture-48000.wav");
}

// Two capture variants, differing only in the flavour's timing, used as parameters below.
const CaptureVariant kSelfTimed = CaptureVariant::of(ZrFlavour(ZrFlavour::Timing::SelfTimed));
const CaptureVariant kHostDriven = CaptureVariant::of(ZrFlavour(ZrFlavour::Timing::HostDriven));

struct ScalingCase {
  const char* name;
  CaptureVariant variant;
  std::array<float, 3> recorded;  // for model outputs 1.5, -3 and 0.5
  bool logs;                      // the render steps' log lines
};
// Lets gtest name a failing case by its name rather than by its raw bytes.
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class CaptureRenderScaling : public CaptureRender, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(CaptureRenderScaling, ReportsEveryBlockAndWritesTheScaledOutputAsStereo16Bit) {
  const ScalingCase& c = GetParam();
  // The log is shared across the process, so only the text written after this offset belongs to
  // this render.
  const std::size_t logStart = test::logText().size();
  // 2500 frames give two whole 1024-frame blocks and a short last one: total is 2500 / 1024 = 2,
  // and a report comes for each index 0 to 2, as checked below.
  std::vector<float> input(2500, 0.01f);
  input[0] = 1.5f;
  input[1] = -3.0f;
  input[2] = 0.5f;
  const juce::File in = writeMonoWav(folder.path(), "in.wav", input, 44100.0);
  const juce::File model = writeLinearModel(folder.path(), "unit.nam", {1.0f}, 44100.0);
  RecordingControl control;
  // The result is the rate the model was rendered at, here the model's own 44,100 Hz.
  EXPECT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control, c.variant), 44100);
  EXPECT_EQ(control.reports, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

  const WavReadResult out = readCheckedWavFile(folder.file("out.wav"), 2);
  ASSERT_TRUE(out) << out.error;
  EXPECT_EQ(out.audio->sampleRate, 44100.0);
  EXPECT_EQ(out.audio->channelsInFile, 2);
  EXPECT_EQ(out.audio->bitsPerSample, 16);
  const juce::AudioBuffer<float>& s = out.audio->samples;
  ASSERT_EQ(s.getNumSamples(), 2500);
  // The tail input of 0.01 times the gain of 0.31 gives 0.0031; for the self-timed case 1.5 clips
  // to 1 and gives 0.31, while host-driven keeps 1.5 * 0.31 = 0.465.
  const float expected[] = {c.recorded[0], c.recorded[1], c.recorded[2], 0.0031f};
  for (int i = 0; i < 4; ++i) {
    // One 16-bit step of tolerance covers the writer's rounding.
    EXPECT_NEAR(s.getSample(0, i), expected[i], 1.0 / 32768) << i;
    // The mono rendering is written to both channels alike.
    EXPECT_EQ(s.getSample(1, i), s.getSample(0, i)) << i;
  }

  // The render steps' plain log lines, in order, or none of them.
  const std::string log = test::logText().substr(logStart);
  // Each search starts where the previous line was found, so the lines must appear in this order,
  // though other text may lie between them.
  std::size_t at = 0;
  const std::string lines[] = {"enable_fast_tanh\n", "sampleRate44100\n", "audioread:" + in.getFullPathName().toStdString() + "\n",
                               "existsAsFile\n", "registerBasicFormats:\n", "createReaderFor:\n", "setSize:\n",
                               "reader->read\n", "ArrayCreate:\n", "ArrayCreate44100fs44100\n"};
  // The host-driven variant writes none of these lines at all.
  if (!c.logs) {
    EXPECT_EQ(log, "");
    return;
  }
  for (const std::string& line : lines) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line;
  }
}

// The self-timed renderer clips to +-1 before the gain; the host-driven one
// does not.
INSTANTIATE_TEST_SUITE_P(, CaptureRenderScaling,
                         ::testing::Values(ScalingCase{"SelfTimed", kSelfTimed, {0.31f, -0.31f, 0.155f}, true},
                                           ScalingCase{"HostDriven", kHostDriven, {0.465f, -0.93f, 0.155f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses ScalingCase only for its name and variant; the recorded values stay empty.
class CaptureRenderBlocks : public CaptureRender, public ::testing::WithParamInterface<ScalingCase> {};

// The last block is short: the host-driven model processes it as a whole
// block padded with zeros, and only the input's frames are kept (the
// address sanitizer sees any access past the arrays).
TEST_P(CaptureRenderBlocks, AnInputOfPartialBlocksRendersExactlyItsFrames) {
  // A three-tap filter, so every output frame depends on up to three input frames.
  const std::vector<float> weights = {0.5f, 0.25f, -0.125f};
  // 2500 frames end in a partial block, the case this test covers.
  const std::vector<float> input = test::noise(2500, 7);
  const juce::File in = writeMonoWav(folder.path(), "in.wav", input, 44100.0);
  const juce::File model = writeLinearModel(folder.path(), "fir.nam", weights, 44100.0);
  RecordingControl control;
  ASSERT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control, GetParam().variant),
            44100);

  const WavReadResult out = readCheckedWavFile(folder.file("out.wav"), 1);
  ASSERT_TRUE(out) << out.error;
  ASSERT_EQ(out.audio->samples.getNumSamples(), 2500);
  for (int t = 0; t < 2500; ++t) {
    double y = 0.0;
    // Frames before the start count as zero: at t = 1, y = 0.5 * in[1] + 0.25 * in[0].
    for (int k = 0; k < 3 && k <= t; ++k) y += weights[k] * input[t - k];
    // The renderer's gain of 0.31 applies to every frame; one and a half 16-bit steps allow for
    // rounding of the sum and the write.
    ASSERT_NEAR(out.audio->samples.getSample(0, t), y * 0.31, 1.5 / 32768) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(, CaptureRenderBlocks,
                         ::testing::Values(ScalingCase{"SelfTimed", kSelfTimed, {}, true},
                                           ScalingCase{"HostDriven", kHostDriven, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A model with no sample_rate renders at 48 kHz, so the one-second 44,100 Hz input is converted to
// 48000 frames of 24-bit audio in the cache folder.
TEST_F(CaptureRender, AModelWithoutARateRendersAt48kHzTheTestSignalWrittenToTheCacheFolder) {
  const juce::File in = writeMonoWav(folder.path(), "in.wav", test::noise(44100, 3), 44100.0, 16);
  const juce::File model = writeLinearModel(folder.path(), "norate.nam", {0.5f}, std::nullopt);
  RecordingControl control;
  EXPECT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control), 48000);

  const WavReadResult signal = readCheckedWavFile(juce::File(getNamCacheDicPath()).getChildFile(captureFileName(48000.0)), 1);
  ASSERT_TRUE(signal) << signal.error;
  EXPECT_EQ(signal.audio->sampleRate, 48000.0);
  EXPECT_EQ(signal.audio->bitsPerSample, 24);
  EXPECT_EQ(signal.audio->samples.getNumSamples(), 48000);
  const WavReadResult out = readCheckedWavFile(folder.file("out.wav"), 1);
  ASSERT_TRUE(out) << out.error;
  EXPECT_EQ(out.audio->sampleRate, 48000.0);
  EXPECT_EQ(out.audio->samples.getNumSamples(), 48000);
  // 48000 / 1024 = 46 whole blocks, so the last report is (46, 46).
  EXPECT_EQ(control.reports.back(), std::make_pair(46, 46));
}

// At the model's own rate no conversion step is logged, yet the input is still copied into the
// cache folder.
TEST_F(CaptureRender, AModelAt44100HzRendersTheInputAsItIsAndStillWritesItToTheCacheFolder) {
  const std::vector<float> input = test::noise(3000, 4);
  const juce::File in = writeMonoWav(folder.path(), "in.wav", input, 44100.0, 24);
  const juce::File model = writeLinearModel(folder.path(), "unit.nam", {1.0f}, 44100.0);
  RecordingControl control;
  ASSERT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control), 44100);
  EXPECT_EQ(test::logText().find("getConvertNormalWav44100"), std::string::npos);

  // The engine's input is the cache folder's copy at 44,100 Hz, the same
  // samples as the file.
  const juce::String copy = getConvertNormalWav(in.getFullPathName(), 44100.0);
  // The copy sits in the cache folder under the working-file name for 44,100 Hz.
  EXPECT_EQ(copy, juce::File(getNamCacheDicPath()).getChildFile(captureFileName(44100.0)).getFullPathName());
  const WavReadResult a = readCheckedWavFile(in, 1), b = readCheckedWavFile(juce::File(copy), 1);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b.audio->samples.getNumSamples(), 3000);
  // The same samples, but for the writer's rounding (it scales by 2^23 - 1, the reader by 2^23).
  for (int i = 0; i < 3000; ++i)
    ASSERT_NEAR(a.audio->samples.getSample(0, i), b.audio->samples.getSample(0, i), 1.5 / (1 << 23)) << i;
}

// The control turns stopped after two reports, so the render gives up before its third block,
// returns -1 and leaves no output file.
TEST_F(CaptureRender, StopsBeforeTheNextBlockAndWritesNothing) {
  const juce::File in = writeMonoWav(folder.path(), "in.wav", test::noise(5000, 5), 44100.0);
  const juce::File model = writeLinearModel(folder.path(), "unit.nam", {1.0f}, 44100.0);
  RecordingControl control(/*stopAfter=*/2);
  EXPECT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control), -1);
  EXPECT_EQ(control.reports.size(), 2u);
  EXPECT_FALSE(folder.file("out.wav").exists());
}

// At 256 units a frame costs a quarter of a million multiply-adds (the
// largest hidden size, 512, pre-warms past the renderer's cap at this
// rate): its half second of pre-warm would run for seconds, the stop ends
// it after the first pieces.
TEST_F(CaptureRender, AStopReachesTheModelsPrewarm) {
  // Turns stopped on its second poll; polls is mutable because stopped() is const.
  class StopOnSecondPoll final : public CaptureControl {
  public:
    bool stopped() const override { return ++polls >= 2; }
    void progress(int, int) override { ++reports; }
    // Never delivers, so nothing reaches a host through this control.
    bool deliverUnlessStopped(const std::function<void()>&) override { return false; }
    mutable int polls = 0;
    int reports = 0;
  };
  const juce::File in = writeMonoWav(folder.path(), "in.wav", test::noise(5000, 5), 44100.0);
  const juce::File model = test::writeLstmModel(folder.path(), "wide.nam", 256, 0.01f, 44100.0);
  StopOnSecondPoll control;
  EXPECT_EQ(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control), -1);
  // Exactly two polls and no progress report show the stop was seen inside the model's pre-warm,
  // before any block was rendered.
  EXPECT_EQ(control.polls, 2);
  EXPECT_EQ(control.reports, 0);
  EXPECT_FALSE(folder.file("out.wav").exists());
}

// One way for a render to fail: the model's weights and rate, the kind of input, and text the
// exception must contain.
struct FailureCase {
  const char* name;
  std::vector<float> weights;
  // Empty means the model file carries no sample_rate.
  std::optional<double> rate;
  bool textInput;           // the input is not audio
  const char* reason;       // part of the exception's text
};

class RenderFailure : public CaptureRender, public ::testing::WithParamInterface<FailureCase> {};

// With text as input, a 44,100 Hz model fails when no reader opens it, while a 48 kHz model fails
// first in the conversion to its rate.
TEST_P(RenderFailure, ThrowsNamingTheCauseAndWritesNoOutput) {
  const FailureCase& c = GetParam();
  // The text file keeps the .wav name, so only its content makes it unreadable as audio.
  const juce::File in = c.textInput ? folder.addText("in.wav", "not audio")
                                    : writeMonoWav(folder.path(), "in.wav", std::vector<float>(2000, 1.0f), 44100.0);
  const juce::File model = writeLinearModel(folder.path(), "m.nam", c.weights, c.rate);
  RecordingControl control;
  try {
    getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control);
    // Reached only if the render returned instead of throwing.
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
  }
  // A failed render never leaves an output file behind.
  EXPECT_FALSE(folder.file("out.wav").exists());
}

// Four weights of 3e38 add up past the largest float on a full-scale input.
INSTANTIATE_TEST_SUITE_P(
    , RenderFailure,
    ::testing::Values(FailureCase{"RateOf8000", {1.0f}, 8000.0, false, "8000 Hz is outside 16000 to 192000 Hz"},
                      FailureCase{"RateOf200000", {1.0f}, 200000.0, false, "200000 Hz is outside"},
                      FailureCase{"RateOf1e12", {1.0f}, 1e12, false, "is outside"},
                      FailureCase{"NoReader", {1.0f}, 44100.0, true, "cannot read"},
                      FailureCase{"InputThatCannotBeConverted", {1.0f}, 48000.0, true, "could not be converted"},
                      FailureCase{"OutputNotFinite", {3e38f, 3e38f, 3e38f, 3e38f}, 44100.0, false, "not finite"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact message, trailing newline included, is checked for a model path that does not exist.
TEST_F(CaptureRender, AMissingModelIsTheConfigFileError) {
  RecordingControl control;
  try {
    getNamOutput(path("missing.nam"), path("in.wav"), path("out.wav"), control);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Config file doesn't exist!\n");
  }
}

TEST_F(CaptureRender, ANonReaderIsLoggedAsCreateReaderForNullptr) {
  const juce::File in = folder.addText("in.wav", "not audio");
  const juce::File model = writeLinearModel(folder.path(), "m.nam", {1.0f}, 44100.0);
  RecordingControl control;
  EXPECT_THROW(getNamOutput(model.getFullPathName(), in.getFullPathName(), path("out.wav"), control),
               std::runtime_error);
  // The log holds the plain createReaderFor line directly followed by the one recording a null
  // reader.
  EXPECT_NE(test::logText().find("createReaderFor:\ncreateReaderFor:nullptr\n"), std::string::npos);
}

}  // namespace
}  // namespace zr

/*
 * Exercises the capture-cloning engine ZrKPA from outside: init sets up per-rate state, the two
 * signal setters load 70 s mono WAVs, and startClone runs the whole clone and returns a CloneBlock
 * or null. Each test builds its own engine through engineAt and writes its WAVs into a TestFolder
 * of its own, so tests share no files or engine state. Calls come in a fixed order: init, both
 * signal paths, any shortIrMode or ampIrGain setting, then startClone. The block's fields are read
 * back by byte offset and compared with values computed here from the same synthetic capture the
 * engine was given.
 */
#include "audio/ZrKPA.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <thread>

#include "CaptureFixtures.h"
#include "CloneBlockFields.h"
#include "TestFolder.h"
#include "ThreadSanitizer.h"
#include "TestSignals.h"
#include "audio/CloneBlock.h"
#include "audio/OutputAlignment.h"

namespace zr {
namespace {

using test::biquadAt;
using test::crcHolds;
using test::floatAt;
using test::irAt;
using test::SyntheticCapture;
using test::u32At;
using test::TestFolder;
using test::writeMonoWav;

// 8 kHz: the cheapest rate the engine takes, for everything that needs a
// whole capture but not a particular rate.
constexpr float kLowRate = 8000.0f;

// Every engine is initialised before use; a rate the engine refuses still gives an engine, which
// then loads nothing.
std::unique_ptr<ZrKPA> engineAt(float rate) {
  auto engine = std::make_unique<ZrKPA>();
  engine->init(rate);
  return engine;
}

juce::String pathOf(const juce::File& file) { return file.getFullPathName(); }

// Noise of rate × length samples, the product truncated: at 8 kHz, 69.9 s gives 559200 samples,
// 800 fewer than the 560000 of 70 s.
std::vector<float> seconds(float rate, float length, unsigned seed) {
  return test::noise(static_cast<std::size_t>(rate * length), seed);
}

// Exact equality: the engine must give the very same coefficients as kPassThroughBiquad or
// highPass40, not merely close ones.
void expectSameBiquad(const Biquad& a, const Biquad& b) {
  EXPECT_EQ(a.b0, b.b0);
  EXPECT_EQ(a.b1, b.b1);
  EXPECT_EQ(a.b2, b.b2);
  EXPECT_EQ(a.a1, b.a1);
  EXPECT_EQ(a.a2, b.a2);
}

// --- init ---

struct RateCase {
  float rate;
  // Expected TF segment length, an eighth of the rate rounded: 44100 / 8 = 5512.5 gives 5513, and
  // 16000 gives 2000.
  int segmentLength;
};

class ZrKPAInit : public ::testing::TestWithParam<RateCase> {};

// The mel points run from 80 Hz to 10 kHz whatever the rate; a fresh engine has no signals, so
// startClone returns null.
TEST_P(ZrKPAInit, DerivesSegmentLengthMelPointsAndFiltersFromTheRate) {
  const RateCase c = GetParam();
  const auto engine = engineAt(c.rate);
  EXPECT_EQ(engine->tfSegmentLength(), c.segmentLength);
  EXPECT_EQ(engine->melFrequencies().front(), 80.0f);
  EXPECT_EQ(engine->melFrequencies().back(), 10000.0f);
  expectSameBiquad(engine->preFilter(), kPassThroughBiquad);
  expectSameBiquad(engine->postFilter(), highPass40(c.rate));
  EXPECT_FALSE(engine->inputReady());
  EXPECT_EQ(engine->startClone(), nullptr);
}

// The empty prefix and the name generator give test names such as At44100.
INSTANTIATE_TEST_SUITE_P(, ZrKPAInit,
                         ::testing::Values(RateCase{44100.0f, 5513}, RateCase{48000.0f, 6000},
                                           RateCase{96000.0f, 12000}),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(ZrKPA, InitAtTheSameRateKeepsTheSignalsAndAnotherRateDropsThemAndTakesItsOwnHighPass) {
  TestFolder folder;
  const juce::File wav = writeMonoWav(folder.path(), "a.wav", seconds(kLowRate, 70.0f, 1), kLowRate);
  const auto engine = engineAt(kLowRate);
  engine->setInputSignalPath(pathOf(wav));
  engine->setOutputSignalPath(pathOf(wav));
  ASSERT_TRUE(engine->inputReady() && engine->outputReady());

  // Set to 1 so the next init shows it is reset to 0 even when the rate is kept.
  engine->shortIrMode = 1;
  engine->init(kLowRate);
  engine->init(kLowRate + 0.005f);  // closer than 0.01: the same rate
  EXPECT_EQ(engine->shortIrMode, 0);
  EXPECT_TRUE(engine->inputReady() && engine->outputReady());
  EXPECT_EQ(engine->sampleRate(), kLowRate);

  // A different rate: signals loaded at 8 kHz no longer fit, so both are dropped, and the
  // high-pass and segment length follow 16 kHz.
  engine->init(16000.0f);
  EXPECT_FALSE(engine->inputReady());
  EXPECT_FALSE(engine->outputReady());
  EXPECT_EQ(engine->sampleRate(), 16000.0f);
  expectSameBiquad(engine->postFilter(), highPass40(16000.0f));
  EXPECT_EQ(engine->tfSegmentLength(), 2000);
}

TEST(ZrKPA, RateOutsideTheEnginesRangeLoadsNothing) {
  TestFolder folder;
  const juce::File wav = writeMonoWav(folder.path(), "a.wav", seconds(kLowRate, 70.0f, 1), kLowRate);
  // Zero, negative, NaN, far too high and below the 8 kHz minimum: each engine refuses the 8 kHz
  // file, so no clone can start. The rate is printed with any failure.
  for (const float rate : {0.0f, -48000.0f, NAN, 1e12f, 4000.0f}) {
    const auto engine = engineAt(rate);
    engine->setInputSignalPath(pathOf(wav));
    EXPECT_FALSE(engine->inputReady()) << rate;
    EXPECT_EQ(engine->startClone(), nullptr) << rate;
  }
}

// --- loading ---

TEST(ZrKPALoading, TakesExactly70SecondsAndRefuses69Point9OrAnotherRate) {
  TestFolder folder;
  const auto engine = engineAt(kLowRate);
  // 69.9 s is refused; only a full 70 s file makes the input ready.
  engine->setInputSignalPath(pathOf(writeMonoWav(folder.path(), "short.wav", seconds(kLowRate, 69.9f, 1), kLowRate)));
  EXPECT_FALSE(engine->inputReady());
  engine->setInputSignalPath(pathOf(writeMonoWav(folder.path(), "70s.wav", seconds(kLowRate, 70.0f, 1), kLowRate, 16)));
  EXPECT_TRUE(engine->inputReady());

  // A 48 kHz engine given a 44.1 kHz file refuses it on both inputs, though its length is right.
  const auto at48 = engineAt(48000.0f);
  const juce::File at44 = writeMonoWav(folder.path(), "44100.wav", seconds(44100.0f, 70.0f, 2), 44100.0, 16);
  at48->setInputSignalPath(pathOf(at44));
  at48->setOutputSignalPath(pathOf(at44));
  EXPECT_FALSE(at48->inputReady());
  EXPECT_FALSE(at48->outputReady());
  EXPECT_EQ(at48->startClone(), nullptr);
}

TEST(ZrKPALoading, AFailedLoadKeepsWhatWasLoadedBefore) {
  TestFolder folder;
  const auto engine = engineAt(kLowRate);
  engine->setOutputSignalPath(pathOf(writeMonoWav(folder.path(), "a.wav", seconds(kLowRate, 70.0f, 1), kLowRate)));
  ASSERT_TRUE(engine->outputReady());
  // A 70 s header over only part of the samples: the data chunk runs past
  // the end of the file.
  const juce::File cut = writeMonoWav(folder.path(), "cut.wav", seconds(kLowRate, 70.0f, 4), kLowRate);
  juce::MemoryBlock bytes;
  ASSERT_TRUE(cut.loadFileAsData(bytes));
  // Keeps the first half of the bytes, so the header still claims 70 s of data.
  ASSERT_TRUE(cut.replaceWithData(bytes.getData(), bytes.getSize() / 2));
  // Each is refused for a different reason: truncated data, too short, wrong rate, not audio, no
  // file, a folder.
  const juce::File refused[] = {
      cut,
      writeMonoWav(folder.path(), "short.wav", seconds(kLowRate, 10.0f, 2), kLowRate),
      writeMonoWav(folder.path(), "rate.wav", seconds(16000.0f, 70.0f, 3), 16000.0),
      folder.addText("text.wav", "not audio"),
      folder.file("missing.wav"),
      folder.path(),
  };
  for (const juce::File& file : refused) {
    engine->setOutputSignalPath(pathOf(file));
    // The earlier good output must survive every refused load.
    EXPECT_TRUE(engine->outputReady()) << file.getFileName();
  }
  engine->setOutputSignalPath("a.wav");  // relative: not a path to anything known
  EXPECT_TRUE(engine->outputReady());
  // The input was never set, so the clone cannot start even with an output ready.
  EXPECT_FALSE(engine->inputReady());
  EXPECT_EQ(engine->startClone(), nullptr);
}

// --- whole captures ---

// Writes a capture's two signals and returns the engine's block for them.
struct CaptureRun {
  std::unique_ptr<ZrKPA> engine;
  std::unique_ptr<CloneBlock> block;
};

// The files are always named in.wav and out.wav, so a second call in the same folder overwrites
// the first call's files; that call's engine has already finished by then. shortIrMode and
// ampIrGain are set before startClone so they are in place when the clone runs.
CaptureRun runCapture(const TestFolder& folder, const SyntheticCapture& capture, float rate, int shortIrMode = 0,
                      float ampIrGain = kAmpIrGain) {
  const juce::File in = writeMonoWav(folder.path(), "in.wav", capture.input, rate);
  const juce::File out = writeMonoWav(folder.path(), "out.wav", capture.output, rate);
  CaptureRun run{engineAt(rate), nullptr};
  run.engine->setInputSignalPath(pathOf(in));
  run.engine->setOutputSignalPath(pathOf(out));
  run.engine->shortIrMode = shortIrMode;
  run.engine->ampIrGain = ampIrGain;
  // Null when the engine refuses to clone.
  run.block = run.engine->startClone();
  return run;
}

// What the engine compares against: the first 70 s and the margin, with
// the mean and trend removed.
std::vector<float> cleanedOutput(const std::vector<float>& output, float rate) {
  const juce::ScopedNoDenormals noDenormals;
  // 70 s of samples, e.g. 3087000 at 44.1 kHz; the rest of the recording is dropped and
  // kSignalMargin zeros are appended before the mean and trend are removed.
  const int recorded = static_cast<int>(rate * 70.0f);
  std::vector<float> cleaned(output.begin(), output.begin() + recorded);
  cleaned.resize(static_cast<std::size_t>(recorded + ZrKPA::kSignalMargin), 0.0f);
  removeMeanAndTrend(cleaned.data(), static_cast<int>(cleaned.size()));
  return cleaned;
}

// Summed in double: the 20 s windows below hold 882000 samples at 44.1 kHz.
double energy(const float* samples, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}

// An empty vector divides 0 by 0 and gives NaN; only IRs with taps are passed here.
double mean(const std::vector<float>& v) {
  double sum = 0.0;
  for (float x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// Scales the DC tolerances below; 0 for an empty or silent vector.
float largestMagnitude(const std::vector<float>& v) {
  float m = 0.0f;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The latency found is the amplifier's delay plus the few samples that the
// click takes through the chain itself (its half-band filters) to pass the
// threshold, the same with no delay at all.
void expectLatencyIsTheDelay(const test::SyntheticAmp& amp, const SyntheticCapture& capture, float rate,
                             int latency) {
  // The click is looked for 6 s into the capture; only the first 7 s are rendered through the
  // undelayed amplifier, enough for the search.
  const int onsetAt = 6 * static_cast<int>(rate);
  test::SyntheticAmp undelayed = amp;
  undelayed.delay = 0;
  const std::vector<float> onset(capture.input.begin(), capture.input.begin() + onsetAt + static_cast<int>(rate));
  const int chainOnset = findLatency(test::renderThroughAmp(undelayed, onset, rate).data() + onsetAt);
  // The chain's own share must stay within 8 samples, so the rest of the latency is exactly the
  // amplifier's delay.
  EXPECT_LE(chainOnset, 8);
  EXPECT_EQ(latency, amp.delay + chainOnset);
}

TEST(CloneEngineEndToEnd, SyntheticAmplifierAt44100GivesItsExtremesLatencyAndLevel) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  constexpr float rate = 44100.0f;
  constexpr int s = 44100;
  const test::SyntheticAmp amp = test::syntheticAmp();
  const SyntheticCapture capture = test::syntheticCapture(rate, amp);
  TestFolder folder;
  const CaptureRun run = runCapture(folder, capture, rate);
  ASSERT_NE(run.block, nullptr);
  const CloneBlock& block = *run.block;
  EXPECT_TRUE(crcHolds(block));

  const int latency = run.engine->lastReport().latency;
  expectLatencyIsTheDelay(amp, capture, rate, latency);

  const std::vector<float> cleaned = cleanedOutput(capture.output, rate);
  // The recorded sweep starts at the latency in the cleaned output; 50 × 4410 = 220500 samples is
  // its first 5 s at 44.1 kHz.
  const auto sweep = cleaned.begin() + latency;
  // Bytes 104 and 108 hold the sweep's largest value and its negated smallest.
  EXPECT_EQ(floatAt(block, 104), *std::max_element(sweep, sweep + 50 * 4410));
  EXPECT_EQ(floatAt(block, 108), -*std::min_element(sweep, sweep + 50 * 4410));

  EXPECT_EQ(u32At(block, 120), 0u);
  EXPECT_EQ(u32At(block, 124), 128u);
  EXPECT_EQ(u32At(block, 128), 128u);
  // Offset 132 holds the post IR's tap count: 2048 here, 512 in short-IR mode.
  EXPECT_EQ(u32At(block, 132), 2048u);
  // The biquads sit at byte 24 (pre filter) and byte 64 (post filter).
  expectSameBiquad(biquadAt(block, 24), kPassThroughBiquad);
  expectSameBiquad(biquadAt(block, 64), highPass40(rate));

  // The amp IR is the first 128 taps, the post IR the 2048 taps after it.
  const std::vector<float> ampIr = irAt(block, 0, 128);
  std::vector<float> postIr = irAt(block, 128, 2048);
  // Each IR's mean must be tiny beside its peak: no DC left in either.
  EXPECT_LT(std::fabs(mean(ampIr)), 1e-5 * largestMagnitude(ampIr));
  EXPECT_LT(std::fabs(mean(postIr)), 1e-5 * largestMagnitude(postIr));

  // The block's own chain over 50-70 s has the recorded output's energy.
  for (float& tap : postIr) tap /= 4.0f;
  // The chain is rebuilt only from block fields, so the check covers what the block stores, not
  // the engine's own state.
  ModelChain chain;
  chain.pre = biquadAt(block, 24);
  chain.post = biquadAt(block, 64);
  chain.curve = {floatAt(block, 104), floatAt(block, 108), floatAt(block, 112), floatAt(block, 116)};
  // 20 s from 50 s in, inside the 70 s the engine reads; modelPass and convolvePass work in place
  // on this copy.
  const int length = 20 * s;
  std::vector<float> model(capture.input.begin() + 50 * s, capture.input.begin() + 50 * s + length);
  modelPass(chain, ampIr, model.data(), length);
  convolvePass(postIr, model.data(), length);
  // Compared with the cleaned output shifted by the latency; the energy ratio must be within 0.1 %
  // of 1.
  EXPECT_NEAR(energy(model.data(), length) / energy(cleaned.data() + 50 * s + latency, length), 1.0, 1e-3);

  // How closely each refinement run matched the output (mean |ln| of the
  // residual response at the 512 mel points), kept as a regression bound.
  for (const float error : run.engine->lastReport().refinementErrors) EXPECT_LT(error, 0.025f);
}

TEST(CloneEngineEndToEnd, At48000GivesAValidBlockWithItsIrsResampled) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  constexpr float rate = 48000.0f;
  TestFolder folder;
  const test::SyntheticAmp amp = test::syntheticAmp();
  const SyntheticCapture capture = test::syntheticCapture(rate, amp);
  const CaptureRun run = runCapture(folder, capture, rate);
  ASSERT_NE(run.block, nullptr);
  EXPECT_TRUE(crcHolds(*run.block));
  expectLatencyIsTheDelay(amp, capture, rate, run.engine->lastReport().latency);
  expectSameBiquad(biquadAt(*run.block, 64), highPass40(rate));
  const std::vector<float> ampIr = irAt(*run.block, 0, 128), postIr = irAt(*run.block, 128, 2048);
  // The nonzero lengths agree with 128 × 44100 / 48000 = 117.6 and 2048 × 44100 / 48000 = 1881.6
  // taps rounded down: amp taps 0 to 116, post taps 0 to 1880.
  EXPECT_NE(ampIr[116], 0.0f);
  for (int i = 117; i < 128; ++i) EXPECT_EQ(ampIr[i], 0.0f) << i;
  EXPECT_NE(postIr[1880], 0.0f);
  // ASSERT stops at the first stray tap instead of reporting up to 167.
  for (int i = 1881; i < 2048; ++i) ASSERT_EQ(postIr[i], 0.0f) << i;
  // A looser bound than at 44.1 kHz.
  for (const float error : run.engine->lastReport().refinementErrors) EXPECT_LT(error, 0.05f);
}

// Two engines at once (nothing of one engine is shared with another), one
// given recordings that go on past 70 s with something else: only the first
// 70 s are read, and identical input gives identical bytes.
TEST(CloneEngineEndToEnd, EnginesRunningTogetherGiveTheSameBytesForRecordingsThatAgreeOverTheFirst70Seconds) {
  TestFolder folder;
  const SyntheticCapture capture = test::syntheticCapture(kLowRate, test::syntheticAmp());
  // 560000 samples; everything after them is replaced by the same noise in both signals of the
  // longer capture.
  const auto recorded = static_cast<std::ptrdiff_t>(70.0f * kLowRate);
  SyntheticCapture longer = capture;
  const std::vector<float> junk = test::noise(capture.input.size() - static_cast<std::size_t>(recorded), 5);
  std::copy(junk.begin(), junk.end(), longer.input.begin() + recorded);
  std::copy(junk.begin(), junk.end(), longer.output.begin() + recorded);
  // The same capture cut to exactly 70 s.
  const SyntheticCapture exact{std::vector<float>(capture.input.begin(), capture.input.begin() + recorded),
                               std::vector<float>(capture.output.begin(), capture.output.begin() + recorded)};

  const juce::File files[2][2] = {
      {writeMonoWav(folder.path(), "in70.wav", exact.input, kLowRate),
       writeMonoWav(folder.path(), "out70.wav", exact.output, kLowRate)},
      {writeMonoWav(folder.path(), "in71.wav", longer.input, kLowRate),
       writeMonoWav(folder.path(), "out71.wav", longer.output, kLowRate)}};
  std::unique_ptr<CloneBlock> blocks[2];
  // Each call owns its engine and writes only its own element of blocks, so the two threads share
  // only the read-only file table.
  auto clone = [&](int i) {
    const auto engine = engineAt(kLowRate);
    engine->setInputSignalPath(pathOf(files[i][0]));
    engine->setOutputSignalPath(pathOf(files[i][1]));
    blocks[i] = engine->startClone();
  };
  // One clone on a second thread while this thread runs the other.
  std::thread other(clone, 1);
  clone(0);
  other.join();
  ASSERT_NE(blocks[0], nullptr);
  ASSERT_NE(blocks[1], nullptr);
  // Byte-for-byte equality of the two whole blocks.
  EXPECT_TRUE(*blocks[0] == *blocks[1]);
}

TEST(CloneEngineEndToEnd, ShortIrModeGivesA512TapPostIrBehindPassThroughBiquads) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  TestFolder folder;
  const CaptureRun run =
      runCapture(folder, test::syntheticCapture(kLowRate, test::syntheticAmp()), kLowRate, /*shortIrMode=*/1);
  ASSERT_NE(run.block, nullptr);
  EXPECT_TRUE(crcHolds(*run.block));
  // Short-IR mode: field 132 reads 512, both biquads pass through, and the post IR's other 1536
  // slots are zero.
  EXPECT_EQ(u32At(*run.block, 132), 512u);
  expectSameBiquad(biquadAt(*run.block, 24), kPassThroughBiquad);
  expectSameBiquad(biquadAt(*run.block, 64), kPassThroughBiquad);
  EXPECT_EQ(run.engine->postIr().size(), 512u);
  // Taps from 640 to the end of the 2048-tap region.
  const std::vector<float> rest = irAt(*run.block, 128 + 512, 2048 - 512);
  EXPECT_EQ(largestMagnitude(rest), 0.0f);
}

// The host-driven build's engine keeps each new amp IR at its own level: a
// block of its own that still matches the amplifier.
TEST(CloneEngineEndToEnd, AnAmpIrGainOf1GivesAnotherBlockThatStillMatchesTheAmplifier) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  constexpr float rate = 44100.0f;
  TestFolder folder;
  const SyntheticCapture capture = test::syntheticCapture(rate, test::syntheticAmp());
  // Both runs use the same folder; the second overwrites in.wav and out.wav with the same samples.
  const CaptureRun scaled = runCapture(folder, capture, rate);
  const CaptureRun unscaled = runCapture(folder, capture, rate, 0, 1.0f);
  ASSERT_NE(scaled.block, nullptr);
  ASSERT_NE(unscaled.block, nullptr);
  EXPECT_TRUE(crcHolds(*unscaled.block));
  // Only the amp IR gain differs, yet the blocks differ, and the unscaled run still meets the
  // 0.025 refinement bound.
  EXPECT_FALSE(*scaled.block == *unscaled.block);
  for (const float error : unscaled.engine->lastReport().refinementErrors) EXPECT_LT(error, 0.025f);
}

TEST(CloneEngineEndToEnd, SilentOutputGivesNoBlock) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  TestFolder folder;
  SyntheticCapture capture = test::syntheticCapture(kLowRate, test::syntheticAmp());
  // With the output all zeros there is nothing to match, and startClone returns null.
  std::fill(capture.output.begin(), capture.output.end(), 0.0f);
  EXPECT_EQ(runCapture(folder, capture, kLowRate).block, nullptr);
}

}  // namespace
}  // namespace zr

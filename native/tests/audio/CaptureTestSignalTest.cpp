/*
 * Checks the generated capture test signal: its WAV file format, and where its bursts, onset,
 * silences, noise stretches and repeated frame sit. Its shape is measured with peak and RMS over
 * sample ranges. A resampled copy at several rates must still be accepted by the engine as its
 * input signal.
 */
#include "audio/CaptureTestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CaptureFixtures.h"
#include "TestFolder.h"
#include "ThreadSanitizer.h"
#include "audio/ZrKPA.h"
#include "link/TestWavFiles.h"

namespace zr {
namespace {

constexpr int s = kCaptureSignalRate;

// Peak magnitude over the half-open range [first, end).
float peakOf(const std::vector<float>& v, int first, int end) {
  float peak = 0.0f;
  for (int i = first; i < end; ++i) peak = std::max(peak, std::fabs(v[i]));
  return peak;
}

// RMS over the half-open range [first, end), summed in double precision.
double rmsOf(const std::vector<float>& v, int first, int end) {
  double sum = 0.0;
  for (int i = first; i < end; ++i) sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / (end - first));
}

TEST(CaptureTestSignal, IsAFileOf71SecondsMono24BitAt44100) {
  test::TestFolder folder;
  const juce::File file = folder.file("assets/wavs/nam_input_wav.wav");
  ASSERT_TRUE(writeCaptureTestSignal(file));
  const auto info = test::readWav(file);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->sampleRate, 44100.0);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->bitsPerSample, 24);
  // 71 s × 44100 = 3131100 mono samples.
  EXPECT_EQ(info->samples, 3131100);
  // Writing leaves no temporary .part file beside the result.
  EXPECT_FALSE(folder.file("assets/wavs/nam_input_wav.wav.part").exists());
}

TEST(CaptureTestSignal, HoldsWhatTheEngineReadsWhereItReadsItTheSameEveryTime) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  const std::vector<float> signal = makeCaptureTestSignal();
  ASSERT_EQ(signal.size(), 3131100u);
  // Two calls must produce identical samples.
  EXPECT_EQ(signal, makeCaptureTestSignal());

  // 50 bursts of 100 ms, each louder than the one before, none clipping.
  float previous = 0.0f;
  for (int k = 0; k < 50; ++k) {
    // Burst k covers samples k·s/10 to (k+1)·s/10. At s = 44100 that is 4410 samples, so burst 3
    // covers 13230 to 17640.
    const float peak = peakOf(signal, k * s / 10, (k + 1) * s / 10);
    EXPECT_GT(peak, previous) << k;
    previous = peak;
  }
  EXPECT_NEAR(peakOf(signal, 0, s / 10), 0.01f, 1e-4f);
  EXPECT_LT(previous, 0.9f);

  // Silence, the onset at 6 s, and silence between the noise stretches.
  EXPECT_EQ(peakOf(signal, 5 * s, 6 * s), 0.0f);
  const int onset = 6 * s;
  // The onset starts exactly at 6 s: the sample before it is silent and the first sample is
  // positive.
  EXPECT_EQ(signal[onset - 1], 0.0f);
  EXPECT_GT(signal[onset], 0.0f);
  EXPECT_EQ(signal[onset + kCaptureSignalOnsetLength / 2], kCaptureSignalOnsetPeak);
  EXPECT_EQ(peakOf(signal, onset, onset + kCaptureSignalOnsetLength), kCaptureSignalOnsetPeak);
  EXPECT_EQ(peakOf(signal, 21 * s, 23 * s), 0.0f);
  EXPECT_EQ(peakOf(signal, 28 * s, 30 * s), 0.0f);
  // The noise stretches lie between the silences checked above. The last range begins where the
  // repeated frame starts.
  for (const auto& [first, end] : {std::pair{6 * s + kCaptureSignalOnsetLength, 21 * s}, {23 * s, 28 * s}, {30 * s, 50 * s}, {50 * s, 71 * s}}) {
    EXPECT_NEAR(rmsOf(signal, first, end), kCaptureSignalDriveRms, 0.01) << first;
    EXPECT_LT(peakOf(signal, first, end), 0.9f) << first;
  }

  // From 50 s on, one 4410-sample frame over and over.
  for (int i = 50 * s + kCaptureSignalFrameLength; i < static_cast<int>(signal.size()); ++i)
    ASSERT_EQ(signal[i], signal[i - kCaptureSignalFrameLength]) << i;

  double sum = 0.0;
  for (float x : signal) sum += x;
  // The mean must be near zero, so the signal carries no DC offset.
  EXPECT_LT(std::fabs(sum / static_cast<double>(signal.size())), 1e-3);
}

class CaptureTestSignalAtRate : public ::testing::TestWithParam<float> {};

TEST_P(CaptureTestSignalAtRate, IsAcceptedByTheEngineOnceResampledAsTheCaptureWritesIt) {
  ZR_SKIP_SINGLE_THREADED_UNDER_TSAN();
  const float rate = GetParam();
  const std::vector<float> signal = test::resampled(makeCaptureTestSignal(), 44100.0f, rate);
  // At least 70 s must remain at every rate after resampling.
  EXPECT_GE(static_cast<float>(signal.size()) / rate, 70.0f);
  test::TestFolder folder;
  const juce::File wav = test::writeMonoWav(folder.path(), "signal.wav", signal, rate, 24);
  auto engine = std::make_unique<ZrKPA>();
  // The engine is initialised at the file's own rate before the path is set.
  engine->init(rate);
  engine->setInputSignalPath(wav.getFullPathName());
  EXPECT_TRUE(engine->inputReady());
}

// Names the instances after the rate, for example At48000.
INSTANTIATE_TEST_SUITE_P(, CaptureTestSignalAtRate, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace zr

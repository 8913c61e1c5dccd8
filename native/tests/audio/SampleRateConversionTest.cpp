/*
 * Tests convertSampleRate, which takes a juce buffer with source and target rates and returns a
 * new buffer through a pointer, leaving the input unchanged. Output length is the input length
 * scaled by the rate ratio and truncated. Equal rates copy every sample, the filter delay is
 * compensated, and level is kept. Streaming in blocks must match soxr's one-shot very-high-quality
 * result, and channels are converted alike. Unusable rates or lengths give an empty buffer that
 * keeps the channel count.
 */
#include <gtest/gtest.h>

#include <soxr.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestSignals.h"
#include "audio/SampleRateConversion.h"

namespace zr {
namespace {

// Channel ch gets amplitude 0.5/(ch+1), so channel 0 at 0.5 and channel 1 at 0.25 can be told
// apart after conversion.
juce::AudioBuffer<float> sine(int channels, int samples, float rate, float frequency = 1000.0f) {
  juce::AudioBuffer<float> buffer(channels, samples);
  for (int ch = 0; ch < channels; ++ch)
    for (int i = 0; i < samples; ++i)
      buffer.setSample(ch, i, (0.5f / static_cast<float>(ch + 1)) *
                                  std::sin(2.0f * juce::MathConstants<float>::pi * frequency * static_cast<float>(i) / rate));
  return buffer;
}

struct LengthCase {
  int samples;
  float from, to;
  int expected;
};

class ResampledLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ResampledLength, IsTheScaledLengthTruncated) {
  const LengthCase c = GetParam();
  const auto out = convertSampleRate(sine(2, c.samples, c.from), c.from, c.to);
  EXPECT_EQ(out->getNumChannels(), 2);
  EXPECT_EQ(out->getNumSamples(), c.expected);
}

// Worked examples: 128·44100/48000 = 117.6 gives 117; 2048 gives 1881.6 and so 1881;
// 44100·44100/96000 = 20258.4 gives 20258; a single sample gives 0.92 and so 0.
INSTANTIATE_TEST_SUITE_P(Rates, ResampledLength,
                         ::testing::Values(LengthCase{128, 48000, 44100, 117}, LengthCase{2048, 48000, 44100, 1881},
                                           LengthCase{44100, 96000, 44100, 20258}, LengthCase{1000, 22050, 44100, 2000},
                                           LengthCase{1, 48000, 44100, 0}, LengthCase{0, 48000, 44100, 0},
                                           LengthCase{500, 44100, 44100, 500}),
                         [](const auto& info) {
                           // Builds names such as 128From48000To44100 from each case.
                           return std::to_string(info.param.samples) + "From" +
                                  std::to_string(static_cast<int>(info.param.from)) + "To" +
                                  std::to_string(static_cast<int>(info.param.to));
                         });

TEST(SampleRateConversion, EqualRatesCopyEverySampleExactly) {
  const auto in = sine(2, 777, 44100);
  const auto out = convertSampleRate(in, 44100, 44100);
  ASSERT_EQ(out->getNumSamples(), 777);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 777; ++i) ASSERT_EQ(out->getSample(ch, i), in.getSample(ch, i));
}

TEST(SampleRateConversion, InputIsLeftUntouchedAndOwnedByTheCaller) {
  const auto in = sine(1, 4800, 48000);
  const auto copy = in;
  const auto out = convertSampleRate(in, 48000, 44100);
  for (int i = 0; i < 4800; ++i) ASSERT_EQ(in.getSample(0, i), copy.getSample(0, i));
}

TEST(SampleRateConversion, KeepsLevelAndAddsNoDelay) {
  // An impulse at 10 ms must come out at 10 ms: the filter's delay is
  // compensated.
  juce::AudioBuffer<float> impulse(1, 4800);
  impulse.clear();
  // Sample 480 is 10 ms at 48 kHz, and 10 ms at 44.1 kHz is sample 441.
  impulse.setSample(0, 480, 1.0f);
  const auto out = convertSampleRate(impulse, 48000, 44100);
  int peakAt = 0;
  for (int i = 1; i < out->getNumSamples(); ++i)
    if (std::abs(out->getSample(0, i)) > std::abs(out->getSample(0, peakAt))) peakAt = i;
  EXPECT_NEAR(peakAt, 441, 1);

  const auto tone = convertSampleRate(sine(2, 48000, 48000), 48000, 44100);
  // The measurement skips the first 1000 samples; the expected levels 0.5 and 0.25 are the
  // per-channel amplitudes from sine().
  EXPECT_NEAR(tone->getMagnitude(0, 1000, 40000), 0.5f, 0.005f);
  EXPECT_NEAR(tone->getMagnitude(1, 1000, 40000), 0.25f, 0.005f);
}

// The conversion streams the signal through the resampler in blocks; the
// result is the resampler's answer for the whole signal at once.
TEST(SampleRateConversion, LongSignalInBlocksGivesTheOneShotResult) {
  for (const auto& [from, to] : {std::pair{44100.0f, 48000.0f}, {44100.0f, 8000.0f}, {48000.0f, 96000.0f}}) {
    const std::vector<float> in = test::noise(100000, 3);
    juce::AudioBuffer<float> buffer(1, static_cast<int>(in.size()));
    std::copy(in.begin(), in.end(), buffer.getWritePointer(0));
    const auto out = convertSampleRate(buffer, from, to);

    std::vector<float> oneShot(static_cast<std::size_t>(out->getNumSamples()));
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    std::size_t made = 0;
    // soxr_oneshot returns null on success; float32 interleaved at VHQ quality is the reference
    // the streamed result must match to 1e-6.
    ASSERT_EQ(soxr_oneshot(from, to, 1, in.data(), in.size(), nullptr, oneShot.data(), oneShot.size(), &made, &io,
                           &quality, nullptr),
              nullptr);
    // The size comes from convertSampleRate, so this also checks that the one-shot conversion
    // produces exactly that length.
    ASSERT_EQ(made, oneShot.size());
    for (std::size_t i = 0; i < oneShot.size(); ++i) ASSERT_NEAR(out->getSample(0, static_cast<int>(i)), oneShot[i], 1e-6f) << from << " to " << to << " at " << i;
  }
}

TEST(SampleRateConversion, ChannelsAreResampledAlike) {
  juce::AudioBuffer<float> twins(2, 3000);
  const auto mono = sine(1, 3000, 96000);
  twins.copyFrom(0, 0, mono, 0, 0, 3000);
  twins.copyFrom(1, 0, mono, 0, 0, 3000);
  const auto out = convertSampleRate(twins, 96000, 44100);
  // Exact equality: identical input channels must come out identical.
  for (int i = 0; i < out->getNumSamples(); ++i) ASSERT_EQ(out->getSample(0, i), out->getSample(1, i));
}

struct UnusableCase {
  const char* name;
  int samples;
  float from, to;
};

class UnusableConversion : public ::testing::TestWithParam<UnusableCase> {};

// Rates and lengths come from files: nonsense gives nothing, never an
// allocation of gigabytes or a length that wrapped.
TEST_P(UnusableConversion, GivesAnEmptyBufferWithTheChannels) {
  const UnusableCase c = GetParam();
  // The buffer is always built at 48 kHz; only the stated rates vary.
  const auto out = convertSampleRate(sine(2, c.samples, 48000), c.from, c.to);
  EXPECT_EQ(out->getNumChannels(), 2);
  EXPECT_EQ(out->getNumSamples(), 0);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// OneHertzSource would scale 50000 samples to 2,205,000,000, past the int range, and
// RateAboveTheHighest asks for 800 kHz, past the highest accepted rate.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableConversion,
    ::testing::Values(UnusableCase{"ZeroSourceRate", 100, 0, 44100}, UnusableCase{"NegativeTargetRate", 100, 48000, -1},
                      UnusableCase{"InfiniteSourceRate", 100, kInf, 44100},
                      UnusableCase{"InfiniteTargetRate", 100, 48000, kInf},
                      UnusableCase{"NaNSourceRate", 100, kNaN, 44100}, UnusableCase{"NaNTargetRate", 100, 48000, kNaN},
                      UnusableCase{"OneHertzSource", 50000, 1, 44100},
                      UnusableCase{"RateAboveTheHighest", 100, 48000, 800000},
                      // 8 kHz -> 768 kHz of a million samples: 96 million, above the cap.
                      UnusableCase{"AbsurdRatio", 1000000, 8000, 768000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zr

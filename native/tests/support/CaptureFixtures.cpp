/*
 * Builds a known amplifier and records signals through the engine's own passes. syntheticAmp fills
 * the two impulse responses. renderThroughAmp runs a copy of the input through the model chain,
 * then the cabinet convolution, then delays the result by the amp's delay. syntheticCapture feeds
 * it the capture test signal, resampled first when the rate is not kCaptureSignalRate. The buffer
 * helpers copy samples into a one-channel JUCE buffer before converting or writing them.
 */
#include "CaptureFixtures.h"

#include <algorithm>
#include <cmath>

#include "TestSignals.h"
#include "audio/CaptureTestSignal.h"
#include "audio/SampleRateConversion.h"
#include "link/TestWavFiles.h"

namespace zr::test {

SyntheticAmp syntheticAmp() {
  SyntheticAmp amp;
  // A direct path, a bass cut around 600 Hz and a little ringing treble.
  amp.ampIr.assign(128, 0.0f);
  for (int n = 0; n < 128; ++n) {
    const float t = static_cast<float>(n);
    // Tap 0 is 1 − 0.08 = 0.92. Each later tap adds a slow negative decay (time constant 12 taps)
    // to a cosine at 2.2 radians a sample that decays over 3 taps.
    amp.ampIr[n] = -0.08f * std::exp(-t / 12.0f) + (n > 0 ? 0.25f * std::exp(-t / 3.0f) * std::cos(2.2f * t) : 1.0f);
  }
  // A strong first reflection and a decaying, darkened noise tail.
  const std::vector<float> tail = noise(2048, 23);
  amp.cabinetIr.assign(2048, 0.0f);
  for (int n = 0; n < 2048; ++n) {
    // A three-tap moving average. Taps before the start count as zero but the sum is still divided
    // by 3, so tap 0 is tail[0] / 3.
    const float smoothedTail = (tail[n] + (n > 0 ? tail[n - 1] : 0.0f) + (n > 1 ? tail[n - 2] : 0.0f)) / 3.0f;
    // Tap 0 is 0.35 × (1 + 0.6 × tail[0] / 3). The noise part falls by a factor e every 250 taps.
    amp.cabinetIr[n] = 0.35f * ((n == 0 ? 1.0f : 0.0f) + 0.6f * std::exp(-static_cast<float>(n) / 250.0f) * smoothedTail);
  }
  return amp;
}

std::vector<float> renderThroughAmp(const SyntheticAmp& amp, const std::vector<float>& input, float sampleRate) {
  std::vector<float> out = input;
  ModelChain chain;
  chain.pre = kPassThroughBiquad;
  // The pre filter passes the signal unchanged. The post filter is the 40 Hz high-pass designed at
  // the render rate, so it must be rebuilt per rate.
  chain.post = highPass40(sampleRate);
  chain.curve = amp.curve;
  const int count = static_cast<int>(out.size());
  modelPass(chain, amp.ampIr, out.data(), count);
  convolvePass(amp.cabinetIr, out.data(), count);
  // The delay is clamped to the signal length so the rotate and fill stay inside the buffer. With
  // delay 37 and 1000 samples, the last 37 samples rotate to the front and are zeroed, so the
  // output is shifted by 37 and its tail is cut off.
  const auto delay = static_cast<std::ptrdiff_t>(std::min<std::size_t>(amp.delay, out.size()));
  std::rotate(out.begin(), out.end() - delay, out.end());
  std::fill(out.begin(), out.begin() + delay, 0.0f);
  return out;
}

SyntheticCapture syntheticCapture(float sampleRate, const SyntheticAmp& amp) {
  SyntheticCapture capture;
  capture.input = makeCaptureTestSignal();
  // The rates are compared exactly, so only a rate other than kCaptureSignalRate pays for
  // resampling.
  if (sampleRate != static_cast<float>(kCaptureSignalRate))
    capture.input = resampled(capture.input, static_cast<float>(kCaptureSignalRate), sampleRate);
  capture.output = renderThroughAmp(amp, capture.input, sampleRate);
  return capture;
}

std::vector<float> resampled(const std::vector<float>& samples, float fromRate, float toRate) {
  juce::AudioBuffer<float> buffer(1, static_cast<int>(samples.size()));
  std::copy(samples.begin(), samples.end(), buffer.getWritePointer(0));
  const auto out = convertSampleRate(buffer, fromRate, toRate);
  // The length comes from the converted buffer, not the input, since conversion changes the sample
  // count. Only channel 0 is copied out.
  return std::vector<float>(out->getReadPointer(0), out->getReadPointer(0) + out->getNumSamples());
}

juce::File writeMonoWav(const juce::File& folder, const juce::String& name, const std::vector<float>& samples,
                        double sampleRate, int bits) {
  juce::AudioBuffer<float> buffer(1, static_cast<int>(samples.size()));
  std::copy(samples.begin(), samples.end(), buffer.getWritePointer(0));
  const juce::File file = folder.getChildFile(name);
  writeWav(file, buffer, sampleRate, bits);
  return file;
}

}  // namespace zr::test

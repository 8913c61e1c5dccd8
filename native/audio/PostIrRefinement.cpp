/*
 * Adjusts a post impulse response so that the model's averaged spectrum follows the recorded
 * output's, then sets its level. refinePostIr passes the window's input through modelPass and
 * convolvePass, and sums whole 100 ms frames of that result and of the output. It compares their
 * smoothed direct-Fourier magnitudes, and the clamped ratio becomes a 256-tap minimum-phase filter
 * convolved into the post IR.
 */
#include "audio/PostIrRefinement.h"

#include <algorithm>
#include <cmath>

#include "audio/FrequencyAxes.h"
#include "audio/FourierMath.h"
#include "audio/FrequencyTools.h"

namespace zr {

namespace {

// Bounds on the correction ratio, 20 dB either way.
constexpr float kQMin = 0.1f;
constexpr float kQMax = 10.0f;

// The sample-wise sum of the whole frames of `frameLength` in `length`
// samples, its mean removed, Hamming-windowed.
std::vector<float> windowedFrameSum(const float* samples, int length, int frameLength,
                                    const std::vector<float>& window) {
  std::vector<float> sum(static_cast<std::size_t>(frameLength), 0.0f);
  // Integer division: a trailing partial frame is left out, and fewer samples than one frame leave
  // the sum all zeros.
  const int frames = length / frameLength;
  for (int j = 0; j < frames; ++j)
    for (int i = 0; i < frameLength; ++i) sum[i] += samples[j * frameLength + i];
  float total = 0.0f;
  for (float v : sum) total += v;
  const float mean = total / static_cast<float>(frameLength);
  for (int i = 0; i < frameLength; ++i) sum[i] = (sum[i] - mean) * window[i];
  return sum;
}

std::vector<float> smoothedOnMelScale(const std::vector<float>& magnitude, const std::vector<float>& axis, int n) {
  std::vector<float> out(static_cast<std::size_t>(n)), frequency(static_cast<std::size_t>(n));
  downSampleSmoothFreq(magnitude.data(), axis.data(), static_cast<int>(magnitude.size()), n, out.data(),
                       frequency.data());
  return out;
}

float energy(const float* samples, int count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += samples[i] * samples[i];
  return sum;
}

}  // namespace

std::vector<float> frameMagnitudes(const float* frame, int length, int binCount) {
  const CircleTable circle = circleTable(length);
  std::vector<float> magnitudes(static_cast<std::size_t>(binCount));
  for (int k = 0; k < binCount; ++k) {
    float re = 0.0f, im = 0.0f;
    // index steps through i * k mod length by adding k and wrapping once, which suffices while k <
    // length: length 10 and k 4 give 0, 4, 8, 2, 6.
    for (int i = 0, index = 0; i < length; ++i, index = index + k >= length ? index + k - length : index + k) {
      re += frame[i] * circle.cosines[index];
      im -= frame[i] * circle.sines[index];
    }
    magnitudes[k] = std::sqrt(re * re + im * im);
  }
  return magnitudes;
}

void refinePostIr(ModelChain& chain, const SignalWindow& window, std::span<const float> ampIr,
                  std::vector<float>& postIr, float sampleRate) {
  // At 48 kHz a frame is 4800 samples and bins is 2401, the bins from 0 to half the sample rate.
  const int frameLength = static_cast<int>(std::ceil(sampleRate * 0.1f));
  const int bins = static_cast<int>(frameLength * 0.5 + 1);
  const int length = window.length;

  std::vector<float> y0(window.input, window.input + length);
  modelPass(chain, ampIr, y0.data(), length);
  // y0 keeps the model output without the post IR for the level match at the end.
  std::vector<float> y = y0;
  convolvePass(postIr, y.data(), length);

  const std::vector<float> hamming = hammingWindow(frameLength);
  const std::vector<float> axis = linearAxis(0.0f, sampleRate / 2.0f, bins);
  const std::vector<float> modelSpectrum = smoothedOnMelScale(
      frameMagnitudes(windowedFrameSum(y.data(), length, frameLength, hamming).data(), frameLength, bins), axis, bins);
  const std::vector<float> outputSpectrum = smoothedOnMelScale(
      frameMagnitudes(windowedFrameSum(window.output, length, frameLength, hamming).data(), frameLength, bins), axis,
      bins);

  std::vector<float> q(static_cast<std::size_t>(bins));
  for (int k = 0; k < bins; ++k) q[k] = std::clamp(magnitudeRatio(outputSpectrum[k], modelSpectrum[k]), kQMin, kQMax);
  std::vector<float> smoothed(q.size());
  // The last argument is a tenth of the bin count, 240 of 2401 at 48 kHz; the result is clamped
  // again so the response stays within 0.1 to 10.
  smoothdata(q.data(), smoothed.data(), bins, static_cast<int>(bins * 0.1));
  for (float& v : smoothed) v = std::clamp(v, kQMin, kQMax);

  const std::vector<float> correctionResponse = smoothedOnMelScale(smoothed, axis, kPostIrCorrectionTaps);
  std::vector<float> correction(kPostIrCorrectionTaps);
  minPhaseIR(correctionResponse.data(), kPostIrCorrectionTaps, kPostIrCorrectionTaps, correction.data());

  // The first taps of the full convolution, mean removed.
  const int taps = static_cast<int>(postIr.size());
  std::vector<float> corrected(postIr.size(), 0.0f);
  // Only the first taps outputs of the convolution are kept, so the post IR keeps its length:
  // corrected[0] is postIr[0] * correction[0].
  for (int i = 0; i < taps; ++i) {
    float sum = 0.0f;
    for (int k = std::max(0, i - kPostIrCorrectionTaps + 1); k <= i; ++k) sum += postIr[k] * correction[i - k];
    corrected[i] = sum;
  }
  float total = 0.0f;
  for (float v : corrected) total += v;
  const float mean = total / static_cast<float>(taps);
  for (float& v : corrected) v -= mean;
  postIr = std::move(corrected);

  convolvePass(postIr, y0.data(), length);
  // Convolution is linear, so scaling the taps by sqrt(output energy / model energy) makes the two
  // energies equal: 4 against 1 gives a scale of 2.
  const float scale = std::sqrt(energy(window.output, length)) / std::sqrt(energy(y0.data(), length));
  for (float& tap : postIr) tap *= scale;
}

}  // namespace zr

/*
 * Spectral tools of the capture: transfer estimates from averaged segment cross- and auto-spectra,
 * Gaussian smoothing, linear interpolation, smoothing on a mel grid, and minimum-phase impulse
 * responses by the real cepstrum. The TransferEstimator constructor checks the sizes, lays out 50
 * % overlapping segment starts and transforms the output's segments once. Each estimate then
 * transforms only the input's segments at the same starts and pairs them by index with the stored
 * spectra. downSampleSmoothFreq chains smoothdata and interp1 through dB levels on mel and linear
 * axes.
 */
#include "audio/FrequencyTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "audio/FrequencyAxes.h"
#include "audio/RealFft.h"
#include "audio/FourierMath.h"

namespace zr {
namespace {

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int log2Of(int powerOfTwo) {
  int order = 0;
  while ((1 << order) < powerOfTwo) ++order;
  return order;
}

// The frequencies of a mel grid from the first to the last frequency; its
// ends are exactly those frequencies.
std::vector<float> melGridFrequencies(const std::vector<float>& melGrid, float first, float last) {
  std::vector<float> hz(melGrid.size());
  for (std::size_t i = 0; i < melGrid.size(); ++i) hz[i] = melToHz(melGrid[i]);
  hz.front() = first;
  hz.back() = last;
  return hz;
}

std::vector<float> smoothed(const std::vector<float>& in, int width) {
  std::vector<float> out(in.size());
  smoothdata(in.data(), out.data(), static_cast<int>(in.size()), width);
  return out;
}

std::vector<float> interpolated(const std::vector<float>& x, const std::vector<float>& y,
                                const std::vector<float>& xq) {
  std::vector<float> out(xq.size());
  interp1(x.data(), static_cast<int>(x.size()), y.data(), xq.data(), static_cast<int>(xq.size()), out.data());
  return out;
}

}  // namespace

void tfestimate(const float* x, const float* y, int length, int segmentLength, int fftSize, int binCount,
                float* magnitudeOut, float* frequencyOut, float sampleRate) {
  // Gives |Pxy| / Pxx with x as the input and y as the output, so a y equal to x gives about 1 in
  // each bin.
  TransferEstimator(y, length, segmentLength, fftSize, binCount, sampleRate).estimate(x, magnitudeOut, frequencyOut);
}

TransferEstimator::TransferEstimator(const float* y, int length, int segmentLength, int fftSize, int binCount,
                                     float sampleRate)
    : segmentLength_(segmentLength),
      fftSize_(fftSize),
      binCount_(binCount),
      sampleRate_(sampleRate),
      usable_(isPowerOfTwo(fftSize) && fftSize >= 2 && binCount == fftSize / 2 + 1 && segmentLength >= 2 &&
              length >= segmentLength) {
  // With unusable sizes the estimator stays empty, and estimate then writes nothing to its
  // outputs.
  if (!usable_) return;
  fft_ = std::make_unique<RealFft>(log2Of(fftSize));
  window_ = hammingWindow(segmentLength);

  // 50 % overlap; the last start is pulled back to the end.
  const int hop = segmentLength - static_cast<int>(static_cast<float>(segmentLength) * 0.5f);
  // With length 11, segments of 4 and a hop of 2, the starts are 0, 2, 4, 6 and then 7, which is
  // pulled back so that segment ends at the signal's end.
  for (int start = 0;;) {
    bool last = false;
    if (start > length - segmentLength) {
      start = length - segmentLength;
      last = true;
    }
    starts_.push_back(start);
    start += hop;
    if (last || start >= length) break;
  }

  std::vector<float> spectrum(2 * static_cast<std::size_t>(fftSize));
  ySpectra_.reserve(starts_.size());
  for (int start : starts_) {
    segmentSpectrum(y + start, spectrum);
    // Only the first binCount bins are kept, read as interleaved real and imaginary pairs.
    ySpectra_.emplace_back(spectrum.begin(), spectrum.begin() + 2 * binCount);
  }
}

TransferEstimator::~TransferEstimator() = default;

// Scaled, mean-free, windowed, folded into fftSize points and transformed.
void TransferEstimator::segmentSpectrum(const float* source, std::vector<float>& spectrum) const {
  float sum = 0.0f;
  // Samples are scaled by 1000 and the mean is removed before windowing; the scale cancels in
  // |Pxy| / Pxx apart from the guard.
  for (int i = 0; i < segmentLength_; ++i) sum += source[i] * 1000.0f;
  const float mean = sum / static_cast<float>(segmentLength_);
  std::fill(spectrum.begin(), spectrum.end(), 0.0f);
  // A segment longer than fftSize wraps around: with 6000 samples and 2048 points, sample 2048
  // adds into index 0.
  for (int i = 0; i < segmentLength_; ++i) spectrum[i % fftSize_] += (source[i] * 1000.0f - mean) * window_[i];
  fft_->forward(spectrum.data());
}

void TransferEstimator::estimate(const float* x, float* magnitudeOut, float* frequencyOut) const {
  if (!usable_) return;
  std::vector<float> xSpectrum(2 * static_cast<std::size_t>(fftSize_));
  std::vector<float> pxx(static_cast<std::size_t>(binCount_), 0.0f);
  std::vector<float> pxyRe(pxx.size(), 0.0f), pxyIm(pxx.size(), 0.0f);
  for (std::size_t s = 0; s < starts_.size(); ++s) {
    segmentSpectrum(x + starts_[s], xSpectrum);
    const std::vector<float>& ySpectrum = ySpectra_[s];
    for (int k = 0; k < binCount_; ++k) {
      const float xr = xSpectrum[2 * k], xi = xSpectrum[2 * k + 1];
      const float yr = ySpectrum[2 * k], yi = ySpectrum[2 * k + 1];
      // Pxy accumulates conj(X) Y, which is (xr - i xi)(yr + i yi).
      pxx[k] += xr * xr + xi * xi;
      pxyRe[k] += xr * yr + xi * yi;
      pxyIm[k] += xr * yi - xi * yr;
    }
  }
  for (int k = 0; k < binCount_; ++k) {
    magnitudeOut[k] = std::sqrt(pxyRe[k] * pxyRe[k] + pxyIm[k] * pxyIm[k]) / (pxx[k] + kMagnitudeGuard);
    frequencyOut[k] = static_cast<float>(k) / static_cast<float>(fftSize_) * sampleRate_;
  }
}

void smoothdata(const float* in, float* out, int count, int width) {
  width = std::max(width, 1);
  if (width == 1) {
    std::copy(in, in + std::max(count, 0), out);
    return;
  }
  // Width 5 gives half = 2 and centre 3, so z runs over -2 to 2, a Gaussian with a standard
  // deviation of width / 5 samples. An even width fills only its first width slots, and the last
  // of the 2 * half + 1 slots stays 0.
  const int half = ((width | 1) - 1) / 2;
  const double centre = std::ceil(width / 2.0);
  std::vector<double> weights(static_cast<std::size_t>(2 * half + 1), 0.0);
  double total = 0.0;
  for (int i = 0; i < width; ++i) {
    const double z = (i + 1 - centre) * 5.0 / width;
    weights[width - 1 - i] = std::exp(-0.5 * z * z);
    total += weights[width - 1 - i];
  }
  // The weights are scaled to sum to 10^6, which the interior output undoes with the fixed 1e-6.
  for (int i = 0; i < width; ++i) weights[i] *= 1e6 / total;

  for (int k = 0; k < count; ++k) {
    double sum = 0.0;
    double used = 0.0;
    for (int j = -half; j <= half; ++j) {
      if (k + j < 0 || k + j >= count) continue;
      sum += in[k + j] * weights[j + half];
      used += weights[j + half];
    }
    // Near either end only the weights that fall inside are summed, and the sum is divided by
    // their total so the output stays normalised.
    const bool inside = k >= half && k < count - half;
    out[k] = static_cast<float>(inside ? sum * 1e-6 : sum / used);
  }
}

void interp1(const float* x, int xCount, const float* y, const float* xq, int qCount, float* out) {
  for (int q = 0; q < qCount; ++q) {
    const float query = xq[q];
    // A query below the first x, or a NaN query, gets FLT_MAX; an empty axis gives FLT_MAX for
    // every query.
    if (xCount <= 0 || !(query >= x[0])) {
      out[q] = FLT_MAX;
      continue;
    }
    // The nearest point at or below the query; on equal distances the
    // first, which on a rising axis sits just before.
    int i = static_cast<int>(std::upper_bound(x, x + xCount, query) - x) - 1;
    while (i > 0 && query - x[i - 1] == query - x[i]) --i;
    if (xCount == 1) {
      out[q] = y[0];
      continue;
    }
    // Queries at or past the last point use the last segment and so extrapolate: with x = {0, 1,
    // 2}, y = {0, 10, 30} and query 3, line is 1, slope is 20 and the result is 50.
    const int line = std::min(i, xCount - 2);
    const float slope = (y[line + 1] - y[line]) / (x[line + 1] - x[line]);
    const float intercept = y[line] - x[line] * slope;
    out[q] = slope * query + intercept;
  }
}

void downSampleSmoothFreq(const float* magnitude, const float* frequency, int count, int n, float* magnitudeOut,
                          float* frequencyOut) {
  if (count < 2 || n < 2) return;
  const float first = frequency[0];
  const float last = frequency[count - 1];
  const std::vector<float> axis(frequency, frequency + count);
  const std::vector<float> melGrid = linearAxis(hzToMel(first), hzToMel(last), count);
  const std::vector<float> melGridN = linearAxis(melGrid.front(), melGrid.back(), n);
  const std::vector<float> melHz = melGridFrequencies(melGrid, first, last);
  const std::vector<float> melHzN = melGridFrequencies(melGridN, first, last);
  const std::vector<float> linearHz = linearAxis(first, last, n);

  std::vector<float> levels(static_cast<std::size_t>(count));
  // Levels are in dB, so the smoothing averages logarithms; a magnitude of 0.1 becomes -20.
  for (int i = 0; i < count; ++i) levels[i] = 20.0f * std::log10(magnitude[i]);
  levels = smoothed(levels, static_cast<int>(count * 0.002));
  // Resampled onto frequencies evenly spaced in mel, so the next smoothing has a constant width in
  // mel.
  levels = interpolated(axis, levels, melHz);
  // The width grows with the reduction: going from 1025 to 128 points gives 2 * 8 = 16, and
  // keeping 1025 gives 2.
  levels = smoothed(levels, 2 * (count / n));
  // When the counts match, the two mel grids are the same points, so this step is skipped.
  if (count != n) levels = interpolated(melGrid, levels, melGridN);
  // Maps back from the mel-spaced frequencies to n evenly stepped ones from first to last.
  levels = interpolated(melHzN, levels, linearHz);

  for (int i = 0; i < n; ++i) {
    magnitudeOut[i] = std::pow(10.0f, 0.05f * levels[i]);
    frequencyOut[i] = linearHz[i];
  }
}

void minPhaseIR(const float* magnitude, int count, int length, float* irOut) {
  if (count < 2 || length < 1) return;
  // The full even spectrum has 2 count - 2 points: 1025 bins give 2048, and 128 give 254.
  const int n = 2 * count - 2;
  const CircleTable circle = circleTable(n);
  const float invN = 1.0f / static_cast<float>(n);

  // The full even spectrum, floored 100 dB below its peak, in natural log.
  std::vector<float> logMagnitude(static_cast<std::size_t>(n));
  for (int k = 0; k < count; ++k) logMagnitude[k] = magnitude[k];
  for (int k = count; k < n; ++k) logMagnitude[k] = magnitude[n - k];
  // The floor sits 100 dB below the peak, so the logarithm never sees 0 from a zero bin.
  const float floor = 1e-5f * *std::max_element(logMagnitude.begin(), logMagnitude.end());
  for (float& v : logMagnitude) v = std::log(std::max(v, floor) + kMagnitudeGuard);

  // Real cepstrum by the inverse transform.
  std::vector<float> cepRe(static_cast<std::size_t>(n)), cepIm(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    float re = 0.0f, im = 0.0f;
    // index advances by j modulo n, so it equals (j k) mod n without forming the product.
    for (int k = 0, index = 0; k < n; ++k, index = index + j >= n ? index + j - n : index + j) {
      re += logMagnitude[k] * circle.cosines[index];
      im += logMagnitude[k] * circle.sines[index];
    }
    cepRe[j] = invN * re;
    cepIm[j] = invN * im;
  }

  // Folded onto the causal half: what makes the phase minimal.
  std::vector<float> foldRe(static_cast<std::size_t>(count)), foldIm(static_cast<std::size_t>(count));
  foldRe[0] = cepRe[0];
  foldIm[0] = cepIm[0];
  // Terms 1 to count - 2 gain their mirror terms and the anticausal half is dropped; terms 0 and
  // count - 1 stay single.
  for (int m = 1; m < count - 1; ++m) {
    foldRe[m] = cepRe[m] + cepRe[n - m];
    foldIm[m] = cepIm[m] + cepIm[n - m];
  }
  foldRe[count - 1] = cepRe[count - 1];
  foldIm[count - 1] = -cepIm[count - 1];

  // Its spectrum, exponentiated: the minimum-phase spectrum.
  std::vector<float> phaseRe(static_cast<std::size_t>(n)), phaseIm(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    float re = 0.0f, im = 0.0f;
    for (int k = 0, index = 0; k < count; ++k, index = index + j >= n ? index + j - n : index + j) {
      re += foldRe[k] * circle.cosines[index] + foldIm[k] * circle.sines[index];
      im += foldIm[k] * circle.cosines[index] - foldRe[k] * circle.sines[index];
    }
    // re is the log magnitude and im is the phase, so exp gives the gain and cos/sin give the
    // angle of the minimum-phase spectrum.
    const float gain = std::exp(re);
    phaseRe[j] = gain * std::cos(im);
    phaseIm[j] = gain * std::sin(im);
  }

  // Back to time; the real part is the response.
  std::vector<float> response(static_cast<std::size_t>(n));
  float energy = 0.0f;
  for (int j = 0; j < n; ++j) {
    float re = 0.0f;
    for (int k = 0, index = 0; k < n; ++k, index = index + j >= n ? index + j - n : index + j)
      re += phaseRe[k] * circle.cosines[index] - phaseIm[k] * circle.sines[index];
    response[j] = invN * re;
    energy += response[j] * response[j];
  }

  const int kept = std::min(length, n);
  std::fill(irOut, irOut + length, 0.0f);
  std::copy(response.begin(), response.begin() + kept, irOut);
  float sum = 0.0f;
  for (int i = 0; i < length; ++i) sum += irOut[i];
  // The mean of the taps is removed, so the kept taps sum to about 0.
  const float mean = sum / static_cast<float>(length);
  float keptEnergy = 0.0f;
  for (int i = 0; i < length; ++i) {
    irOut[i] -= mean;
    keptEnergy += irOut[i] * irOut[i];
  }
  if (keptEnergy > 0.0f) {
    // Rescales so the kept taps carry the energy of the full n-point response; an all-zero result
    // is left as it is.
    const float scale = std::sqrt(energy) / std::sqrt(keptEnergy);
    for (int i = 0; i < length; ++i) irOut[i] *= scale;
  }
}

}  // namespace zr

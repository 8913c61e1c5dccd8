#pragma once
// The capture's spectral tools: transfer-function estimate by averaged cross
// spectra, Gaussian smoothing, piecewise-linear interpolation, smoothing of a
// magnitude response on the mel scale, and the minimum-phase impulse
// response of a magnitude response. All work in single precision and
// allocate their scratch memory per call; none reports errors.
//
// Thread safety: reentrant; callable from any thread.

#include <memory>
#include <vector>

namespace zr {

class RealFft;

// Magnitude of the transfer function from x to y (both `length` samples) by
// Welch's method: Hamming segments of `segmentLength` with 50 % overlap,
// scaled by 1000 and with their own mean removed, folded into `fftSize`
// points when longer, |Pxy| / (Pxx + 2^-23). Writes `binCount` magnitudes and
// their frequencies (k * sampleRate / fftSize). Does nothing unless
// binCount = fftSize / 2 + 1, fftSize is a power of two, 2 <= segmentLength
// <= length.
void tfestimate(const float* x, const float* y, int length, int segmentLength, int fftSize, int binCount,
                float* magnitudeOut, float* frequencyOut, float sampleRate);

// tfestimate against one y for many x: y's segment spectra are taken once,
// and each estimate gives exactly what tfestimate gives for its x. Holds
// 2 * binCount floats per segment. One thread at a time per object.
class TransferEstimator {
 public:
  TransferEstimator(const float* y, int length, int segmentLength, int fftSize, int binCount, float sampleRate);
  ~TransferEstimator();
  TransferEstimator(const TransferEstimator&) = delete;
  TransferEstimator& operator=(const TransferEstimator&) = delete;

  // `x` has the length given at construction. Outputs untouched when
  // tfestimate would leave them so.
  void estimate(const float* x, float* magnitudeOut, float* frequencyOut) const;

 private:
  void segmentSpectrum(const float* source, std::vector<float>& spectrum) const;

  int segmentLength_;
  int fftSize_;
  int binCount_;
  float sampleRate_;
  bool usable_;
  std::unique_ptr<RealFft> fft_;
  std::vector<float> window_;
  std::vector<int> starts_;               // of each segment
  std::vector<std::vector<float>> ySpectra_;  // per segment, bins 0 to binCount - 1 as (re, im)
};

// Gaussian moving average over `width` points (standard deviation width / 5)
// into a separate array; an even width leans one point towards the past.
// Near the ends the window shrinks and is renormalised. A width below 1 acts
// as 1, which copies.
void smoothdata(const float* in, float* out, int count, int width);

// Reads the piecewise-linear function through (x, y) (x rising) at the
// `qCount` points `xq`: the line from the nearest point at or below each
// query, extended beyond the last point; a query below x[0] (or with no
// points) gives the largest finite float.
void interp1(const float* x, int xCount, const float* y, const float* xq, int qCount, float* out);

// Smooths `count` linear magnitudes on a rising frequency axis in decibels
// on the mel scale and resamples them to `n` magnitudes on a linear axis from
// the first to the last input frequency, which goes to `frequencyOut`. Does
// nothing unless count and n are at least 2.
void downSampleSmoothFreq(const float* magnitude, const float* frequency, int count, int n, float* magnitudeOut,
                          float* frequencyOut);

// The first `length` taps of the minimum-phase impulse response whose
// magnitude (bins 0 to Nyquist, `count` >= 2 of them) is given, by the real
// cepstrum with direct transforms of 2 * count - 2 points; the mean is
// removed and the taps keep the full response's energy.
void minPhaseIR(const float* magnitude, int count, int length, float* irOut);

}  // namespace zr

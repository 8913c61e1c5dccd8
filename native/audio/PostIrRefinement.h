#pragma once
// The capture's last estimation step: a correction of the post IR measured
// on a stretch of the test signal that repeats every 100 ms, by summing
// frames of one period, and the level match of the whole model to the
// recorded output.
//
// Thread safety: reentrant; the ModelChain passed in is used by one thread
// at a time. Allocates; nothing here is real-time.

#include <span>
#include <vector>

#include "audio/CloneChain.h"
#include "audio/FilterEstimation.h"

namespace zr {

inline constexpr int kPostIrCorrectionTaps = 256;

// Corrects `postIr` in place over `window`: frames of T = ceil(sampleRate *
// 0.1) samples of the model and of the output are summed, their spectra
// compared, and the smoothed ratio (clamped to 0.1 ... 10) applied as a
// 256-tap minimum-phase filter; then the post IR's mean is removed and its
// level set so that the model's energy over the window equals the output's.
void refinePostIr(ModelChain& chain, const SignalWindow& window, std::span<const float> ampIr,
                  std::vector<float>& postIr, float sampleRate);

// The magnitudes of bins 0 to binCount - 1 of the direct Fourier transform
// of `length` samples.
std::vector<float> frameMagnitudes(const float* frame, int length, int binCount);

}  // namespace zr

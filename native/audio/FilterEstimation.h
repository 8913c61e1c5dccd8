#pragma once
// The capture's filter estimates: stage one (the model response M1), stage
// two (the remaining response M2 and the ratio R = M1 / M2 from which the
// amp IR is made) and the refinement runs (iterAmpCoeff) that shift a
// smoothed correction between R and M2 and rebuild both IRs.
//
// Spectra have kBinCount bins of a kFftLength-point transform. Everything
// works on copies of the windows' input; outputs are only read.
//
// Thread safety: reentrant; the ModelChain passed in is used by one thread
// at a time. Everything allocates; nothing here is real-time.

#include <span>
#include <vector>

#include "audio/CloneChain.h"

namespace zr {

inline constexpr int kBinCount = 1025;
inline constexpr int kFftLength = 2048;
inline constexpr int kAmpIrLength = 128;
inline constexpr int kMelPointCount = 512;
// Each new amp IR of a refinement iteration is scaled by this.
inline constexpr float kAmpIrGain = 0.4f;

// A stretch of the capture: `length` samples of input and of the output
// recorded for them (already moved by the latency).
struct SignalWindow {
  const float* input = nullptr;
  const float* output = nullptr;
  int length = 0;
};

// How the transfer estimates are taken.
struct EstimateSettings {
  float sampleRate = 0.0f;
  int segmentLength = 0;  // (int)(sampleRate * 0.125 + 0.5)
};

// Stage one: the pre biquad, static curve and post biquad on the input,
// estimated against the output: M1.
std::vector<float> stageOne(ModelChain& chain, const SignalWindow& window, const EstimateSettings& settings);

struct StageTwoResult {
  std::vector<float> remainder;    // M2, smoothed and floored
  std::vector<float> ratio;        // R = M1 / M2
  std::vector<float> frequencies;  // F: bin k at k / 2048 * sampleRate
};

// Stage two: the input through `inputFilter` (none: unfiltered), then as
// stage one; smoothed with widths 1 and 5, floored against M1's peak.
StageTwoResult stageTwo(ModelChain& chain, const SignalWindow& window, std::span<const float> inputFilter,
                        std::span<const float> modelResponse, const EstimateSettings& settings);

// A smooth floor at `floor` (E): values below 2E become v^2 / (4E) + E, so 0
// becomes E and 2E stays 2E; values from 2E up are left as they are.
void floorMagnitudes(std::vector<float>& magnitudes, float floor);

// The refinement's per-bin weights: 1 up to the bin before 80 Hz, then a
// straight ramp to exactly 0.5 at the last bin. J = floor(invNyquist * 80 *
// 1025) is the bin of 80 Hz; the ramp starts at J - 1, or at bin 0 where J
// is 0 (rates above 164 kHz).
std::vector<float> correctionWeights(float invNyquist);

// Three-point geometric smoothing (weights 1/4, 1/2, 1/4) of the bins below
// 60 Hz, m = floor(invNyquist * 60 * 1025) of them, in rising order with
// each bin's lower neighbour already smoothed; nothing when m <= 1.
void smoothBass(std::vector<float>& ratio, float invNyquist);

// What the refinement runs share and change.
struct RefinementState {
  std::vector<float> ratio;        // R, from which the amp IR is made
  std::vector<float> remainder;    // M2
  std::vector<float> frequencies;  // F
  std::vector<float> ampIr;        // kAmpIrLength taps
  std::vector<float> postIr;       // the post IR's length
};

struct RefinementSettings {
  EstimateSettings estimate;
  float invNyquist = 0.0f;
  std::span<const float> correctionWeights;  // kBinCount
  std::span<const float> melFrequencies;     // kMelPointCount, where the error is measured
  // Gain of each new amp IR; the host-driven build's engine keeps the
  // minimum-phase response's own level (1).
  float ampIrGain = kAmpIrGain;
};

// One refinement run of `iterations` over `window` (see RefinementLoop.h
// for the step and snapshot rule). Returns the best error: the mean of
// |ln v| over the residual response v at the mel points.
float iterAmpCoeff(ModelChain& chain, const SignalWindow& window, int iterations, const RefinementSettings& settings,
                   RefinementState& state);

}  // namespace zr

/*
 * Builds the capture's filter estimates from the model chain and the recorded output. stageOne
 * runs the chain on a copy of the input and estimates its transfer to the output; stageTwo does
 * the same after an optional input filter, then smooths, floors and divides to get M2 and R.
 * iterAmpCoeff gives runRefinement an iterate step that reshapes the correction and moves it from
 * R into M2. The step then rebuilds the amp IR from R, reruns the model, and derives the next
 * correction, the post IR and the residual error. The output's segment spectra are transformed
 * once per TransferEstimator and reused by every estimate.
 */
#include "audio/FilterEstimation.h"

#include <algorithm>
#include <cmath>

#include "audio/FrequencyAxes.h"
#include "audio/RefinementLoop.h"
#include "audio/FourierMath.h"
#include "audio/FrequencyTools.h"

namespace zr {

namespace {

// Bounds for each correction bin after it is raised to its weighted step, so a single iteration
// moves R and M2 by at most a factor of 5.
constexpr float kCorrectionMin = 0.2f;
constexpr float kCorrectionMax = 5.0f;

struct Spectrum {
  std::vector<float> magnitude = std::vector<float>(kBinCount);
  std::vector<float> frequency = std::vector<float>(kBinCount);
};

// The output side of a window's transfer estimates, taken once.
TransferEstimator outputEstimator(const SignalWindow& window, const EstimateSettings& settings) {
  return TransferEstimator(window.output, window.length, settings.segmentLength, kFftLength, kBinCount,
                           settings.sampleRate);
}

Spectrum transferEstimate(const std::vector<float>& model, const TransferEstimator& output) {
  Spectrum s;
  output.estimate(model.data(), s.magnitude.data(), s.frequency.data());
  return s;
}

std::vector<float> inputCopy(const SignalWindow& window) {
  return std::vector<float>(window.input, window.input + window.length);
}

// downSampleSmoothFreq from kBinCount points to `n`, into `magnitudeOut` and
// `frequencyOut` (both n long).
void smoothOnMelScale(const std::vector<float>& magnitude, const std::vector<float>& frequency, int n,
                      std::vector<float>& magnitudeOut, std::vector<float>& frequencyOut) {
  magnitudeOut.resize(static_cast<std::size_t>(n));
  frequencyOut.resize(static_cast<std::size_t>(n));
  downSampleSmoothFreq(magnitude.data(), frequency.data(), static_cast<int>(magnitude.size()), n,
                       magnitudeOut.data(), frequencyOut.data());
}

// Mean of |ln v| over the residual response read at the mel points.
float residualError(const Spectrum& residual, std::span<const float> melFrequencies) {
  std::vector<float> atMel(melFrequencies.size());
  interp1(residual.frequency.data(), kBinCount, residual.magnitude.data(), melFrequencies.data(),
          static_cast<int>(melFrequencies.size()), atMel.data());
  float sum = 0.0f;
  // The guard keeps ln finite at 0. A residual of 1 adds 0, so the error measures how far the
  // response is from flat.
  for (float v : atMel) sum += std::fabs(std::log(v + kMagnitudeGuard));
  return sum / static_cast<float>(atMel.size());
}

struct IterationState {
  RefinementState estimate;
  std::vector<float> correction;  // C, applied at the next iteration
};

}  // namespace

std::vector<float> stageOne(ModelChain& chain, const SignalWindow& window, const EstimateSettings& settings) {
  std::vector<float> model = inputCopy(window);
  modelPass(chain, {}, model.data(), window.length);
  return transferEstimate(model, outputEstimator(window, settings)).magnitude;
}

StageTwoResult stageTwo(ModelChain& chain, const SignalWindow& window, std::span<const float> inputFilter,
                        std::span<const float> modelResponse, const EstimateSettings& settings) {
  std::vector<float> model = inputCopy(window);
  if (!inputFilter.empty()) convolvePass(inputFilter, model.data(), window.length);
  modelPass(chain, {}, model.data(), window.length);
  Spectrum estimate = transferEstimate(model, outputEstimator(window, settings));

  StageTwoResult result;
  std::vector<float> once(kBinCount);
  // kBinCount * 0.001 truncates to 1, so this pass only copies; the second width is (int)5.125 =
  // 5.
  smoothdata(estimate.magnitude.data(), once.data(), kBinCount, static_cast<int>(kBinCount * 0.001));
  result.remainder.resize(kBinCount);
  smoothdata(once.data(), result.remainder.data(), kBinCount, static_cast<int>(kBinCount * 0.005));

  const float peak = *std::max_element(modelResponse.begin(), modelResponse.end());
  // Flooring at 0.1 % of M1's peak bounds R = M1 / M2 where M2 is near 0.
  floorMagnitudes(result.remainder, 0.001f * peak);
  result.ratio.resize(kBinCount);
  for (int k = 0; k < kBinCount; ++k) result.ratio[k] = magnitudeRatio(modelResponse[k], result.remainder[k]);
  result.frequencies = std::move(estimate.frequency);
  return result;
}

void floorMagnitudes(std::vector<float>& magnitudes, float floor) {
  // For E = 0.01, v = 0.01 becomes 0.0001 / 0.04 + 0.01 = 0.0125; at v = 2E the formula gives
  // exactly 2E, so the floored values join the untouched ones without a step.
  const float lifted = 2.0f * floor;
  for (float& v : magnitudes)
    if (v < lifted) v = v * v / (4.0f * floor) + floor;
}

std::vector<float> correctionWeights(float invNyquist) {
  std::vector<float> weights(kBinCount, 1.0f);
  // At 48 kHz invNyquist is 1 / 24000 and J = floor(3.417) = 3, so the ramp covers bins 2 to 1024.
  // The clamp always leaves linearAxis at least two points.
  const int j = static_cast<int>(std::floor(invNyquist * 80.0f * static_cast<float>(kBinCount)));
  const int first = std::clamp(j - 1, 0, kBinCount - 2);
  const std::vector<float> ramp = linearAxis(1.0f, 0.5f, kBinCount - first);
  std::copy(ramp.begin(), ramp.end(), weights.begin() + first);
  return weights;
}

void smoothBass(std::vector<float>& r, float invNyquist) {
  // At 48 kHz m = floor(2.5625) = 2, so bins 0 and 1 are smoothed. The cap at size - 1 keeps r[i +
  // 1] in range. Bin 0 uses itself as its lower neighbour, which gives r0^(3/4) r1^(1/4).
  const int m = std::min(static_cast<int>(std::floor(invNyquist * 60.0f * static_cast<float>(kBinCount))),
                         static_cast<int>(r.size()) - 1);
  if (m <= 1) return;
  r[0] = std::sqrt(r[0] * std::sqrt(r[0] * r[1]));
  for (int i = 1; i < m; ++i) r[i] = std::sqrt(r[i] * std::sqrt(r[i - 1] * r[i + 1]));
}

float iterAmpCoeff(ModelChain& chain, const SignalWindow& window, int iterations, const RefinementSettings& settings,
                   RefinementState& state) {
  // The caller's state is moved in here and moved back after the run; the correction starts at 1
  // in every bin.
  IterationState run{std::move(state), std::vector<float>(kBinCount, 1.0f)};
  const TransferEstimator output = outputEstimator(window, settings.estimate);
  std::vector<float> model(static_cast<std::size_t>(window.length));
  std::vector<float> scratch, scratchFrequency, ampResponse, ampFrequency, ratio(kBinCount);

  auto iterate = [&](IterationState& s, float step) {
    RefinementState& e = s.estimate;
    std::vector<float>& c = s.correction;
    // Each bin is raised to step times its weight, so the bins weighted 0.5 near the top move half
    // as far in the log domain.
    for (int k = 0; k < kBinCount; ++k)
      c[k] = std::clamp(std::pow(c[k], step * settings.correctionWeights[k]), kCorrectionMin, kCorrectionMax);
    smoothOnMelScale(c, e.frequencies, kBinCount, scratch, scratchFrequency);
    smoothOnMelScale(scratch, scratchFrequency, kBinCount, c, e.frequencies);

    for (int k = 0; k < kBinCount; ++k) {
      // M2 is multiplied and R is divided by the same correction, so their product stays as it
      // was, up to the guard in magnitudeRatio.
      e.remainder[k] *= c[k];
      e.ratio[k] = magnitudeRatio(e.ratio[k], c[k]);
    }
    smoothBass(e.ratio, settings.invNyquist);

    smoothOnMelScale(e.ratio, e.frequencies, kAmpIrLength, ampResponse, ampFrequency);
    e.ampIr.resize(kAmpIrLength);
    minPhaseIR(ampResponse.data(), kAmpIrLength, kAmpIrLength, e.ampIr.data());
    for (float& tap : e.ampIr) tap *= settings.ampIrGain;

    // The model restarts from the input in every iteration, so only the newest amp IR shapes it.
    std::copy(window.input, window.input + window.length, model.begin());
    modelPass(chain, e.ampIr, model.data(), window.length);
    const Spectrum remaining = transferEstimate(model, output);

    // The next correction is what the model now leaves, divided by what M2 expects, smoothed on
    // the mel scale.
    for (int k = 0; k < kBinCount; ++k) ratio[k] = magnitudeRatio(remaining.magnitude[k], e.remainder[k]);
    smoothOnMelScale(ratio, e.frequencies, kBinCount, c, scratchFrequency);

    minPhaseIR(remaining.magnitude.data(), kBinCount, static_cast<int>(e.postIr.size()), e.postIr.data());
    convolvePass(e.postIr, model.data(), window.length);
    return residualError(transferEstimate(model, output), settings.melFrequencies);
  };

  const float best = runRefinement(run, iterations, iterate);
  state = std::move(run.estimate);
  return best;
}

}  // namespace zr

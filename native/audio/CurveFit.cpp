/*
 * Fits the clone's static curve to a capture's input and output. measureBlocks reduces the first
 * (int)(sampleRate * 5) samples to a per-block input peak and output extremes, and the largest
 * extremes become A+ and A-. Each slope starts from a gain through the origin over the quiet
 * blocks, divided by its peak. bestSlopeFactor then scales that gain by 0.80 to 1.20 to minimise
 * the squared error at the blocks' points. The positive slope is fitted first, with the negative
 * one at its starting gain; the negative slope is then fitted with the positive one fixed.
 */
#include "audio/CurveFit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace zr {

namespace {

constexpr int kSlopeFactorCount = 9;

struct BlockLevels {
  std::vector<float> inputPeak;  // P: the largest input magnitude
  std::vector<float> highest;    // Hi: the largest output sample, at least 0
  std::vector<float> lowest;     // Lo: the smallest output sample, at most 0
};

BlockLevels measureBlocks(const float* input, const float* output, float sampleRate) {
  // At 48 kHz a block is 4800 samples and blocks = floor(240000 / 4800) = 50. Each block's end is
  // the same truncated product as the next block's start, so no sample is counted twice.
  const float blockLength = sampleRate * 0.1f;
  const int blocks =
      static_cast<int>(std::floor(static_cast<float>(static_cast<int>(sampleRate * 5.0f)) / blockLength));
  BlockLevels levels{std::vector<float>(blocks, 0.0f), std::vector<float>(blocks, 0.0f),
                     std::vector<float>(blocks, 0.0f)};
  for (int k = 0; k < blocks; ++k) {
    const int first = static_cast<int>(static_cast<float>(k) * blockLength);
    const int end = static_cast<int>(static_cast<float>(k + 1) * blockLength);
    for (int i = first; i < end; ++i) {
      levels.inputPeak[k] = std::max(levels.inputPeak[k], std::fabs(input[i]));
      levels.highest[k] = std::max(levels.highest[k], output[i]);
      levels.lowest[k] = std::min(levels.lowest[k], output[i]);
    }
  }
  return levels;
}

// The gain through the origin of `level` against the input peak over the
// first `count` blocks: sum P level / sum P^2.
float quietGain(const BlockLevels& levels, const std::vector<float>& level, int count) {
  float cross = 0.0f;
  float power = 0.0f;
  for (int k = 0; k < count; ++k) {
    cross += levels.inputPeak[k] * level[k];
    power += levels.inputPeak[k] * levels.inputPeak[k];
  }
  return cross / power;
}

// 1 + the first block for which `reaches` holds, 0 when none does.
template <typename Reaches>
int quietBlockCount(const std::vector<float>& level, Reaches reaches) {
  for (std::size_t k = 0; k < level.size(); ++k)
    if (reaches(level[k])) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

float bestSlopeFactor(const std::function<float(float)>& errorOf) {
  float best = FLT_MAX;
  float winner = 1.0f;
  float h = 0.8f;
  // h is accumulated in float, so the nine factors 0.80, 0.85, ..., 1.20 are exact only up to
  // rounding.
  for (int i = 0; i < kSlopeFactorCount; ++i, h += 0.05f) {
    const float error = errorOf(h);
    if (error <= best) {
      best = error;
      winner = h;
    }
  }
  return winner;
}

StaticCurve fitStaticCurve(const float* input, const float* output, float sampleRate) {
  const BlockLevels levels = measureBlocks(input, output, sampleRate);
  const int blocks = static_cast<int>(levels.inputPeak.size());

  StaticCurve curve;
  curve.positivePeak = *std::max_element(levels.highest.begin(), levels.highest.end());
  curve.negativePeak = -*std::min_element(levels.lowest.begin(), levels.lowest.end());
  const float aPlus = curve.positivePeak;
  const float aMinus = curve.negativePeak;

  // The points (-P, Lo) and (P, Hi) of every block.
  std::vector<float> x, y;
  // Negative-side points run from the last block to the first, so with a rising level x goes from
  // the most negative peak toward 0 and then on through the positive peaks.
  for (int k = blocks - 1; k >= 0; --k) {
    x.push_back(-levels.inputPeak[k]);
    y.push_back(levels.lowest[k]);
  }
  for (int k = 0; k < blocks; ++k) {
    x.push_back(levels.inputPeak[k]);
    y.push_back(levels.highest[k]);
  }

  // The quiet span ends at, and includes, the first block whose Hi reaches half of A+; if that
  // block is index 6, the span is 7 blocks.
  const int positiveQuiet = quietBlockCount(levels.highest, [&](float hi) { return hi >= aPlus * 0.5f; });
  const int negativeQuiet = quietBlockCount(levels.lowest, [&](float lo) { return lo <= -aMinus * 0.5f; });
  // The curve's slope at 0 is A+ k+ (A- k- on the negative side), so the linear gain divided by
  // the peak gives the matching exponent. The negative gain is negated because Lo falls as P
  // rises.
  const float positiveGain = quietGain(levels, levels.highest, positiveQuiet) / aPlus;
  const float negativeGain = -quietGain(levels, levels.lowest, negativeQuiet) / aMinus;

  // Evaluates the same curve as ExponentialCurve; x = 0 takes the negative branch and gives 0.
  auto squaredError = [&](float positiveExponent, float negativeExponent) {
    float error = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const float model = x[i] > 0.0f ? aPlus * (1.0f - std::exp(-positiveExponent * x[i]))
                                      : aMinus * (std::exp(negativeExponent * x[i]) - 1.0f);
      const float d = y[i] - model;
      error += d * d;
    }
    return error;
  };
  curve.positiveSlope =
      positiveGain * bestSlopeFactor([&](float h) { return squaredError(h * positiveGain, negativeGain); });
  curve.negativeSlope =
      negativeGain * bestSlopeFactor([&](float h) { return squaredError(curve.positiveSlope, h * negativeGain); });
  return curve;
}

}  // namespace zr

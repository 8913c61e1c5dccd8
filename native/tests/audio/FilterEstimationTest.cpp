#include "audio/FilterEstimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSignals.h"
#include "audio/RefinementLoop.h"
#include "audio/ZrKPA.h"

namespace zr {
namespace {

TEST(FloorMagnitudes, LiftsZeroToTheFloorAndLeavesTwiceTheFloorAndAboveAlone) {
  const float e = 0.25f;
  std::vector<float> m = {0.0f, 0.25f, 0.4f, 0.5f, 0.75f, 3.0f};
  floorMagnitudes(m, e);
  EXPECT_EQ(m[0], e);
  EXPECT_FLOAT_EQ(m[1], 0.25f * 0.25f / 1.0f + 0.25f);
  EXPECT_FLOAT_EQ(m[2], 0.4f * 0.4f / 1.0f + 0.25f);
  EXPECT_EQ(m[3], 0.5f);
  EXPECT_EQ(m[4], 0.75f);
  EXPECT_EQ(m[5], 3.0f);
}

struct WeightCase {
  float rate;
  int rampStart;  // J - 1, or 0
};

class CorrectionWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(CorrectionWeights, AreOneBelowTheBinOf80HzThenRampToExactlyHalf) {
  const WeightCase c = GetParam();
  const std::vector<float> w = correctionWeights(1.0f / (c.rate / 2.0f));
  ASSERT_EQ(w.size(), static_cast<std::size_t>(kBinCount));
  for (int k = 0; k <= c.rampStart; ++k) EXPECT_EQ(w[k], 1.0f) << k;
  EXPECT_LT(w[c.rampStart + 1], 1.0f);
  EXPECT_EQ(w.back(), 0.5f);
  const double step = 0.5 / (kBinCount - 1 - c.rampStart);
  for (int k = c.rampStart + 1; k < kBinCount; ++k) EXPECT_NEAR(w[k], 1.0 - step * (k - c.rampStart), 1e-5) << k;
}

// J = 3, 3, 1 at the capture's rates; above 164 kHz J is 0 and the ramp
// starts at bin 0 instead of writing before the array.
INSTANTIATE_TEST_SUITE_P(, CorrectionWeights,
                         ::testing::Values(WeightCase{44100.0f, 2}, WeightCase{48000.0f, 2},
                                           WeightCase{96000.0f, 0}, WeightCase{192000.0f, 0}),
                         [](const auto& info) { return "At" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(SmoothBass, TouchesBinsZeroAndOneAt44100And48000AndNoneAt96000) {
  const std::vector<float> r = {4.0f, 1.0f, 16.0f, 9.0f, 2.0f};
  for (const float rate : {44100.0f, 48000.0f}) {
    std::vector<float> smoothed = r;
    smoothBass(smoothed, 2.0f / rate);
    const float first = std::sqrt(4.0f * std::sqrt(4.0f * 1.0f));
    EXPECT_FLOAT_EQ(smoothed[0], first) << rate;
    EXPECT_FLOAT_EQ(smoothed[1], std::sqrt(1.0f * std::sqrt(first * 16.0f))) << rate;
    for (std::size_t k = 2; k < r.size(); ++k) EXPECT_EQ(smoothed[k], r[k]) << rate << " bin " << k;
  }
  std::vector<float> untouched = r;
  smoothBass(untouched, 2.0f / 96000.0f);
  EXPECT_EQ(untouched, r);
}

// --- the amp IR's gain ---

// One iteration builds the amp IR from the same ratio whatever the gain, so
// the self-timed engine's taps are exactly 0.4 times the host-driven one's.
TEST(IterAmpCoeff, ScalesEachNewAmpIrByTheSettingsGainAndByNothingElse) {
  constexpr float rate = 8000.0f;
  const std::vector<float> input = test::noise(static_cast<std::size_t>(rate), 3);
  std::vector<float> output(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) output[i] = 0.7f * input[i] + (i > 0 ? 0.2f * input[i - 1] : 0.0f);

  ZrKPA engine;
  engine.init(rate);
  const std::vector<float> weights = correctionWeights(2.0f / rate);
  RefinementState start;
  for (int k = 0; k < kBinCount; ++k) {
    start.ratio.push_back(1.0f + static_cast<float>(k) / kBinCount);
    start.remainder.push_back(1.0f);
    start.frequencies.push_back(static_cast<float>(k) / kFftLength * rate);
  }
  start.ampIr.assign(kAmpIrLength, 0.0f);
  start.postIr.assign(512, 0.0f);
  start.ampIr[0] = start.postIr[0] = 1.0f;

  const auto ampIrAt = [&](float gain) {
    ModelChain chain;
    RefinementState state = start;
    const RefinementSettings settings{{rate, engine.tfSegmentLength()}, 2.0f / rate, weights,
                                      engine.melFrequencies(), gain};
    iterAmpCoeff(chain, {input.data(), output.data(), static_cast<int>(input.size())}, 1, settings, state);
    return state.ampIr;
  };
  EXPECT_EQ(RefinementSettings{}.ampIrGain, 0.4f);
  const std::vector<float> scaled = ampIrAt(0.4f), unscaled = ampIrAt(1.0f);
  ASSERT_EQ(scaled.size(), static_cast<std::size_t>(kAmpIrLength));
  ASSERT_NE(unscaled[0], 0.0f);
  for (int i = 0; i < kAmpIrLength; ++i) ASSERT_EQ(scaled[i], unscaled[i] * 0.4f) << i;
}

// --- the refinement's step and snapshot rule, on stub iterations ---

struct StubRun {
  std::vector<float> steps;  // g seen by each iteration
  std::vector<int> given;    // the state each iteration started from
  int finalState = 0;        // the iteration whose state the run ended with
  float best = 0.0f;
};

// The state is the number of the iteration that produced it.
StubRun runStub(const std::vector<float>& errors) {
  StubRun run;
  int state = 0;
  run.best = runRefinement(state, static_cast<int>(errors.size()), [&](int& s, float step) {
    run.steps.push_back(step);
    run.given.push_back(s);
    s = static_cast<int>(run.steps.size());
    return errors[run.steps.size() - 1];
  });
  run.finalState = state;
  return run;
}

TEST(RefinementLoop, StepShrinksByATenthEachIterationWhileErrorsImprove) {
  const StubRun run = runStub({0.5f, 0.4f, 0.3f});
  ASSERT_EQ(run.steps.size(), 3u);
  EXPECT_EQ(run.steps[0], 1.0f);
  EXPECT_FLOAT_EQ(run.steps[1], 0.9f);
  EXPECT_FLOAT_EQ(run.steps[2], 0.81f);
  EXPECT_EQ(run.finalState, 3);
  EXPECT_EQ(run.best, 0.3f);
}

TEST(RefinementLoop, MuchWorseIterationRestoresTheBestStateAndHalvesTheStep) {
  const StubRun run = runStub({0.5f, 0.7f, 0.45f});
  EXPECT_FLOAT_EQ(run.steps[2], 0.5f * 0.81f);
  EXPECT_EQ(run.given[2], 1);  // the second iteration's state was dropped
  EXPECT_EQ(run.finalState, 3);

  const StubRun restoredAtEnd = runStub({0.5f, 0.55f, 0.9f});
  EXPECT_FLOAT_EQ(restoredAtEnd.steps[2], 0.81f);  // 0.55 is within 1.2 times the best
  EXPECT_EQ(restoredAtEnd.finalState, 1);
  EXPECT_EQ(restoredAtEnd.best, 0.5f);
}

TEST(RefinementLoop, RunWithoutImprovementKeepsItsLastIterationAndStillHalvesTheStep) {
  // Errors above the starting bound of 100 (the first above 120) and NaN:
  // there is no snapshot to restore.
  const StubRun run = runStub({130.0f, NAN, 110.0f});
  EXPECT_EQ(run.given, (std::vector<int>{0, 1, 2}));  // nothing restored mid-run
  EXPECT_FLOAT_EQ(run.steps[1], 0.45f);
  EXPECT_FLOAT_EQ(run.steps[2], 0.405f);
  EXPECT_EQ(run.finalState, 3);
  EXPECT_EQ(run.best, RefinementControl::kStartingBest);
}

}  // namespace
}  // namespace zr

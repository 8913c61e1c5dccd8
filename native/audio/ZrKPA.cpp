/*
 * Estimates an amplifier model from a test signal and its recording, then packs it into a clone
 * block. init and buildForRate size everything for a rate, and loadSignal fills the two signal
 * arrays and sets their ready flags. startClone cleans the output, finds the latency and fits the
 * static curve. It then runs stage one, stage two and three refinement runs over fixed stretches
 * taken through window(), refines the post IR and builds the block. ampIr_ and postIr_ are moved
 * into the refinement state for the runs and moved back after them.
 */
#include "audio/ZrKPA.h"

#include <algorithm>
#include <cmath>

#include "audio/CheckedWavReader.h"
#include "audio/CurveFit.h"
#include "audio/FrequencyAxes.h"
#include "audio/OutputAlignment.h"
#include "audio/PostIrRefinement.h"
#include "audio/StageTwoFilters.h"

namespace zr {

namespace {

constexpr int kLongPostIrLength = 2048;
constexpr int kShortPostIrLength = 512;
constexpr float kMelLowest = 80.0f;
constexpr float kMelHighest = 10000.0f;
constexpr float kSameRateDistance = 0.01f;

// The 40 Hz high-pass at 44,100 Hz, before any init.
constexpr Biquad kHighPass40At44100{0.9959782830249138, -1.9919565660498275, 0.9959782830249138,
                                    -1.991940391776998, 0.991972740322657};

// Where the test signal holds what each stage needs (seconds).
constexpr int kOnsetSecond = 6;
struct Stretch {
  int start;
  int seconds;
};
constexpr Stretch kStageOne{6, 15};
constexpr Stretch kStageTwo{23, 5};
struct RefinementRun {
  Stretch stretch;
  int iterations;
};
// Run in this order: 23–28 s three times, 6–21 s twice, then 30–50 s five times. The final
// refinement covers 50–70 s, the end of the 70 s signal.
constexpr RefinementRun kRefinementRuns[] = {{{23, 5}, 3}, {{6, 15}, 2}, {{30, 20}, 5}};
constexpr Stretch kFinalRefinement{50, 20};

// length must be at least 1, since tap 0 is written without a check.
std::vector<float> unitImpulse(int length) {
  std::vector<float> v(static_cast<std::size_t>(length), 0.0f);
  v[0] = 1.0f;
  return v;
}

bool isFinite(const StaticCurve& c) {
  return std::isfinite(c.positivePeak) && std::isfinite(c.negativePeak) && std::isfinite(c.positiveSlope) &&
         std::isfinite(c.negativeSlope);
}

}  // namespace

ZrKPA::ZrKPA() : highPass40_(kHighPass40At44100) {}

ZrKPA::~ZrKPA() {
  convolverFree(&ampIrConvolver_);
  convolverFree(&postIrConvolver_);
  initialised_ = false;
}

void ZrKPA::buildForRate(float sampleRate) {
  sampleRate_ = sampleRate;
  nyquist_ = sampleRate / 2.0f;
  invNyquist_ = 1.0f / nyquist_;
  // Bins run from 0 to Nyquist in equal steps, 24,000 Hz at 48 kHz. The running float sum drifts,
  // so the last bin is pinned to Nyquist exactly.
  const float binStep = nyquist_ / static_cast<float>(kBinCount - 1);
  binFrequencies_[0] = 0.0f;
  for (int i = 1; i < kBinCount; ++i) binFrequencies_[i] = binFrequencies_[i - 1] + binStep;
  binFrequencies_[kBinCount - 1] = nyquist_;

  // A rate outside the engine's range gets no arrays (and so never loads);
  // nothing is converted from it to a count.
  const bool usable = sampleRate >= static_cast<float>(kMinSampleRate) && sampleRate <= static_cast<float>(kMaxSampleRate);
  filterMode_ = shortIrMode == 0 ? 1 : 0;
  postIrLength_ = shortIrMode == 0 ? kLongPostIrLength : kShortPostIrLength;
  // Rounded to the nearest sample: 48,000 Hz gives 6,000, and 44,100 Hz gives 5,513 (5,512.5 +
  // 0.5, truncated).
  tfSegmentLength_ = usable ? static_cast<int>(sampleRate * 0.125f + 0.5f) : 0;

  ampIr_ = unitImpulse(kAmpIrLength);
  postIr_ = unitImpulse(postIrLength_);
  chain_.curve = {1.0f, 1.0f, 1.0f, 1.0f};
  convolverInit(&ampIrConvolver_, ampIr_.data(), kAmpIrLength);
  convolverInit(&postIrConvolver_, postIr_.data(), postIrLength_);

  inputSignal_.reset();
  outputSignal_.reset();
  signalLength_ = 0;
  if (usable) {
    // At 48 kHz each array holds 3,360,000 + 600 = 3,360,600 floats, zeroed by make_unique's
    // value-initialisation.
    signalLength_ = static_cast<int>(sampleRate * kSignalSeconds) + kSignalMargin;
    inputSignal_ = std::make_unique<float[]>(static_cast<std::size_t>(signalLength_));
    outputSignal_ = std::make_unique<float[]>(static_cast<std::size_t>(signalLength_));
  }
  inputReady_ = false;
  outputReady_ = false;
  highPass40_ = highPass40(sampleRate);
}

void ZrKPA::init(float sampleRate) {
  shortIrMode = 0;
  if (!initialised_) {
    // The mel axis does not depend on the rate, so it is built only on the first init. Its ends
    // are set to exactly 80 and 10,000 Hz because the mel round trip need not return them.
    const std::vector<float> mel = linearAxis(hzToMel(kMelLowest), hzToMel(kMelHighest), kMelPointCount);
    std::copy(mel.begin(), mel.end(), melScale_.begin());
    for (int i = 0; i < kMelPointCount; ++i) melFrequencies_[i] = melToHz(melScale_[i]);
    melFrequencies_.front() = kMelLowest;
    melFrequencies_.back() = kMelHighest;
    buildForRate(sampleRate);
  } else if (!(std::fabs(sampleRate_ - sampleRate) < kSameRateDistance)) {
    buildForRate(sampleRate);
  }
  chain_.pre = kPassThroughBiquad;
  chain_.post = filterMode_ == 1 ? highPass40_ : kPassThroughBiquad;

  // Every init clears the biquad and convolver histories, even at an unchanged rate.
  chain_.reset();
  convolverClearHistory(&ampIrConvolver_);
  convolverClearHistory(&postIrConvolver_);
  initialised_ = true;
}

void ZrKPA::setInputSignalPath(const juce::String& path) { loadSignal(path, inputSignal_, inputReady_); }

void ZrKPA::setOutputSignalPath(const juce::String& path) { loadSignal(path, outputSignal_, outputReady_); }

void ZrKPA::loadSignal(const juce::String& path, std::unique_ptr<float[]>& target, bool& ready) {
  // Nothing loads without arrays or from a relative path. Every early return leaves the previous
  // signal and its ready flag as they were.
  if (signalLength_ == 0 || !juce::File::isAbsolutePath(path)) return;
  // Only the first 70 s are read, so a longer file costs no more memory.
  const int frames = static_cast<int>(sampleRate_ * kSignalSeconds);
  WavLimits limits;
  limits.maxFrames = frames;
  const WavReadResult read = readCheckedWavFile(juce::File(path), 1, limits, frames);
  if (!read) return;
  const WavAudio& audio = *read.audio;
  const float seconds = static_cast<float>(audio.framesInFile) / static_cast<float>(audio.sampleRate);
  // The negated test also refuses a NaN length. The rate must match exactly, so 44,100 Hz audio
  // never loads into a 48 kHz engine.
  if (!(seconds >= kSignalSeconds) || audio.sampleRate != static_cast<double>(sampleRate_) ||
      audio.samples.getNumSamples() < frames)
    return;

  // A fresh array is filled and swapped in only after every check, so a failed load never leaves
  // half a signal.
  auto loaded = std::make_unique<float[]>(static_cast<std::size_t>(signalLength_));
  std::copy_n(audio.samples.getReadPointer(0), frames, loaded.get());
  target = std::move(loaded);
  ready = true;
}

void ZrKPA::setUpFilters() {
  filterMode_ = shortIrMode == 0 ? 1 : 0;
  const int length = shortIrMode == 0 ? kLongPostIrLength : kShortPostIrLength;
  if (shortIrMode == 0) {
    chain_.pre = kPassThroughBiquad;
    chain_.post = highPass40_;
  } else {
    chain_.pre = kPassThroughBiquad;
    chain_.post = kPassThroughBiquad;
  }
  postIrLength_ = length;
  postIr_ = unitImpulse(length);
  convolverInit(&postIrConvolver_, postIr_.data(), postIrLength_);
}

// At 48 kHz, stage two (23 s, 5 s) starts at input sample 1,104,000 and at output sample 1,104,000
// plus the latency, and spans 240,000 samples.
SignalWindow ZrKPA::window(int startSecond, int seconds) const {
  const int start = startSecond * static_cast<int>(sampleRate_);
  return {inputSignal_.get() + start, outputSignal_.get() + start + latency_,
          static_cast<int>(sampleRate_ * static_cast<float>(seconds))};
}

std::unique_ptr<CloneBlock> ZrKPA::startClone() {
  if (!inputReady_ || !outputReady_) return nullptr;
  const juce::ScopedNoDenormals noDenormals;
  report_ = {};

  removeMeanAndTrend(outputSignal_.get(), signalLength_);
  latency_ = findLatency(outputSignal_.get() + kOnsetSecond * static_cast<int>(sampleRate_));
  report_.latency = latency_;
  // Resets the post IR to an impulse of the mode's length and picks the biquads, so a shortIrMode
  // set after init takes effect here.
  setUpFilters();

  chain_.curve = fitStaticCurve(inputSignal_.get(), outputSignal_.get() + latency_, sampleRate_);
  // Nothing after the fit can make a non-finite curve whole again.
  if (!isFinite(chain_.curve)) return nullptr;

  const EstimateSettings estimate{sampleRate_, tfSegmentLength_};
  const std::vector<float> modelResponse = stageOne(chain_, window(kStageOne.start, kStageOne.seconds), estimate);
  // At a rate without a stage-two filter, the empty span is passed on unchanged.
  StageTwoResult stage2 = stageTwo(chain_, window(kStageTwo.start, kStageTwo.seconds),
                                   stageTwoInputFilter(sampleRate_), modelResponse, estimate);

  const std::vector<float> weights = correctionWeights(invNyquist_);
  const RefinementSettings settings{estimate, invNyquist_, weights, melFrequencies_, ampIrGain};
  RefinementState state{std::move(stage2.ratio), std::move(stage2.remainder), std::move(stage2.frequencies),
                        std::move(ampIr_), std::move(postIr_)};
  for (std::size_t i = 0; i < std::size(kRefinementRuns); ++i) {
    const RefinementRun& run = kRefinementRuns[i];
    report_.refinementErrors[i] =
        iterAmpCoeff(chain_, window(run.stretch.start, run.stretch.seconds), run.iterations, settings, state);
  }
  ampIr_ = std::move(state.ampIr);
  postIr_ = std::move(state.postIr);

  refinePostIr(chain_, window(kFinalRefinement.start, kFinalRefinement.seconds), ampIr_, postIr_, sampleRate_);

  // The convolvers take the refined taps before the post IR is scaled by 4; only the block gets
  // the scaled taps.
  convolverInit(&ampIrConvolver_, ampIr_.data(), kAmpIrLength);
  convolverInit(&postIrConvolver_, postIr_.data(), postIrLength_);
  for (float& tap : postIr_) tap *= 4.0f;
  return buildCloneBlock(chain_.pre, chain_.post, chain_.curve, ampIr_, postIr_, postIrLength_, sampleRate_);
}

}  // namespace zr

#pragma once
// The amp-clone capture engine. Given the test signal and the amplifier's
// recording of it at one sample rate, it estimates the small amplifier model
// the device runs (static curve, pre and post biquads, a 128-tap amp IR in
// front of the curve and a 2048- or 512-tap post IR behind it) and packs it
// into the device's 8840-byte clone block (audio/CloneBlock.h).
//
// Use: construct (on the heap: about 150 KB, plus two signal arrays of
// sampleRate * 70 + 600 floats once initialised), init(rate), load both
// signals (either order), optionally set shortIrMode, startClone. A load
// that fails changes nothing; startClone then gives no block. startClone may
// run again after new loads; init may run again with another rate.
//
// Thread safety: one thread at a time (the capture thread); engines are
// independent of each other. No thread of its own, no log, no progress.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/CloneBlock.h"
#include "audio/CloneChain.h"
#include "audio/FilterEstimation.h"
#include "audio/PartitionedConvolver.h"

namespace zr {

// What the last startClone measured, for tests and diagnostics.
struct CloneReport {
  int latency = 0;                           // samples from input to output
  std::array<float, 3> refinementErrors{};   // best error of each refinement run
};

class ZrKPA {
 public:
  static constexpr float kSignalSeconds = 70.0f;
  static constexpr int kSignalMargin = 600;  // samples after 70 s, room for the latency

  ZrKPA();
  ~ZrKPA();
  ZrKPA(const ZrKPA&) = delete;
  ZrKPA& operator=(const ZrKPA&) = delete;

  // 0: a 2048-tap post IR behind the 40 Hz high-pass; any other value: a
  // 512-tap post IR and pass-through biquads. init sets it to 0.
  std::int32_t shortIrMode = 0;
  // Gain of each new amp IR in the refinement runs (RefinementSettings);
  // init leaves it as it is.
  float ampIrGain = kAmpIrGain;

  // Prepares the engine for `sampleRate`. The first call builds everything;
  // a later call at a rate 0.01 Hz or more away rebuilds for it (signals
  // dropped, ready flags cleared); every call clears the filter states. A
  // rate outside the audio code's range (kMinSampleRate to kMaxSampleRate)
  // leaves the engine without signal arrays, so nothing loads.
  void init(float sampleRate);

  // Load the test signal / the recorded output from a WAV file given by its
  // absolute path, through the checked WAV reader. Accepted only at exactly
  // the engine rate and at least 70 s long; only the first sampleRate * 70
  // samples of the first channel are read.
  void setInputSignalPath(const juce::String& path);
  void setOutputSignalPath(const juce::String& path);

  // Runs the whole estimation: the clone block, or nothing when a signal is
  // not loaded or the estimate is not finite (a silent output, say). The
  // output signal is cleaned in place (mean and trend removed).
  std::unique_ptr<CloneBlock> startClone();

  bool inputReady() const { return inputReady_; }
  bool outputReady() const { return outputReady_; }
  float sampleRate() const { return sampleRate_; }
  int tfSegmentLength() const { return tfSegmentLength_; }
  const Biquad& preFilter() const { return chain_.pre; }
  const Biquad& postFilter() const { return chain_.post; }
  const StaticCurve& curve() const { return chain_.curve; }
  std::span<const float> ampIr() const { return ampIr_; }
  std::span<const float> postIr() const { return postIr_; }
  std::span<const float> melFrequencies() const { return melFrequencies_; }
  const CloneReport& lastReport() const { return report_; }

 private:
  void buildForRate(float sampleRate);
  void loadSignal(const juce::String& path, std::unique_ptr<float[]>& target, bool& ready);
  void setUpFilters();
  SignalWindow window(int startSecond, int seconds) const;

  ModelChain chain_;
  vmo_ir_instance_f32 ampIrConvolver_;
  vmo_ir_instance_f32 postIrConvolver_;
  float sampleRate_ = 0.0f;
  float nyquist_ = 0.0f;
  float invNyquist_ = 0.0f;
  int postIrLength_ = 2048;
  std::array<float, kBinCount> binFrequencies_{};
  int tfSegmentLength_ = 0;
  int filterMode_ = 1;
  std::array<float, kMelPointCount> melScale_{};
  std::array<float, kMelPointCount> melFrequencies_{};
  // The 40 Hz high-pass at the current rate, the post biquad of the
  // 2048-tap mode.
  Biquad highPass40_;
  bool inputReady_ = false;
  bool outputReady_ = false;
  std::unique_ptr<float[]> inputSignal_;
  std::unique_ptr<float[]> outputSignal_;
  int signalLength_ = 0;  // sampleRate * 70 + 600, 0 without arrays
  int latency_ = 0;
  std::vector<float> ampIr_;
  std::vector<float> postIr_;
  bool initialised_ = false;
  CloneReport report_;
};

}  // namespace zr

#pragma once
// A ".nam" neural amp model, loaded and ready to render: our own renderer of
// the format's architectures ("Linear", "ConvNet", "LSTM", "WaveNet" of
// versions 0.5 to 0.7, and "SlimmableContainer" at its full size).
//
// Use: load() (reads and checks the file, builds the model), then
// reset(rate, maxBlock) (allocates and pre-warms), then process() on blocks.
//
// Real-time contract: load() and reset() allocate and may throw; process()
// never allocates, locks or throws.
// Thread safety: one thread at a time per model; models share nothing, so
// different models may run on different threads at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/nam/NamDsp.h"
#include "audio/nam/NamModelFile.h"
#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamRenderCost.h"

namespace nam {

class NamModel {
public:
  using Options = RenderOptions;

  // Blocks longer than this are rendered in pieces of this size.
  static constexpr int kMaxBlock = kMaxRenderBlock;

  // Throws std::runtime_error naming the cause: the file cannot be read, is
  // over 64 MiB or not JSON, or the model is one the renderer refuses.
  static std::unique_ptr<NamModel> load(const std::string& path, Options options = {});
  static std::unique_ptr<NamModel> fromDocument(const Json& document, Options options = {});

  ~NamModel();

  // The file's "sample_rate", or -1 when it gives none.
  double expectedSampleRate() const noexcept { return sampleRate_; }

  // Frames of silence that reset() runs through the model.
  std::int64_t prewarmFrames() const noexcept { return prewarmFrames_; }

  // Clears the state for blocks of up to maxBlock frames and pre-warms the
  // model with silence. The model renders at whatever rate it is fed; the
  // rate is kept for the caller. `stopped`, when given, is polled before
  // each piece of the pre-warm (about kPrewarmPollWork multiply-adds, at
  // least kMinPrewarmPiece frames): once it answers true the reset ends,
  // returns false and leaves the model silent until the next reset.
  bool reset(double sampleRate, int maxBlock, const std::function<bool()>& stopped = {});

  // About a millisecond of work: a large model's pre-warm runs for seconds.
  static constexpr std::int64_t kPrewarmPollWork = std::int64_t{1} << 22;
  // A model of more weights than kPrewarmPollWork would take its pre-warm a
  // frame at a time, its weights read from memory again for every frame.
  static constexpr int kMinPrewarmPiece = 32;
  // A piece is a whole number of this many frames, the widest lane of the
  // kernels (8 frames of a channel on x86-64-v3, 4 on the baseline): frames
  // left over from the lanes go a value at a time (pieces of 55 frames, 24
  // channels: their last 7 took two thirds of the pre-warm).
  static constexpr int kPrewarmPieceStep = 8;
  // The pre-warm goes in pieces of up to this many frames however short the
  // caller's blocks (its buffers prepared for them, within what the layout
  // counts): at blocks of 64 frames a model of many thin layers pre-warmed
  // many times slower than at 1024, for each piece's steps.
  static constexpr int kPrewarmBlock = 1024;

  // Renders n frames; `in` and `out` may be the same buffer. Before the
  // first reset() the output is silence.
  void process(const float* in, float* out, int n) noexcept;

private:
  NamModel(const ModelLayout& layout, const Options& options);

  std::unique_ptr<Dsp> dsp_;
  double sampleRate_ = -1.0;
  double resetRate_ = 0.0;
  std::int64_t prewarmFrames_ = 0;
  int prewarmPiece_ = 1;  // frames between polls of the stop
  int blockSize_ = 0;
  std::vector<float> silence_;
  std::vector<float> discard_;
};

}  // namespace nam

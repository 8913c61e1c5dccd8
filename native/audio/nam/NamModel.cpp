/*
 * Builds the model's Dsp from a parsed layout and drives it through a fixed lifecycle: load() or
 * fromDocument() builds it, reset() sizes the buffers and runs silence through it, and process()
 * renders. The constructor works out how many pre-warm frames to run and how large each pre-warm
 * piece is. reset() runs the pre-warm in pieces so it can check `stopped` between them. blockSize_
 * links the two stages: it stays 0 until a reset finishes, and while it is 0 process() writes only
 * silence.
 */
#include "audio/nam/NamModel.h"

#include <algorithm>

#include "audio/nam/NamModelLayout.h"
#include "audio/nam/NamRenderCost.h"

namespace nam {

NamModel::NamModel(const ModelLayout& layout, const Options& options)
    : dsp_(makeDsp(layout, options)),
      sampleRate_(layout.sampleRate),
      prewarmFrames_(nam::prewarmFrames(layout)),
      // Every architecture uses each weight it holds about once per frame,
      // and a condition model runs on every frame of the model it conditions.
      prewarmPiece_(static_cast<int>(
          std::clamp<std::int64_t>(kPrewarmPollWork / std::max<std::int64_t>(1, layout.weightsHeld), kMinPrewarmPiece,
                                   kMaxBlock) /
          kPrewarmPieceStep * kPrewarmPieceStep)) {}

NamModel::~NamModel() = default;

std::unique_ptr<NamModel> NamModel::load(const std::string& path, Options options) {
  Json document = readModelDocument(path);
  const ModelLayout layout = readModelLayout(document);
  // The layout holds the weights now: the document's copy goes before the
  // model makes its own.
  document = Json();
  return std::unique_ptr<NamModel>(new NamModel(layout, options));
}

std::unique_ptr<NamModel> NamModel::fromDocument(const Json& document, Options options) {
  return std::unique_ptr<NamModel>(new NamModel(readModelLayout(document), options));
}

bool NamModel::reset(double sampleRate, int maxBlock, const std::function<bool()>& stopped) {
  resetRate_ = sampleRate;
  const int blockSize = std::clamp(maxBlock, 1, kMaxBlock);
  // Kept at 0 through the pre-warm: if it is stopped partway, process() stays silent.
  blockSize_ = 0;
  // Example: maxBlock 64 and prewarmPiece_ 32 give piece = min(1024, 32) = 32 and prepared = 64.
  // The buffers fit both the caller's blocks and the pre-warm pieces.
  const int piece = std::min(std::max(blockSize, kPrewarmBlock), prewarmPiece_);
  const int prepared = std::max(blockSize, piece);
  dsp_->prepare(prepared);
  silence_.assign(static_cast<std::size_t>(prepared), 0.0f);
  discard_.assign(static_cast<std::size_t>(prepared), 0.0f);
  for (std::int64_t done = 0; done < prewarmFrames_;) {
    if (stopped && stopped()) return false;
    const int n = static_cast<int>(std::min<std::int64_t>(piece, prewarmFrames_ - done));
    dsp_->process(silence_.data(), discard_.data(), n);
    done += n;
  }
  blockSize_ = blockSize;
  return true;
}

void NamModel::process(const float* in, float* out, int n) noexcept {
  if (blockSize_ == 0) {
    std::fill(out, out + std::max(n, 0), 0.0f);
    return;
  }
  // Splits the caller's n frames into runs of at most blockSize_, the size prepare() was given.
  // When n is zero or negative, nothing runs.
  for (int done = 0; done < n;) {
    const int count = std::min(blockSize_, n - done);
    dsp_->process(in + done, out + done, count);
    done += count;
  }
}

}  // namespace nam

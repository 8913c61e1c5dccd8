#pragma once
// "LSTM": stacked LSTM layers (gates i, f, g, o) and a linear head on the
// last hidden state; the initial hidden and cell states are weights.
// process() writes outputs() values per frame, frame after frame (one for a
// model of its own; a condition model may have several, and then `out`
// must not overlap `in`).
// Real-time contract as Dsp.

#include <vector>

#include "audio/nam/LstmKernels.h"
#include "audio/nam/NamDsp.h"

namespace nam {

class LstmDsp final : public Dsp {
public:
  LstmDsp(const LstmLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;
  int outputs() const noexcept { return static_cast<int>(headBias_.size()); }

private:
  // Laid out as LstmLayerBlock describes.
  struct Layer {
    int inputSize = 1;
    std::vector<float> weights;
    std::vector<float> bias;
    std::vector<float> initialHidden, initialCell;
    std::vector<float> hidden, cell, scratch;
  };

  decltype(&zr::kernels_baseline::namLstm) kernel_;
  bool fastTanh_ = false;
  int hiddenSize_ = 1;
  int paddedHidden_ = kLstmUnitGroup;
  std::vector<Layer> layers_;
  std::vector<LstmLayerBlock> blocks_;  // the layers as the kernel takes them, set by prepare()
  std::vector<float> headWeights_;  // outputs x paddedHidden
  std::vector<float> headBias_;
};

}  // namespace nam

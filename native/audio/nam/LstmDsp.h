#pragma once
// "LSTM": stacked LSTM layers (gates i, f, g, o) and a linear head on the
// last hidden state; the initial hidden and cell states are weights.
// Real-time contract as Dsp.

#include <vector>

#include "audio/nam/NamDsp.h"

namespace nam {

class LstmDsp final : public Dsp {
public:
  LstmDsp(const LstmLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;

private:
  struct Layer {
    int inputSize = 1;
    Matrix weights;  // 4H x (input + H), over [x; h]
    Vector bias;
    Vector initialHidden, initialCell;
    Vector hidden, cell, stacked, gates;
  };

  Kernels kernels_;
  int hiddenSize_ = 1;
  std::vector<Layer> layers_;
  std::vector<LstmLayerBlock> blocks_;  // the layers as the kernel takes them, set by prepare()
  Vector headWeights_;
  float headBias_ = 0.0f;
};

}  // namespace nam

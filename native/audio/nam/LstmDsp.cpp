#include "audio/nam/LstmDsp.h"

namespace nam {

LstmDsp::LstmDsp(const LstmLayout& layout, std::span<const float> weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)), hiddenSize_(layout.hiddenSize) {
  WeightCursor cursor(weights);
  const int h = layout.hiddenSize;
  for (int i = 0; i < layout.layers; ++i) {
    Layer layer;
    layer.inputSize = i == 0 ? layout.inputSize : h;
    layer.weights = cursor.matrix(4 * h, layer.inputSize + h);
    layer.bias = cursor.vector(4 * h);
    layer.initialHidden = cursor.vector(h);
    layer.initialCell = cursor.vector(h);
    layers_.push_back(std::move(layer));
  }
  headWeights_ = cursor.vector(h);
  headBias_ = cursor.next();
}

void LstmDsp::prepare(int) {
  blocks_.clear();
  for (Layer& layer : layers_) {
    layer.hidden = layer.initialHidden;
    layer.cell = layer.initialCell;
    layer.stacked.setZero(layer.inputSize + hiddenSize_);
    layer.gates.setZero(4 * hiddenSize_);
    blocks_.push_back({.inputSize = layer.inputSize,
                       .hiddenSize = hiddenSize_,
                       .weights = layer.weights.data(),
                       .bias = layer.bias.data(),
                       .hidden = layer.hidden.data(),
                       .cell = layer.cell.data(),
                       .stacked = layer.stacked.data(),
                       .gates = layer.gates.data()});
  }
}

void LstmDsp::process(const float* in, float* out, int n) noexcept {
  kernels_.lstm({.layers = blocks_.data(),
                 .layerCount = static_cast<int>(blocks_.size()),
                 .headWeights = headWeights_.data(),
                 .headBias = headBias_},
                in, out, n);
}

}  // namespace nam

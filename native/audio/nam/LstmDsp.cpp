#include "audio/nam/LstmDsp.h"

namespace nam {

LstmDsp::LstmDsp(const LstmSpec& spec, std::span<const float> weights) : hiddenSize_(spec.hiddenSize) {
  WeightCursor cursor(weights);
  const int h = spec.hiddenSize;
  for (int i = 0; i < spec.layers; ++i) {
    Layer layer;
    layer.inputSize = i == 0 ? spec.inputSize : h;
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
  for (Layer& layer : layers_) {
    layer.hidden = layer.initialHidden;
    layer.cell = layer.initialCell;
    layer.stacked.setZero(layer.inputSize + hiddenSize_);
    layer.gates.setZero(4 * hiddenSize_);
  }
}

void LstmDsp::process(const float* in, float* out, int n) noexcept {
  const int h = hiddenSize_;
  for (int t = 0; t < n; ++t) {
    const Vector* input = nullptr;
    for (Layer& layer : layers_) {
      if (input == nullptr)
        layer.stacked(0) = in[t];
      else
        layer.stacked.head(layer.inputSize) = *input;
      layer.stacked.tail(h) = layer.hidden;
      layer.gates.noalias() = layer.weights * layer.stacked;
      layer.gates += layer.bias;
      auto gates = layer.gates.array();
      auto sigmoid = [](auto x) { return (1.0f + (-x).exp()).inverse(); };
      layer.cell.array() = sigmoid(gates.segment(h, h)) * layer.cell.array() +
                           sigmoid(gates.segment(0, h)) * gates.segment(2 * h, h).tanh();
      layer.hidden.array() = sigmoid(gates.segment(3 * h, h)) * layer.cell.array().tanh();
      input = &layer.hidden;
    }
    out[t] = headWeights_.dot(layers_.back().hidden) + headBias_;
  }
}

}  // namespace nam

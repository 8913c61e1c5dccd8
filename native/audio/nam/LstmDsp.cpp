/*
 * Turns an LSTM's flat weight list into the padded, column-major layout that the CPU kernel reads,
 * then feeds the kernel one block at a time. The constructor pads the hidden units to whole
 * groups, places each gate's rows at gate times the padded size, and halves the sigmoid rows in
 * fast mode. prepare resets every layer's state to the initial weights and builds the pointer
 * blocks, so it has to run before process.
 */
#include "audio/nam/LstmDsp.h"

namespace nam {

namespace {

constexpr int kGates = 4;
constexpr int kCandidateGate = 2;  // g, the one gate that is a tanh, not a sigmoid

// Units of `weights` in file order (hidden units 0 .. H) into the first H of
// `padded` units.
std::vector<float> paddedUnits(WeightCursor& weights, int units, int padded) {
  std::vector<float> v(static_cast<std::size_t>(padded), 0.0f);
  for (int u = 0; u < units; ++u) v[static_cast<std::size_t>(u)] = weights.next();
  return v;
}

}  // namespace

LstmDsp::LstmDsp(const LstmLayout& layout, std::span<const float> weights, const RenderOptions& options)
    : kernel_(ZR_PICK_KERNEL(options.kernelPath, namLstm)),
      fastTanh_(options.fastTanh),
      hiddenSize_(layout.hiddenSize),
      paddedHidden_((layout.hiddenSize + kLstmUnitGroup - 1) / kLstmUnitGroup * kLstmUnitGroup) {
  WeightCursor cursor(weights);
  const int h = hiddenSize_;
  const int rows = kGates * paddedHidden_;
  for (int i = 0; i < layout.layers; ++i) {
    Layer layer;
    layer.inputSize = i == 0 ? layout.inputSize : h;
    const int columns = layer.inputSize + h;
    layer.weights.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0f);
    layer.bias.assign(static_cast<std::size_t>(rows), 0.0f);
    // Scaling by a power of two is exact: the fast sigmoid's halved sums
    // come out bit for bit.
    const auto rowOf = [&](int fileRow) { return fileRow / h * paddedHidden_ + fileRow % h; };
    const auto scaleOf = [&](int fileRow) { return fastTanh_ && fileRow / h != kCandidateGate ? 0.5f : 1.0f; };
    for (int r = 0; r < kGates * h; ++r)
      for (int c = 0; c < columns; ++c)
        layer.weights[static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(rowOf(r))] =
            scaleOf(r) * cursor.next();
    for (int r = 0; r < kGates * h; ++r) layer.bias[static_cast<std::size_t>(rowOf(r))] = scaleOf(r) * cursor.next();
    // The initial states follow the biases in the file; padded units start at zero.
    layer.initialHidden = paddedUnits(cursor, h, paddedHidden_);
    layer.initialCell = paddedUnits(cursor, h, paddedHidden_);
    layers_.push_back(std::move(layer));
  }
  for (int k = 0; k < layout.outChannels; ++k) {
    // Each head row is padded like the units, so the kernel can sum whole lanes of the hidden
    // state.
    const std::vector<float> row = paddedUnits(cursor, h, paddedHidden_);
    headWeights_.insert(headWeights_.end(), row.begin(), row.end());
  }
  for (int k = 0; k < layout.outChannels; ++k) headBias_.push_back(cursor.next());
}

void LstmDsp::prepare(int) {
  // Rebuilt after the vectors are reassigned, so the pointers in blocks_ match the current
  // storage, and a second prepare restarts from the initial state.
  blocks_.clear();
  for (Layer& layer : layers_) {
    layer.hidden = layer.initialHidden;
    layer.cell = layer.initialCell;
    layer.scratch.assign(static_cast<std::size_t>(paddedHidden_), 0.0f);
    blocks_.push_back({.inputSize = layer.inputSize,
                       .hiddenSize = hiddenSize_,
                       .paddedHidden = paddedHidden_,
                       .weights = layer.weights.data(),
                       .bias = layer.bias.data(),
                       .hidden = layer.hidden.data(),
                       .cell = layer.cell.data(),
                       .scratch = layer.scratch.data()});
  }
}

void LstmDsp::process(const float* in, float* out, int n) noexcept {
  kernel_({.layers = blocks_.data(),
           .layerCount = static_cast<int>(blocks_.size()),
           .outputs = static_cast<int>(headBias_.size()),
           .headWeights = headWeights_.data(),
           .headBias = headBias_.data(),
           .fastTanh = fastTanh_},
          in, out, n);
}

}  // namespace nam

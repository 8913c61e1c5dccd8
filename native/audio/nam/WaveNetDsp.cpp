#include "audio/nam/WaveNetDsp.h"

namespace nam {

WaveNetLayer::WaveNetLayer(const WaveNetLayerSpec& spec, int channels, int conditionSize, WeightCursor& weights,
                           const RenderOptions& options)
    : channels_(channels),
      dilation_(spec.dilation),
      gating_(spec.activation.gating),
      primary_(spec.activation.primary, options) {
  if (spec.activation.secondary) secondary_ = ActivationKernel(*spec.activation.secondary, options);
  const int z = gating_ == GatingMode::None ? channels : 2 * channels;
  taps_.assign(spec.kernelSize, Matrix(z, channels));
  for (int o = 0; o < z; ++o)
    for (int i = 0; i < channels; ++i)
      for (int k = 0; k < spec.kernelSize; ++k) taps_[k](o, i) = weights.next();
  convBias_ = weights.vector(z);
  mixin_ = weights.matrix(z, conditionSize);
  oneByOne_ = weights.matrix(channels, channels);
  oneByOneBias_ = weights.vector(channels);
}

void WaveNetLayer::prepare(int maxBlock) {
  const int kernel = static_cast<int>(taps_.size());
  input_.prepare(channels_, dilation_ * (kernel - 1), maxBlock);
  z_.setZero(convBias_.size(), maxBlock);
  if (gating_ == GatingMode::Blended) preActivation_.setZero(channels_, maxBlock);
}

void WaveNetLayer::process(ConstMatrixRef condition, MatrixRef headSum, MatrixRef output, int n) noexcept {
  const int kernel = static_cast<int>(taps_.size());
  auto z = z_.leftCols(n);
  z.colwise() = convBias_;
  for (int k = 0; k < kernel; ++k) z.noalias() += taps_[k] * input_.delayed(dilation_ * (kernel - 1 - k), n);
  z.noalias() += mixin_ * condition;

  auto a = z.topRows(channels_);
  switch (gating_) {
    case GatingMode::None:
      primary_.apply(a);
      break;
    case GatingMode::Gated: {
      auto gate = z.bottomRows(channels_);
      primary_.apply(a);
      secondary_.apply(gate);
      a.array() *= gate.array();
      break;
    }
    case GatingMode::Blended: {
      auto gate = z.bottomRows(channels_);
      auto pre = preActivation_.leftCols(n);
      pre = a;
      primary_.apply(a);
      secondary_.apply(gate);
      a.array() = gate.array() * (a.array() - pre.array()) + pre.array();
      break;
    }
  }
  headSum += a;
  output = input_.delayed(0, n);
  output.noalias() += oneByOne_ * a;
  output.colwise() += oneByOneBias_;
  input_.advance(n);
}

LayerArray::LayerArray(const LayerArraySpec& spec, WeightCursor& weights, const RenderOptions& options)
    : channels_(spec.channels), hasHeadBias_(spec.headBias) {
  rechannel_ = weights.matrix(spec.channels, spec.inputSize);
  for (const WaveNetLayerSpec& layer : spec.layers)
    layers_.emplace_back(layer, spec.channels, spec.conditionSize, weights, options);
  head_ = weights.matrix(spec.headSize, spec.channels);
  headBias_ = spec.headBias ? weights.vector(spec.headSize) : Vector::Zero(spec.headSize);
}

void LayerArray::prepare(int maxBlock) {
  for (WaveNetLayer& layer : layers_) layer.prepare(maxBlock);
  headSum_.setZero(channels_, maxBlock);
  output_.setZero(channels_, maxBlock);
  headOutput_.setZero(head_.rows(), maxBlock);
}

void LayerArray::process(ConstMatrixRef input, ConstMatrixRef condition, const Matrix* headIn, int n) noexcept {
  auto headSum = headSum_.leftCols(n);
  if (headIn != nullptr)
    headSum = headIn->leftCols(n);
  else
    headSum.setZero();
  layers_.front().input().makeRoom(n);
  layers_.front().input().next(n).noalias() = rechannel_ * input;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (i + 1 < layers_.size()) {
      HistoryBuffer& next = layers_[i + 1].input();
      next.makeRoom(n);
      layers_[i].process(condition, headSum, next.next(n), n);
    } else {
      layers_[i].process(condition, headSum, output_.leftCols(n), n);
    }
  }
  auto headOutput = headOutput_.leftCols(n);
  headOutput.noalias() = head_ * headSum;
  if (hasHeadBias_) headOutput.colwise() += headBias_;
}

WaveNetDsp::WaveNetDsp(const WaveNetSpec& spec, std::span<const float> weights, const RenderOptions& options) {
  if (spec.condition)
    condition_ = std::make_unique<WaveNetDsp>(std::get<WaveNetSpec>(spec.condition->architecture),
                                              spec.condition->weights, options);
  WeightCursor cursor(weights);
  for (const LayerArraySpec& array : spec.arrays) arrays_.emplace_back(array, cursor, options);
  headScale_ = cursor.next();
}

void WaveNetDsp::prepare(int maxBlock) {
  if (condition_) condition_->prepare(maxBlock);
  for (LayerArray& array : arrays_) array.prepare(maxBlock);
  scaledHead_.setZero(arrays_.back().headOutput().rows(), maxBlock);
}

Columns WaveNetDsp::processHead(const float* in, int n) noexcept {
  const Eigen::Map<const Matrix> input(in, 1, n);
  if (condition_)
    runArrays(input, condition_->processHead(in, n), n);
  else
    runArrays(input, input, n);
  auto scaled = scaledHead_.leftCols(n);
  scaled = headScale_ * arrays_.back().headOutput().leftCols(n);
  return scaled;
}

void WaveNetDsp::runArrays(ConstMatrixRef input, ConstMatrixRef condition, int n) noexcept {
  for (std::size_t i = 0; i < arrays_.size(); ++i) {
    if (i == 0)
      arrays_[i].process(input, condition, nullptr, n);
    else
      arrays_[i].process(arrays_[i - 1].output().leftCols(n), condition, &arrays_[i - 1].headOutput(), n);
  }
}

void WaveNetDsp::process(const float* in, float* out, int n) noexcept {
  const auto head = processHead(in, n);
  Eigen::Map<Matrix>(out, 1, n) = head.topRows(1);
}

}  // namespace nam

#include "audio/nam/WaveNetDsp.h"

#include <utility>

namespace nam {

static_assert(kMaxKernelSize <= kMaxLayerKernel, "the layer kernel holds every tap on its stack");

WaveNetLayer::WaveNetLayer(const WaveNetLayerLayout& layout, int channels, int conditionSize, WeightCursor& weights,
                           const RenderOptions& options)
    : channels_(channels),
      kernel_(layout.kernelSize),
      dilation_(layout.dilation),
      gating_(layout.activation.gating),
      primary_(layout.activation.primary, options) {
  if (layout.activation.secondary) secondary_ = ActivationKernel(*layout.activation.secondary, options);
  const int z = gating_ == GatingMode::None ? channels : 2 * channels;
  taps_.resize(z, static_cast<Eigen::Index>(kernel_) * channels);
  for (int o = 0; o < z; ++o)
    for (int i = 0; i < channels; ++i)
      for (int k = 0; k < kernel_; ++k) taps_(o, static_cast<Eigen::Index>(k) * channels + i) = weights.next();
  convBias_ = weights.vector(z);
  mixin_ = weights.matrix(z, conditionSize);
  oneByOne_ = weights.matrix(channels, channels);
  oneByOneBias_ = weights.vector(channels);
}

void WaveNetLayer::prepare(int maxBlock) {
  input_.prepare(channels_, dilation_ * (kernel_ - 1), maxBlock);
  z_.setZero(convBias_.size(), maxBlock);
  if (gating_ == GatingMode::Blended) preActivation_.setZero(channels_, maxBlock);
}

void WaveNetLayer::process(const Kernels& kernels, const ConstFrameBlock& condition, const FrameBlock& headSum,
                           const FrameBlock& output, int n) noexcept {
  kernels.waveNetLayer(
      {
          .channels = channels_,
          .kernel = kernel_,
          .dilation = dilation_,
          .gating = gating_,
          .taps = taps_.data(),
          .convBias = convBias_.data(),
          .mixin = mixin_.data(),
          .oneByOne = oneByOne_.data(),
          .oneByOneBias = oneByOneBias_.data(),
          .primary = primary_.params(),
          .secondary = secondary_.params(),
          .input = input_.nextFrames().data,
          .condition = condition,
          .z = z_.data(),
          .preActivation = preActivation_.data(),
          .headSum = headSum,
          .output = output,
      },
      n);
  input_.advance(n);
}

LayerArray::LayerArray(const LayerArrayLayout& layout, WeightCursor& weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)), channels_(layout.channels), hasHeadBias_(layout.headBias) {
  rechannel_ = weights.matrix(layout.channels, layout.inputSize);
  for (const WaveNetLayerLayout& layer : layout.layers)
    layers_.emplace_back(layer, layout.channels, layout.conditionSize, weights, options);
  head_ = weights.matrix(layout.headSize, layout.channels);
  if (layout.headBias) headBias_ = weights.vector(layout.headSize);
}

void LayerArray::prepare(int maxBlock) {
  for (WaveNetLayer& layer : layers_) layer.prepare(maxBlock);
  headSum_.setZero(channels_, maxBlock);
  output_.setZero(channels_, maxBlock);
  headOutput_.setZero(head_.rows(), maxBlock);
}

void LayerArray::process(const ConstFrameBlock& input, const ConstFrameBlock& condition, const Matrix* headIn,
                         int n) noexcept {
  auto headSum = headSum_.leftCols(n);
  if (headIn != nullptr)
    headSum = headIn->leftCols(n);
  else
    headSum.setZero();
  layers_.front().input().makeRoom(n);
  kernels_.matMul({.a = rechannel_.data(),
                   .rows = static_cast<int>(rechannel_.rows()),
                   .depth = static_cast<int>(rechannel_.cols()),
                   .b = input,
                   .out = layers_.front().input().nextFrames()},
                  n);
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    FrameBlock output = framesOf(output_);
    if (i + 1 < layers_.size()) {
      HistoryBuffer& next = layers_[i + 1].input();
      next.makeRoom(n);
      output = next.nextFrames();
    }
    layers_[i].process(kernels_, condition, framesOf(headSum_), output, n);
  }
  kernels_.matMul({.a = head_.data(),
                   .rows = static_cast<int>(head_.rows()),
                   .depth = static_cast<int>(head_.cols()),
                   .b = framesOf(std::as_const(headSum_)),
                   .out = framesOf(headOutput_),
                   .bias = hasHeadBias_ ? headBias_.data() : nullptr},
                  n);
}

WaveNetDsp::WaveNetDsp(const WaveNetLayout& layout, std::span<const float> weights, const RenderOptions& options) {
  if (layout.condition)
    condition_ = std::make_unique<WaveNetDsp>(std::get<WaveNetLayout>(layout.condition->architecture),
                                              layout.condition->weights, options);
  WeightCursor cursor(weights);
  for (const LayerArrayLayout& array : layout.arrays) arrays_.emplace_back(array, cursor, options);
  headScale_ = cursor.next();
}

void WaveNetDsp::prepare(int maxBlock) {
  if (condition_) condition_->prepare(maxBlock);
  for (LayerArray& array : arrays_) array.prepare(maxBlock);
  scaledHead_.setZero(arrays_.back().headOutput().rows(), maxBlock);
}

const Matrix& WaveNetDsp::processHead(const float* in, int n) noexcept {
  const ConstFrameBlock input{in, 1, 1};
  if (condition_)
    runArrays(input, framesOf(condition_->processHead(in, n)), n);
  else
    runArrays(input, input, n);
  scaledHead_.leftCols(n) = headScale_ * arrays_.back().headOutput().leftCols(n);
  return scaledHead_;
}

void WaveNetDsp::runArrays(const ConstFrameBlock& input, const ConstFrameBlock& condition, int n) noexcept {
  for (std::size_t i = 0; i < arrays_.size(); ++i) {
    if (i == 0)
      arrays_[i].process(input, condition, nullptr, n);
    else
      arrays_[i].process(framesOf(arrays_[i - 1].output()), condition, &arrays_[i - 1].headOutput(), n);
  }
}

void WaveNetDsp::process(const float* in, float* out, int n) noexcept {
  Eigen::Map<Matrix>(out, 1, n) = processHead(in, n).topLeftCorner(1, n);
}

}  // namespace nam

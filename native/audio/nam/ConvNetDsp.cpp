#include "audio/nam/ConvNetDsp.h"

#include <utility>

namespace nam {

ConvNetDsp::ConvNetDsp(const ConvNetLayout& layout, std::span<const float> weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)), channels_(layout.channels), activation_(layout.activation, options) {
  WeightCursor cursor(weights);
  const int c = layout.channels;
  for (std::size_t i = 0; i < layout.dilations.size(); ++i) {
    Block block;
    block.dilation = layout.dilations[i];
    const int in = i == 0 ? 1 : c;
    block.older.resize(c, in);
    block.newer.resize(c, in);
    for (int o = 0; o < c; ++o)
      for (int j = 0; j < in; ++j) {
        block.older(o, j) = cursor.next();
        block.newer(o, j) = cursor.next();
      }
    if (layout.batchnorm) {
      const Vector mean = cursor.vector(c);
      const Vector variance = cursor.vector(c);
      const Vector weight = cursor.vector(c);
      const Vector bias = cursor.vector(c);
      const float eps = cursor.next();
      block.scale = weight.array() / (variance.array() + eps).sqrt();
      block.shift = bias.array() - block.scale.array() * mean.array();
    } else {
      block.scale = Vector::Ones(c);
      block.shift = cursor.vector(c);
    }
    blocks_.push_back(std::move(block));
  }
  headWeights_ = cursor.matrix(1, c);
  headBias_ = cursor.next();
}

void ConvNetDsp::prepare(int maxBlock) {
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    blocks_[i].input.prepare(i == 0 ? 1 : channels_, blocks_[i].dilation, maxBlock);
  last_.setZero(channels_, maxBlock);
}

void ConvNetDsp::process(const float* in, float* out, int n) noexcept {
  blocks_.front().input.makeRoom(n);
  blocks_.front().input.next(n) = Eigen::Map<const Matrix>(in, 1, n);
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    FrameBlock output = framesOf(last_);
    if (i + 1 < blocks_.size()) {
      blocks_[i + 1].input.makeRoom(n);
      output = blocks_[i + 1].input.nextFrames();
    }
    kernels_.convNetStep({.channels = channels_,
                          .inChannels = static_cast<int>(block.older.cols()),
                          .dilation = block.dilation,
                          .older = block.older.data(),
                          .newer = block.newer.data(),
                          .scale = block.scale.data(),
                          .shift = block.shift.data(),
                          .activation = activation_.params(),
                          .input = block.input.nextFrames().data,
                          .output = output},
                         n);
    block.input.advance(n);
  }
  kernels_.matMul({.a = headWeights_.data(),
                   .rows = 1,
                   .depth = channels_,
                   .b = framesOf(std::as_const(last_)),
                   .out = {out, 1, 1},
                   .bias = &headBias_},
                  n);
}

}  // namespace nam

/*
 * Builds a ConvNet from a flat weight list and runs it block by block. The constructor reads each
 * block's taps, then either batch-norm statistics folded into a per-channel scale and shift, or a
 * unit scale and a bias, and finally the head. prepare sizes each block's input history and last_.
 * process writes each block's output straight into the next block's history, and the last block's
 * into last_, which the head reduces to one sample per frame.
 */
#include "audio/nam/ConvNetDsp.h"

#include <algorithm>
#include <utility>

namespace nam {

ConvNetDsp::ConvNetDsp(const ConvNetLayout& layout, std::span<const float> weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)), channels_(layout.channels), activation_(layout.activation, options) {
  WeightCursor cursor(weights);
  const int c = layout.channels;
  for (std::size_t i = 0; i < layout.dilations.size(); ++i) {
    Block block;
    block.dilation = layout.dilations[i];
    // The first block sees the mono input; each later block takes the c channels of the block
    // before it.
    const int in = i == 0 ? 1 : c;
    block.taps.resize(c, 2 * in);
    for (int o = 0; o < c; ++o)
      for (int j = 0; j < in; ++j) {
        // For each output channel and input, the x[t - d] weight precedes the x[t] one: with in =
        // 1 the file holds o0 old, o0 new, o1 old, o1 new.
        block.taps(o, j) = cursor.next();
        block.taps(o, in + j) = cursor.next();
      }
    if (layout.batchnorm) {
      const Vector mean = cursor.vector(c);
      const Vector variance = cursor.vector(c);
      const Vector weight = cursor.vector(c);
      const Vector bias = cursor.vector(c);
      const float eps = cursor.next();
      // Folds weight (x - mean) / sqrt(var + eps) + bias into scale x + shift, so the kernel does
      // one multiply-add per channel.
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
  preparePlanar(last_, maxBlock, channels_);
}

void ConvNetDsp::process(const float* in, float* out, int n) noexcept {
  PlanarHistory& first = blocks_.front().input;
  first.makeRoom(n);
  std::copy(in, in + n, first.next());
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    float* output = last_.data();
    std::ptrdiff_t outputPlane = last_.rows();
    // Only the last block writes into last_, whose channel stride is its row count.
    if (i + 1 < blocks_.size()) {
      PlanarHistory& next = blocks_[i + 1].input;
      next.makeRoom(n);
      output = next.next();
      outputPlane = next.plane();
    }
    kernels_.convNetStep({.channels = channels_,
                          .inChannels = static_cast<int>(block.taps.cols()) / 2,
                          .dilation = block.dilation,
                          .taps = block.taps.data(),
                          .scale = block.scale.data(),
                          .shift = block.shift.data(),
                          .activation = activation_.params(),
                          .input = block.input.next(),
                          .inputPlane = block.input.plane(),
                          .output = output,
                          .outputPlane = outputPlane},
                         n);
    block.input.advance(n);
  }
  const PlanarOperand head{.w = headWeights_.data(), .depth = channels_, .x = last_.data(), .plane = last_.rows()};
  kernels_.planarProduct({.rows = 1, .ops = &head, .opCount = 1, .bias = &headBias_, .out = out, .outPlane = n}, n);
}

}  // namespace nam

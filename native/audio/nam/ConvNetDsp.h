#pragma once
// "ConvNet": blocks of a kernel-2 dilated convolution, batch norm (or a
// bias), and an activation, then a linear head.
// Real-time contract as Dsp.

#include <vector>

#include "audio/nam/NamActivationKernel.h"
#include "audio/nam/NamDsp.h"

namespace nam {

class ConvNetDsp final : public Dsp {
public:
  ConvNetDsp(const ConvNetLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;

private:
  struct Block {
    int dilation = 1;
    Matrix taps;  // channels x (2 x inputs): the taps on x[t - d], then on x[t]
    Vector scale, shift;  // batch norm folded, or scale 1 and the conv bias
    PlanarHistory input;
  };

  Kernels kernels_;
  int channels_ = 1;
  std::vector<Block> blocks_;
  ActivationKernel activation_;
  Matrix last_;  // frames x channels
  Matrix headWeights_;
  float headBias_ = 0.0f;
};

}  // namespace nam

#pragma once
// "Linear": an impulse response, y[t] = bias + sum over k of h[k] x[t - k].
// Real-time contract as Dsp.

#include "audio/nam/NamDsp.h"

namespace nam {

class LinearDsp final : public Dsp {
public:
  LinearDsp(const LinearLayout& layout, std::span<const float> weights, const RenderOptions& options);
  void prepare(int maxBlock) override;
  void process(const float* in, float* out, int n) noexcept override;

private:
  Kernels kernels_;
  Vector reversed_;  // h[rf - 1] .. h[0], oldest frame first
  float bias_ = 0.0f;
  HistoryBuffer input_;
};

}  // namespace nam

#pragma once
// An activation ready to run on a block of channels x frames, in place.
//
// Real-time contract: apply() never allocates, locks or throws.

#include "audio/nam/NamActivation.h"
#include "audio/nam/NamDsp.h"

namespace nam {

class ActivationKernel {
public:
  ActivationKernel() = default;
  ActivationKernel(const ActivationConfig& config, const RenderOptions& options);

  void apply(MatrixRef x) const noexcept;

private:
  ActivationType type_ = ActivationType::Tanh;
  float slope_ = kDefaultNegativeSlope;  // LeakyReLU, and PReLU with one slope
  Vector slopes_;                         // PReLU, one per channel
  float minValue_ = -1.0f, maxValue_ = 1.0f, minSlope_ = kDefaultNegativeSlope, maxSlope_ = kDefaultNegativeSlope;
};

}  // namespace nam

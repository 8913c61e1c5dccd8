/*
 * Turns a file's activation settings into kernel parameters. Tanh becomes Fasttanh when the render
 * options ask for it. A per-channel slope list is copied into this object, and params() lends a
 * pointer to it.
 */
#include "audio/nam/NamActivationKernel.h"

namespace nam {

ActivationKernel::ActivationKernel(const ActivationConfig& config, const RenderOptions& options) {
  params_.type = config.type == ActivationType::Tanh && options.fastTanh ? ActivationType::Fasttanh : config.type;
  switch (params_.type) {
    case ActivationType::LeakyReLU:
    case ActivationType::PReLU:
      if (config.params.size() == 1) params_.slope = config.params[0];
      // With no parameters the slope keeps ActivationParams' own default. The at() calls below
      // throw std::out_of_range when a LeakyHardtanh carries fewer than four values.
      if (config.params.size() > 1) slopes_ = config.params;
      break;
    case ActivationType::LeakyHardtanh:
      params_.minValue = config.params.at(0);
      params_.maxValue = config.params.at(1);
      params_.minSlope = config.params.at(2);
      params_.maxSlope = config.params.at(3);
      break;
    default:
      break;
  }
}

ActivationParams ActivationKernel::params() const noexcept {
  ActivationParams p = params_;
  if (!slopes_.empty()) p.slopes = slopes_.data();
  return p;
}

}  // namespace nam

#include "audio/nam/NamActivationKernel.h"

namespace nam {

namespace {

// The format's rational approximation of tanh.
template <typename X>
void fastTanh(X&& x) {
  const auto a = x.array();
  x.array() = a * (2.45550750702956f + 2.45550750702956f * a.abs() + (0.893229853513558f + 0.821226666969744f * a.abs()) * a.square()) /
              (2.44506634652299f + (2.44506634652299f + a.square()) * (a + 0.814642734961073f * a * a.abs()).abs());
}

template <typename X>
void sigmoid(X&& x) {
  x.array() = (1.0f + (-x.array()).exp()).inverse();
}

}  // namespace

ActivationKernel::ActivationKernel(const ActivationConfig& config, const RenderOptions& options) : type_(config.type) {
  if (type_ == ActivationType::Tanh && options.fastTanh) type_ = ActivationType::Fasttanh;
  switch (type_) {
    case ActivationType::LeakyReLU:
    case ActivationType::PReLU:
      if (config.params.size() == 1) slope_ = config.params[0];
      if (config.params.size() > 1) slopes_ = Eigen::Map<const Vector>(config.params.data(), static_cast<Eigen::Index>(config.params.size()));
      break;
    case ActivationType::LeakyHardtanh:
      minValue_ = config.params.at(0);
      maxValue_ = config.params.at(1);
      minSlope_ = config.params.at(2);
      maxSlope_ = config.params.at(3);
      break;
    default:
      break;
  }
}

void ActivationKernel::apply(MatrixRef x) const noexcept {
  auto a = x.array();
  switch (type_) {
    case ActivationType::Tanh:
      a = a.tanh();
      break;
    case ActivationType::Fasttanh:
      fastTanh(x);
      break;
    case ActivationType::Hardtanh:
      a = a.max(-1.0f).min(1.0f);
      break;
    case ActivationType::ReLU:
      a = a.max(0.0f);
      break;
    case ActivationType::LeakyReLU:
      a = (a > 0.0f).select(a, a * slope_);
      break;
    case ActivationType::PReLU:
      if (slopes_.size() > 0)
        a = a.max(0.0f) + (a.min(0.0f).colwise() * slopes_.array());
      else
        a = (a > 0.0f).select(a, a * slope_);
      break;
    case ActivationType::Sigmoid:
      sigmoid(x);
      break;
    case ActivationType::SiLU:
      a = a * (1.0f + (-a).exp()).inverse();
      break;
    case ActivationType::Hardswish:
      a = a * ((a + 3.0f).max(0.0f).min(6.0f) * (1.0f / 6.0f));
      break;
    case ActivationType::LeakyHardtanh:
      a = (a < minValue_).select(minValue_ + (a - minValue_) * minSlope_,
                                 (a > maxValue_).select(maxValue_ + (a - maxValue_) * maxSlope_, a));
      break;
    case ActivationType::Softsign:
      a = a / (1.0f + a.abs());
      break;
  }
}

}  // namespace nam

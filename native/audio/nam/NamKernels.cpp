#include "audio/nam/NamKernels.h"

#include <Eigen/Core>

#include <cstddef>

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<float, Eigen::Dynamic, 1>;
using Block = Eigen::Map<Matrix, 0, Eigen::OuterStride<>>;
using ConstBlock = Eigen::Map<const Matrix, 0, Eigen::OuterStride<>>;
using VectorMap = Eigen::Map<Vector>;
using ConstVector = Eigen::Map<const Vector>;

Block frames(const nam::FrameBlock& b, int n) { return Block(b.data, b.rows, n, Eigen::OuterStride<>(b.stride)); }

ConstBlock frames(const nam::ConstFrameBlock& b, int n) {
  return ConstBlock(b.data, b.rows, n, Eigen::OuterStride<>(b.stride));
}

// A dense rows x cols matrix, or n frames of `rows` channels.
ConstBlock dense(const float* data, int rows, int cols) {
  return ConstBlock(data, rows, cols, Eigen::OuterStride<>(rows));
}

Block dense(float* data, int rows, int cols) { return Block(data, rows, cols, Eigen::OuterStride<>(rows)); }

template <typename X>
auto sigmoid(const X& x) {
  return (1.0f + (-x).exp()).inverse();
}

// In place on an array expression of a block.
template <typename X>
void activate(const nam::ActivationParams& p, X x) {
  using nam::ActivationType;
  switch (p.type) {
    case ActivationType::Tanh:
      x = x.tanh();
      break;
    case ActivationType::Fasttanh:
      // The format's rational approximation of tanh.
      x = x *
          (2.45550750702956f + 2.45550750702956f * x.abs() + (0.893229853513558f + 0.821226666969744f * x.abs()) * x.square()) /
          (2.44506634652299f + (2.44506634652299f + x.square()) * (x + 0.814642734961073f * x * x.abs()).abs());
      break;
    case ActivationType::Hardtanh:
      x = x.max(-1.0f).min(1.0f);
      break;
    case ActivationType::ReLU:
      x = x.max(0.0f);
      break;
    case ActivationType::LeakyReLU:
      x = (x > 0.0f).select(x, x * p.slope);
      break;
    case ActivationType::PReLU:
      if (p.slopes != nullptr)
        x = x.max(0.0f) + (x.min(0.0f).colwise() * ConstVector(p.slopes, x.rows()).array());
      else
        x = (x > 0.0f).select(x, x * p.slope);
      break;
    case ActivationType::Sigmoid:
      x = sigmoid(x);
      break;
    case ActivationType::SiLU:
      x = x * sigmoid(x);
      break;
    case ActivationType::Hardswish:
      x = x * ((x + 3.0f).max(0.0f).min(6.0f) * (1.0f / 6.0f));
      break;
    case ActivationType::LeakyHardtanh:
      x = (x < p.minValue)
              .select(p.minValue + (x - p.minValue) * p.minSlope,
                      (x > p.maxValue).select(p.maxValue + (x - p.maxValue) * p.maxSlope, x));
      break;
    case ActivationType::Softsign:
      x = x / (1.0f + x.abs());
      break;
  }
}

}  // namespace

void namWaveNetLayer(const nam::WaveNetLayerBlock& l, int n) noexcept {
  const int c = l.channels;
  const int zRows = l.gating == nam::GatingMode::None ? c : 2 * c;
  Block z = dense(l.z, zRows, n);
  z.colwise() = ConstVector(l.convBias, zRows);
  // Tap k of K reads x[t - d (K - 1 - k)].
  for (int k = 0; k < l.kernel; ++k) {
    const float* delayed = l.input - static_cast<std::ptrdiff_t>(l.dilation) * (l.kernel - 1 - k) * c;
    z.noalias() += dense(l.taps + static_cast<std::ptrdiff_t>(k) * zRows * c, zRows, c) * dense(delayed, c, n);
  }
  z.noalias() += dense(l.mixin, zRows, l.condition.rows) * frames(l.condition, n);

  auto a = z.topRows(c);
  switch (l.gating) {
    case nam::GatingMode::None:
      activate(l.primary, a.array());
      break;
    case nam::GatingMode::Gated: {
      auto gate = z.bottomRows(c);
      activate(l.primary, a.array());
      activate(l.secondary, gate.array());
      a.array() *= gate.array();
      break;
    }
    case nam::GatingMode::Blended: {
      auto gate = z.bottomRows(c);
      Block pre = dense(l.preActivation, c, n);
      pre = a;
      activate(l.primary, a.array());
      activate(l.secondary, gate.array());
      a.array() = gate.array() * (a.array() - pre.array()) + pre.array();
      break;
    }
  }
  frames(l.headSum, n) += a;
  Block output = frames(l.output, n);
  output = dense(l.input, c, n);
  output.noalias() += dense(l.oneByOne, c, c) * a;
  output.colwise() += ConstVector(l.oneByOneBias, c);
}

void namMatMul(const nam::MatMulBlock& p, int n) noexcept {
  Block out = frames(p.out, n);
  if (p.accumulate)
    out.noalias() += dense(p.a, p.rows, p.depth) * frames(p.b, n);
  else
    out.noalias() = dense(p.a, p.rows, p.depth) * frames(p.b, n);
  if (p.bias != nullptr) out.colwise() += ConstVector(p.bias, p.rows);
}

void namConvNetStep(const nam::ConvNetStep& s, int n) noexcept {
  Block out = frames(s.output, n);
  const float* older = s.input - static_cast<std::ptrdiff_t>(s.dilation) * s.inChannels;
  out.noalias() = dense(s.older, s.channels, s.inChannels) * dense(older, s.inChannels, n);
  out.noalias() += dense(s.newer, s.channels, s.inChannels) * dense(s.input, s.inChannels, n);
  out.array().colwise() *= ConstVector(s.scale, s.channels).array();
  out.colwise() += ConstVector(s.shift, s.channels);
  activate(s.activation, out.array());
}

void namLstm(const nam::LstmBlock& lstm, const float* in, float* out, int n) noexcept {
  for (int t = 0; t < n; ++t) {
    const float* input = in + t;
    for (int i = 0; i < lstm.layerCount; ++i) {
      nam::LstmLayerBlock& layer = lstm.layers[i];
      const int h = layer.hiddenSize;
      VectorMap stacked(layer.stacked, layer.inputSize + h);
      VectorMap gates(layer.gates, 4 * h);
      VectorMap hidden(layer.hidden, h);
      VectorMap cell(layer.cell, h);
      stacked.head(layer.inputSize) = ConstVector(input, layer.inputSize);
      stacked.tail(h) = hidden;
      gates.noalias() = dense(layer.weights, 4 * h, layer.inputSize + h) * stacked;
      gates += ConstVector(layer.bias, 4 * h);
      const auto g = gates.array();
      cell.array() = sigmoid(g.segment(h, h)) * cell.array() + sigmoid(g.segment(0, h)) * g.segment(2 * h, h).tanh();
      hidden.array() = sigmoid(g.segment(3 * h, h)) * cell.array().tanh();
      input = layer.hidden;
    }
    const nam::LstmLayerBlock& last = lstm.layers[lstm.layerCount - 1];
    out[t] = ConstVector(lstm.headWeights, last.hiddenSize).dot(ConstVector(last.hidden, last.hiddenSize)) +
             lstm.headBias;
  }
}

void namLinear(const nam::LinearBlock& l, float* out, int n) noexcept {
  const ConstVector reversed(l.reversed, l.taps);
  for (int t = 0; t < n; ++t) out[t] = l.bias + ConstVector(l.window + t, l.taps).dot(reversed);
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

#include "audio/nam/NamKernels.h"

#include <Eigen/Core>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "audio/nam/NamKernelLanes.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

using Matrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::Matrix<float, Eigen::Dynamic, 1>;
using Block = Eigen::Map<Matrix, 0, Eigen::OuterStride<>>;
using ConstBlock = Eigen::Map<const Matrix, 0, Eigen::OuterStride<>>;
using ConstVector = Eigen::Map<const Vector>;

Block frames(const nam::FrameBlock& b, int n) { return Block(b.data, b.rows, n, Eigen::OuterStride<>(b.stride)); }

// A dense rows x cols matrix, or n frames of `rows` channels.
ConstBlock dense(const float* data, int rows, int cols) {
  return ConstBlock(data, rows, cols, Eigen::OuterStride<>(rows));
}

Block dense(float* data, int rows, int cols) { return Block(data, rows, cols, Eigen::OuterStride<>(rows)); }

// Applies f to every value of a block of frames, a lane of channels at a time.
template <typename X, typename F>
void eachValue(X& x, F f) {
  const int rows = static_cast<int>(x.rows());
  for (Eigen::Index t = 0; t < x.cols(); ++t) {
    float* frame = x.data() + t * x.outerStride();
    int r = 0;
    for (; r + kLane <= rows; r += kLane) storeLane(frame + r, f(loadLane(frame + r)));
    for (; r < rows; ++r) frame[r] = f(frame[r]);
  }
}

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
      eachValue(x, [](auto v) { return fastTanh(v); });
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


// ---- small matrix products ------------------------------------------------------------
// The renderer's products are a few dozen rows deep and wide, over a block of
// frames: Eigen's general product spends most of its time packing them. These
// keep a few frames' results in registers instead, a lane of rows at a time.
// Every element is summed in the same order whichever tile it falls in, so
// the result does not depend on how a render is split into blocks.

// One term of a product: a dense column-major matrix (rows x depth) times
// frames of `depth` channels.
struct Operand {
  const float* w = nullptr;
  int depth = 0;
  const float* x = nullptr;
  std::ptrdiff_t xStride = 0;
};

// out[:, t] = init[:, t] + bias + sum of the operands' products, for t < n;
// init and bias may be null (zero). init may be out itself.
struct Product {
  int rows = 0;
  const Operand* ops = nullptr;
  int opCount = 0;
  const float* bias = nullptr;
  const float* init = nullptr;
  std::ptrdiff_t initStride = 0;
  float* out = nullptr;
  std::ptrdiff_t outStride = 0;
};

template <int Chunks, int Frames>
void productTile(const Product& p, int r0, int t0) {
  Lane acc[Frames][Chunks];
#pragma GCC unroll 8
  for (int f = 0; f < Frames; ++f) {
#pragma GCC unroll 4
    for (int c = 0; c < Chunks; ++c) {
      const int r = r0 + c * kLane;
      Lane start = p.init != nullptr ? loadLane(p.init + (t0 + f) * p.initStride + r) : Lane{};
      if (p.bias != nullptr) start += loadLane(p.bias + r);
      acc[f][c] = start;
    }
  }
  for (int o = 0; o < p.opCount; ++o) {
    const Operand& op = p.ops[o];
    const float* x = op.x + t0 * op.xStride;
    for (int j = 0; j < op.depth; ++j) {
      const float* column = op.w + static_cast<std::ptrdiff_t>(j) * p.rows + r0;
      Lane w[Chunks];
#pragma GCC unroll 4
      for (int c = 0; c < Chunks; ++c) w[c] = loadLane(column + c * kLane);
#pragma GCC unroll 8
      for (int f = 0; f < Frames; ++f) {
        const Lane xf = splat(x[f * op.xStride + j]);
#pragma GCC unroll 4
        for (int c = 0; c < Chunks; ++c) acc[f][c] = multiplyAdd(w[c], xf, acc[f][c]);
      }
    }
  }
#pragma GCC unroll 8
  for (int f = 0; f < Frames; ++f) {
#pragma GCC unroll 4
    for (int c = 0; c < Chunks; ++c) storeLane(p.out + (t0 + f) * p.outStride + r0 + c * kLane, acc[f][c]);
  }
}

template <int Chunks>
void productRows(const Product& p, int r0, int n) {
  constexpr int kFrames = Chunks == 1 ? 8 : 4;
  int t = 0;
  for (; t + kFrames <= n; t += kFrames) productTile<Chunks, kFrames>(p, r0, t);
  for (; t < n; ++t) productTile<Chunks, 1>(p, r0, t);
}

// Rows left over by the lanes, one value at a time in the lanes' order.
void productRow(const Product& p, int r, int n) {
  for (int t = 0; t < n; ++t) {
    float acc = p.init != nullptr ? p.init[t * p.initStride + r] : 0.0f;
    if (p.bias != nullptr) acc += p.bias[r];
    for (int o = 0; o < p.opCount; ++o) {
      const Operand& op = p.ops[o];
      const float* x = op.x + t * op.xStride;
      for (int j = 0; j < op.depth; ++j) acc = multiplyAdd(op.w[static_cast<std::ptrdiff_t>(j) * p.rows + r], x[j], acc);
    }
    p.out[t * p.outStride + r] = acc;
  }
}

// dst[:, t] += src[:, t] over `rows` channels, for t < n.
void addFrames(float* dst, std::ptrdiff_t dstStride, const float* src, std::ptrdiff_t srcStride, int rows, int n) {
  for (int t = 0; t < n; ++t, dst += dstStride, src += srcStride) {
    int r = 0;
    for (; r + kLane <= rows; r += kLane) storeLane(dst + r, loadLane(dst + r) + loadLane(src + r));
    for (; r < rows; ++r) dst[r] += src[r];
  }
}

void product(const Product& p, int n) {
  int r = 0;
  for (; r + 2 * kLane <= p.rows; r += 2 * kLane) productRows<2>(p, r, n);
  for (; r + kLane <= p.rows; r += kLane) productRows<1>(p, r, n);
  for (; r < p.rows; ++r) productRow(p, r, n);
}

// Frames a WaveNet layer works through at a time, so that its intermediate
// results stay in the first-level cache.
constexpr int kLayerTile = 64;

void waveNetLayerTile(const nam::WaveNetLayerBlock& l, int t0, int n) {
  const int c = l.channels;
  const int zRows = l.gating == nam::GatingMode::None ? c : 2 * c;
  const float* input = l.input + static_cast<std::ptrdiff_t>(t0) * c;
  // Tap k of K reads x[t - d (K - 1 - k)]; the mixin reads the condition.
  Operand ops[nam::kMaxLayerKernel + 1];
  int count = 0;
  for (int k = 0; k < l.kernel; ++k) {
    ops[count++] = {.w = l.taps + static_cast<std::ptrdiff_t>(k) * zRows * c,
                    .depth = c,
                    .x = input - static_cast<std::ptrdiff_t>(l.dilation) * (l.kernel - 1 - k) * c,
                    .xStride = c};
  }
  ops[count++] = {.w = l.mixin,
                  .depth = l.condition.rows,
                  .x = l.condition.data + static_cast<std::ptrdiff_t>(t0) * l.condition.stride,
                  .xStride = l.condition.stride};
  product({.rows = zRows, .ops = ops, .opCount = count, .bias = l.convBias, .out = l.z, .outStride = zRows}, n);

  Block z = dense(l.z, zRows, n);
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
  addFrames(l.headSum.data + static_cast<std::ptrdiff_t>(t0) * l.headSum.stride, l.headSum.stride, l.z, zRows, c, n);
  // a sits in z's first c rows: its frames are zRows apart.
  const Operand oneByOne{.w = l.oneByOne, .depth = c, .x = l.z, .xStride = zRows};
  product({.rows = c,
           .ops = &oneByOne,
           .opCount = 1,
           .bias = l.oneByOneBias,
           .init = input,
           .initStride = c,
           .out = l.output.data + static_cast<std::ptrdiff_t>(t0) * l.output.stride,
           .outStride = l.output.stride},
          n);
}

}  // namespace

void namWaveNetLayer(const nam::WaveNetLayerBlock& l, int n) noexcept {
  for (int t0 = 0; t0 < n; t0 += kLayerTile) waveNetLayerTile(l, t0, std::min(kLayerTile, n - t0));
}

void namMatMul(const nam::MatMulBlock& p, int n) noexcept {
  const Operand term{.w = p.a, .depth = p.depth, .x = p.b.data, .xStride = p.b.stride};
  product({.rows = p.rows,
           .ops = &term,
           .opCount = 1,
           .bias = p.bias,
           .init = p.accumulate ? p.out.data : nullptr,
           .initStride = p.out.stride,
           .out = p.out.data,
           .outStride = p.out.stride},
          n);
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

void namLinear(const nam::LinearBlock& l, float* out, int n) noexcept {
  const ConstVector reversed(l.reversed, l.taps);
  for (int t = 0; t < n; ++t) out[t] = l.bias + ConstVector(l.window + t, l.taps).dot(reversed);
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

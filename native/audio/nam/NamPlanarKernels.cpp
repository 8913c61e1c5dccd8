// The WaveNet layer, the ConvNet block and products over channel-planar
// frames (NamKernels.h).
// A lane holds consecutive frames of one row, so every lane is full for any
// channel count, and a grouped convolution multiplies its groups' own
// weights only. Each value sums init, bias, then the operands tap by tap
// and input by input, whether it falls in a lane or in the frames left
// over: a render does not depend on how it is split into blocks.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "audio/nam/NamActivationLanes.h"
#include "audio/nam/NamKernelLanes.h"
#include "audio/nam/NamKernelLayer.h"
#include "audio/nam/NamKernels.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

constexpr std::ptrdiff_t kScratchPlane = nam::kLayerTile;

// The most operands a product sums (a layer's convolution and mixin).
constexpr int kMaxOperands = 2;

// An operand as a block of rows from r0 reads it: the weights of row r0's
// group from row r0 on, and that group's inputs.
struct RowOperand {
  const float* w;  // tap k, input j, row r at w[k * tapSize + j * groupRows + r]
  const float* x;  // input j's newest frame at x[j * plane]
  std::ptrdiff_t tapSize;
  std::ptrdiff_t plane;
  std::ptrdiff_t tapDelay;  // frames between taps
  int groupRows;
  int depth;
  int kernel;
};

struct RowBlock {
  RowOperand ops[kMaxOperands];
  int opCount;
};

RowBlock rowBlock(const nam::PlanarProduct& p, int r0) {
  RowBlock block{};
  block.opCount = p.opCount;
  for (int o = 0; o < p.opCount; ++o) {
    const nam::PlanarOperand& op = p.ops[o];
    // Most operands have one group: no divisions for them.
    const int groupRows = op.groups == 1 ? p.rows : p.rows / op.groups;
    const int g = op.groups == 1 ? 0 : r0 / groupRows;
    const std::ptrdiff_t tapSize = static_cast<std::ptrdiff_t>(op.depth) * groupRows;
    block.ops[o] = {.w = op.w + g * op.kernel * tapSize + (r0 - g * groupRows),
                    .x = op.x + static_cast<std::ptrdiff_t>(g) * op.depth * op.plane,
                    .tapSize = tapSize,
                    .plane = op.plane,
                    .tapDelay = op.dilation,
                    .groupRows = groupRows,
                    .depth = op.depth,
                    .kernel = op.kernel};
  }
  return block;
}

// Rows [r0, r0 + R) (within one group of every operand) for L lanes of
// frames from t: R x L sums stay in registers, each input lane loaded once
// for R rows and each weight once for L lanes.
template <int R, int L>
[[gnu::always_inline]] inline void planarTile(const nam::PlanarProduct& p, const RowBlock& block, int r0, int t) {
  Lane acc[R][L];
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) {
    const float* init = p.init != nullptr ? p.init + (r0 + r) * p.initPlane + t : nullptr;
#pragma GCC unroll 8
    for (int i = 0; i < L; ++i) {
      acc[r][i] = init != nullptr ? loadLane(init + i * kLane) : Lane{};
      if (p.bias != nullptr) acc[r][i] += splat(p.bias[r0 + r]);
    }
  }
  for (int o = 0; o < block.opCount; ++o) {
    const RowOperand& op = block.ops[o];
    const float* w = op.w;
    for (int k = 0; k < op.kernel; ++k, w += op.tapSize) {
      const float* xk = op.x + t - op.tapDelay * (op.kernel - 1 - k);
#pragma GCC unroll 2
      for (int j = 0; j < op.depth; ++j) {
        // The inputs stay in registers and each weight comes as it is
        // used: R x L sums, L inputs and one weight fill the 16 registers.
        Lane xv[L];
        const float* xj = xk + j * op.plane;
#pragma GCC unroll 8
        for (int i = 0; i < L; ++i) xv[i] = loadLane(xj + i * kLane);
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
          const Lane wr = splat(w[j * op.groupRows + r]);
#pragma GCC unroll 8
          for (int i = 0; i < L; ++i) acc[r][i] = multiplyAdd(wr, xv[i], acc[r][i]);
        }
      }
    }
  }
#pragma GCC unroll 4
  for (int r = 0; r < R; ++r) {
    float* out = p.out + (r0 + r) * p.outPlane + t;
#pragma GCC unroll 8
    for (int i = 0; i < L; ++i) storeLane(out + i * kLane, acc[r][i]);
  }
}

// Row r0 + r's value at frame t, summed as the lanes sum it.
void planarValue(const nam::PlanarProduct& p, const RowBlock& block, int r0, int r, int t) {
  float acc = p.init != nullptr ? p.init[(r0 + r) * p.initPlane + t] : 0.0f;
  if (p.bias != nullptr) acc += p.bias[r0 + r];
  for (int o = 0; o < block.opCount; ++o) {
    const RowOperand& op = block.ops[o];
    const float* w = op.w + r;
    for (int k = 0; k < op.kernel; ++k, w += op.tapSize) {
      const float* xk = op.x + t - op.tapDelay * (op.kernel - 1 - k);
      for (int j = 0; j < op.depth; ++j) acc = multiplyAdd(w[j * op.groupRows], xk[j * op.plane], acc);
    }
  }
  p.out[(r0 + r) * p.outPlane + t] = acc;
}

template <int R, int L>
void planarRows(const nam::PlanarProduct& p, int r0, int n) {
  const RowBlock block = rowBlock(p, r0);
  int t = 0;
  for (; t + L * kLane <= n; t += L * kLane) planarTile<R, L>(p, block, r0, t);
  if constexpr (L > 2)
    for (; t + 2 * kLane <= n; t += 2 * kLane) planarTile<R, 2>(p, block, r0, t);
  for (; t + kLane <= n; t += kLane) planarTile<R, 1>(p, block, r0, t);
  for (; t < n; ++t)
    for (int r = 0; r < R; ++r) planarValue(p, block, r0, r, t);
}

// Up to four rows at a time, never across a group of any operand: about
// twelve sums in registers, enough to keep the multiply-adds' latency
// covered.
void planarProduct(const nam::PlanarProduct& p, int n) {
  for (int r0 = 0; r0 < p.rows;) {
    int rows = std::min(4, p.rows - r0);
    for (int o = 0; o < p.opCount; ++o) {
      if (p.ops[o].groups == 1) continue;
      const int groupRows = p.rows / p.ops[o].groups;
      rows = std::min(rows, groupRows - r0 % groupRows);
    }
    switch (rows) {
      case 4:
        planarRows<4, 3>(p, r0, n);
        break;
      case 3:
        planarRows<3, 4>(p, r0, n);
        break;
      case 2:
        planarRows<2, 6>(p, r0, n);
        break;
      default:
        planarRows<1, 8>(p, r0, n);
        break;
    }
    r0 += rows;
  }
}

// dst[r] (+)= src[r] for `rows` rows of n frames.
void addPlanes(float* dst, std::ptrdiff_t dstPlane, const float* src, std::ptrdiff_t srcPlane, int rows, int n) {
  for (int r = 0; r < rows; ++r, dst += dstPlane, src += srcPlane) {
    int t = 0;
    for (; t + kLane <= n; t += kLane) storeLane(dst + t, loadLane(dst + t) + loadLane(src + t));
    for (; t < n; ++t) dst[t] += src[t];
  }
}

void copyPlanes(float* dst, std::ptrdiff_t dstPlane, const float* src, std::ptrdiff_t srcPlane, int rows, int n) {
  for (int r = 0; r < rows; ++r, dst += dstPlane, src += srcPlane)
    std::memmove(dst, src, static_cast<std::size_t>(n) * sizeof(float));
}

// Activates `rows` rows of scratch, row r with the per-channel slope of row
// r; with `sum`, adds them to its rows as well.
void activateRows(const nam::ActivationParams& a, float* z, int rows, int n, float* sum = nullptr,
                  std::ptrdiff_t sumPlane = 0) {
  for (int r = 0; r < rows; ++r)
    activateRun(a, a.slopes != nullptr ? a.slopes[r] : a.slope, z + r * kScratchPlane, n,
                sum != nullptr ? sum + r * sumPlane : nullptr);
}

// The condition a FiLM is computed from, and its scratch.
struct FilmInput {
  const float* condition;
  std::ptrdiff_t plane;
  int rows;
  float* scratch;
};

// dst = src * scale + shift over f.rows rows; dst may be src.
void applyFilm(const nam::FilmBlock& f, const FilmInput& in, const float* src, std::ptrdiff_t srcPlane, float* dst,
               std::ptrdiff_t dstPlane, int n) {
  const int rows = f.shift ? 2 * f.rows : f.rows;
  const nam::PlanarOperand term{
      .w = f.weights, .depth = in.rows / f.groups, .groups = f.groups, .x = in.condition, .plane = in.plane};
  planarProduct({.rows = rows, .ops = &term, .opCount = 1, .bias = f.bias, .out = in.scratch, .outPlane = kScratchPlane},
                n);
  for (int r = 0; r < f.rows; ++r) {
    const float* x = src + r * srcPlane;
    const float* scale = in.scratch + r * kScratchPlane;
    float* y = dst + r * dstPlane;
    if (f.shift) {
      const float* shift = scale + f.rows * kScratchPlane;
      int t = 0;
      for (; t + kLane <= n; t += kLane)
        storeLane(y + t, loadLane(x + t) * loadLane(scale + t) + loadLane(shift + t));
      for (; t < n; ++t) y[t] = x[t] * scale[t] + shift[t];
    } else {
      int t = 0;
      for (; t + kLane <= n; t += kLane) storeLane(y + t, loadLane(x + t) * loadLane(scale + t));
      for (; t < n; ++t) y[t] = x[t] * scale[t];
    }
  }
}

void planarLayerTile(const nam::PlanarLayerBlock& block, int t0, int n) {
  const nam::LayerWeights& l = block.layer;
  const nam::LayerScratch& s = block.scratch;
  using nam::FilmSlot;
  const int c = l.channels;
  const int b = l.bottleneck;
  const int zRows = zRowsOf(l);
  const float* input = block.input + t0;
  const FilmInput filmInput{block.condition + t0, block.conditionPlane, block.conditionRows, s.filmScratch};
  const auto modulate = [&](const nam::FilmBlock& f, const float* src, std::ptrdiff_t srcPlane, float* dst,
                            std::ptrdiff_t dstPlane) { applyFilm(f, filmInput, src, srcPlane, dst, dstPlane, n); };
  const auto modulateScratch = [&](const nam::FilmBlock& f, float* rows) {
    modulate(f, rows, kScratchPlane, rows, kScratchPlane);
  };

  nam::PlanarOperand conv{.w = l.taps,
                          .depth = c / l.groupsInput,
                          .kernel = l.kernel,
                          .dilation = l.dilation,
                          .groups = l.groupsInput,
                          .x = input,
                          .plane = block.inputPlane};
  if (const auto* f = film(l, FilmSlot::ConvPre)) {
    float* filmed = block.filmedInput + t0;
    modulate(*f, input, block.inputPlane, filmed, block.filmedPlane);
    conv.x = filmed;
    conv.plane = block.filmedPlane;
  }
  nam::PlanarOperand mixin{.w = l.mixin,
                           .depth = block.conditionRows / l.groupsMixin,
                           .groups = l.groupsMixin,
                           .x = filmInput.condition,
                           .plane = block.conditionPlane};
  const bool mixinApart = mixinApartOf(l);
  const nam::PlanarOperand ops[] = {conv, mixin};
  planarProduct({.rows = zRows,
                 .ops = ops,
                 .opCount = mixinApart ? 1 : 2,
                 .bias = l.convBias,
                 .out = s.z,
                 .outPlane = kScratchPlane},
                n);
  if (mixinApart) {
    if (const auto* f = film(l, FilmSlot::ConvPost)) modulateScratch(*f, s.z);
    if (const auto* f = film(l, FilmSlot::MixinPre)) {
      modulate(*f, filmInput.condition, block.conditionPlane, s.conditionScratch, kScratchPlane);
      mixin.x = s.conditionScratch;
      mixin.plane = kScratchPlane;
    }
    planarProduct({.rows = zRows, .ops = &mixin, .opCount = 1, .out = s.mixinScratch, .outPlane = kScratchPlane}, n);
    if (const auto* f = film(l, FilmSlot::MixinPost)) modulateScratch(*f, s.mixinScratch);
    addPlanes(s.z, kScratchPlane, s.mixinScratch, kScratchPlane, zRows, n);
  }
  if (const auto* f = film(l, FilmSlot::ActivationPre)) modulateScratch(*f, s.z);

  float* a = s.z;
  float* gate = s.z + b * kScratchPlane;
  float* headSum = block.headSum + t0;
  // A plain layer adds its activation to the head sum as it computes it.
  const bool headInActivation =
      l.gating == nam::GatingMode::None && l.head1x1 == nullptr && film(l, FilmSlot::ActivationPost) == nullptr;
  switch (l.gating) {
    case nam::GatingMode::None:
      activateRows(l.primary, a, b, n, headInActivation ? headSum : nullptr, block.headPlane);
      break;
    case nam::GatingMode::Gated:
      activateRows(l.primary, a, b, n);
      activateRows(l.secondary, gate, b, n);
      for (int r = 0; r < b; ++r) {
        const float* g = gate + r * kScratchPlane;
        float* y = a + r * kScratchPlane;
        int t = 0;
        for (; t + kLane <= n; t += kLane) storeLane(y + t, loadLane(y + t) * loadLane(g + t));
        for (; t < n; ++t) y[t] *= g[t];
      }
      break;
    case nam::GatingMode::Blended:
      copyPlanes(s.preActivation, kScratchPlane, a, kScratchPlane, b, n);
      activateRows(l.primary, a, b, n);
      activateRows(l.secondary, gate, b, n);
      for (int r = 0; r < b; ++r) {
        const float* pre = s.preActivation + r * kScratchPlane;
        const float* g = gate + r * kScratchPlane;
        float* y = a + r * kScratchPlane;
        int t = 0;
        for (; t + kLane <= n; t += kLane) {
          const Lane p = loadLane(pre + t);
          storeLane(y + t, loadLane(g + t) * (loadLane(y + t) - p) + p);
        }
        for (; t < n; ++t) y[t] = g[t] * (y[t] - pre[t]) + pre[t];
      }
      break;
  }
  if (const auto* f = film(l, FilmSlot::ActivationPost)) modulateScratch(*f, a);

  if (l.head1x1 != nullptr) {
    const int rows = l.head1x1Rows;
    const nam::PlanarOperand head{
        .w = l.head1x1, .depth = b / l.head1x1Groups, .groups = l.head1x1Groups, .x = a, .plane = kScratchPlane};
    planarProduct({.rows = rows,
                   .ops = &head,
                   .opCount = 1,
                   .bias = l.head1x1Bias,
                   .out = s.head1x1Scratch,
                   .outPlane = kScratchPlane},
                  n);
    if (const auto* f = film(l, FilmSlot::Head1x1Post)) modulateScratch(*f, s.head1x1Scratch);
    addPlanes(headSum, block.headPlane, s.head1x1Scratch, kScratchPlane, rows, n);
  } else if (!headInActivation) {
    addPlanes(headSum, block.headPlane, a, kScratchPlane, b, n);
  }

  float* output = block.output + t0;
  if (l.layer1x1 == nullptr) {
    copyPlanes(output, block.outputPlane, input, block.inputPlane, c, n);
    return;
  }
  const nam::PlanarOperand oneByOne{
      .w = l.layer1x1, .depth = b / l.layer1x1Groups, .groups = l.layer1x1Groups, .x = a, .plane = kScratchPlane};
  // Straight into the output from the input, unless a FiLM comes between.
  const auto* after = layer1x1Film(l);
  planarProduct({.rows = c,
                 .ops = &oneByOne,
                 .opCount = 1,
                 .bias = l.layer1x1Bias,
                 .init = after == nullptr ? input : nullptr,
                 .initPlane = block.inputPlane,
                 .out = after == nullptr ? output : s.layer1x1Scratch,
                 .outPlane = after == nullptr ? block.outputPlane : kScratchPlane},
                n);
  if (after == nullptr) return;
  modulateScratch(*after, s.layer1x1Scratch);
  copyPlanes(output, block.outputPlane, input, block.inputPlane, c, n);
  addPlanes(output, block.outputPlane, s.layer1x1Scratch, kScratchPlane, c, n);
}

}  // namespace

void namPlanarProduct(const nam::PlanarProduct& p, int n) noexcept { planarProduct(p, n); }

void namConvNetStep(const nam::ConvNetStep& s, int n) noexcept {
  const nam::PlanarOperand conv{
      .w = s.taps, .depth = s.inChannels, .kernel = 2, .dilation = s.dilation, .x = s.input, .plane = s.inputPlane};
  planarProduct({.rows = s.channels, .ops = &conv, .opCount = 1, .out = s.output, .outPlane = s.outputPlane}, n);
  for (int r = 0; r < s.channels; ++r) {
    float* y = s.output + r * s.outputPlane;
    const float scale = s.scale[r];
    const float shift = s.shift[r];
    eachLane(y, n, [=](Lane v) { return v * scale + shift; });
    activateRun(s.activation, s.activation.slopes != nullptr ? s.activation.slopes[r] : s.activation.slope, y, n);
  }
}

void namPlanarLayer(const nam::PlanarLayerBlock& l, int n) noexcept {
  for (int t0 = 0; t0 < n; t0 += nam::kLayerTile) planarLayerTile(l, t0, std::min(nam::kLayerTile, n - t0));
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

#include "audio/nam/NamKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "audio/nam/NamActivationLanes.h"
#include "audio/nam/NamKernelLanes.h"
#include "audio/nam/NamKernelLayer.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

// Four rows at a time, for products of fewer rows than four. On the
// baseline path that is the lane itself.
#if defined(__AVX__)
using Narrow = float __attribute__((vector_size(16)));

Narrow multiplyAdd(Narrow w, Narrow x, Narrow acc) {
#if defined(__FMA__)
  return reinterpret_cast<Narrow>(
      _mm_fmadd_ps(reinterpret_cast<__m128>(w), reinterpret_cast<__m128>(x), reinterpret_cast<__m128>(acc)));
#else
  return acc + w * x;
#endif
}
#else
using Narrow = Lane;
#endif

template <typename V>
V loadAs(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first `count` values, the rest zero: the loads that would leave a
// matrix's end.
template <typename V>
V loadPart(const float* p, int count) {
  V v{};
  std::memcpy(&v, p, static_cast<std::size_t>(count) * sizeof(float));
  return v;
}

template <typename V>
void storeAs(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

Lane splatOf(const Lane*, float x) { return splat(x); }
#if defined(__AVX__)
Narrow splatOf(const Narrow*, float x) { return reinterpret_cast<Narrow>(_mm_set1_ps(x)); }
#endif

template <typename V>
V splatAs(float x) {
  return splatOf(static_cast<const V*>(nullptr), x);
}

// Applies the activation to n frames of `rows` channels, `stride` apart.
void activateFrames(const nam::ActivationParams& a, float* x, int rows, std::ptrdiff_t stride, int n) {
  if (stride == rows && a.slopes == nullptr) {
    // Packed frames: one run of values.
    activateRun(a, a.slope, x, rows * n);
    return;
  }
  for (int t = 0; t < n; ++t) activateChannels(a, x + t * stride, rows);
}

// ---- small matrix products ------------------------------------------------------------
// The renderer's products are a few dozen rows deep and wide, over a block of
// frames: Eigen's general product spends most of its time packing them. These
// keep a few frames' results in registers instead, a lane of rows at a time.
// Every element is summed in the same order whichever tile it falls in, so
// the result does not depend on how a render is split into blocks.

// One term of a product: a dense column-major matrix (rows x depth) times
// frames of `depth` channels.
// No member initializers: a layer's array of one operand per tap would be
// cleared on every call.
struct Operand {
  const float* w;
  int depth;
  const float* x;
  std::ptrdiff_t xStride;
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
void productRow(const Product& p, int r, int n, int from = 0) {
  for (int t = from; t < n; ++t) {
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

// Fewer rows than a lane, with frames back to back in the output: a frame's
// rows take one lane (of four below four rows), whose spare values spill
// into the next frame's place until that frame is stored. Sums run in
// productRow's order, so a frame comes out the same here or there.
template <typename V, int Frames>
void narrowTile(const Product& p, int t0) {
  V acc[Frames];
  const V bias = p.bias != nullptr ? loadPart<V>(p.bias, p.rows) : V{};
#pragma GCC unroll 8
  for (int f = 0; f < Frames; ++f) {
    V start = p.init != nullptr ? loadAs<V>(p.init + (t0 + f) * p.initStride) : V{};
    if (p.bias != nullptr) start += bias;
    acc[f] = start;
  }
  constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(float));
  for (int o = 0; o < p.opCount; ++o) {
    const Operand& op = p.ops[o];
    const float* x = op.x + t0 * op.xStride;
    // A whole lane from the last columns would read past the matrix.
    const int span = op.depth * p.rows;
    const int whole = span >= kWidth ? (span - kWidth) / p.rows + 1 : 0;
    for (int j = 0; j < op.depth; ++j) {
      const float* column = op.w + static_cast<std::ptrdiff_t>(j) * p.rows;
      const V w = j < whole ? loadAs<V>(column) : loadPart<V>(column, p.rows);
#pragma GCC unroll 8
      for (int f = 0; f < Frames; ++f) acc[f] = multiplyAdd(w, splatAs<V>(x[f * op.xStride + j]), acc[f]);
    }
  }
#pragma GCC unroll 8
  for (int f = 0; f < Frames; ++f) storeAs(p.out + (t0 + f) * p.outStride, acc[f]);
}

// Whether narrowProduct may spill: the output packed, and no input frame
// overwritten before it is read.
bool narrowFits(const Product& p) {
  return p.rows < kLane && p.outStride == p.rows && (p.init == nullptr || p.init != p.out) &&
         (p.init == nullptr || p.initStride >= p.rows);
}

template <typename V>
void narrowProductAs(const Product& p, int n) {
  // The last frames' spill (and the init loads past them) would leave the
  // block: they go one value at a time.
  constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(float));
  const int tail = (kWidth - p.rows + p.rows - 1) / p.rows;
  const int packed = std::max(0, n - tail);
  int t = 0;
  for (; t + 8 <= packed; t += 8) narrowTile<V, 8>(p, t);
  for (; t < packed; ++t) narrowTile<V, 1>(p, t);
  for (int r = 0; r < p.rows; ++r) productRow(p, r, n, packed);
}

void narrowProduct(const Product& p, int n) {
  if (p.rows < 4)
    narrowProductAs<Narrow>(p, n);
  else
    narrowProductAs<Lane>(p, n);
}

// dst[:, t] += src[:, t] over `rows` channels, for t < n.
void addFrames(float* dst, std::ptrdiff_t dstStride, const float* src, std::ptrdiff_t srcStride, int rows, int n) {
  if (dstStride == rows && srcStride == rows) {
    // Packed frames: one run of values.
    rows *= n;
    n = 1;
  }
  for (int t = 0; t < n; ++t, dst += dstStride, src += srcStride) {
    int r = 0;
    for (; r + kLane <= rows; r += kLane) storeLane(dst + r, loadLane(dst + r) + loadLane(src + r));
    for (; r < rows; ++r) dst[r] += src[r];
  }
}

void product(const Product& p, int n) {
  if (narrowFits(p)) {
    narrowProduct(p, n);
    return;
  }
  int r = 0;
  for (; r + 2 * kLane <= p.rows; r += 2 * kLane) productRows<2>(p, r, n);
  for (; r + kLane <= p.rows; r += kLane) productRows<1>(p, r, n);
  for (; r < p.rows; ++r) productRow(p, r, n);
}

// dst[:, t] = src[:, t] over `rows` channels, for t < n.
void copyFrames(float* dst, std::ptrdiff_t dstStride, const float* src, std::ptrdiff_t srcStride, int rows, int n) {
  for (int t = 0; t < n; ++t, dst += dstStride, src += srcStride)
    std::memmove(dst, src, static_cast<std::size_t>(rows) * sizeof(float));
}

// dst = src * scale + shift for n frames of f.rows channels; dst may be src.
void applyFilm(const nam::FilmBlock& f, const float* condition, std::ptrdiff_t conditionStride, int conditionRows,
               const float* src, std::ptrdiff_t srcStride, float* dst, std::ptrdiff_t dstStride, float* scratch,
               int n) {
  const int rows = f.shift ? 2 * f.rows : f.rows;
  const Operand term{.w = f.weights, .depth = conditionRows, .x = condition, .xStride = conditionStride};
  product({.rows = rows, .ops = &term, .opCount = 1, .bias = f.bias, .out = scratch, .outStride = rows}, n);
  for (int t = 0; t < n; ++t) {
    const float* x = src + t * srcStride;
    const float* scale = scratch + static_cast<std::ptrdiff_t>(t) * rows;
    float* y = dst + t * dstStride;
    if (f.shift) {
      const float* shift = scale + f.rows;
      for (int r = 0; r < f.rows; ++r) y[r] = x[r] * scale[r] + shift[r];
    } else {
      for (int r = 0; r < f.rows; ++r) y[r] = x[r] * scale[r];
    }
  }
}

void waveNetLayerTile(const nam::WaveNetLayerBlock& block, int t0, int n) {
  const nam::LayerWeights& l = block.layer;
  const nam::LayerScratch& s = block.scratch;
  using nam::FilmSlot;
  const int c = l.channels;
  const int b = l.bottleneck;
  const int zRows = zRowsOf(l);
  const float* input = block.input + static_cast<std::ptrdiff_t>(t0) * c;
  const float* condition = block.condition.data + static_cast<std::ptrdiff_t>(t0) * block.condition.stride;
  const int conditionRows = block.condition.rows;
  const std::ptrdiff_t conditionStride = block.condition.stride;
  const auto modulate = [&](const nam::FilmBlock& f, const float* src, std::ptrdiff_t srcStride, float* dst,
                            std::ptrdiff_t dstStride) {
    applyFilm(f, condition, conditionStride, conditionRows, src, srcStride, dst, dstStride, s.filmScratch, n);
  };

  const float* convInput = input;
  if (const auto* f = film(l, FilmSlot::ConvPre)) {
    float* filmed = block.filmedInput + static_cast<std::ptrdiff_t>(t0) * c;
    modulate(*f, input, c, filmed, c);
    convInput = filmed;
  }
  // Tap k of K reads x[t - d (K - 1 - k)]; without FiLM around it the mixin
  // joins the same sum.
  const bool mixinApart = mixinApartOf(l);
  Operand ops[nam::kMaxLayerKernel + 1];
  int count = 0;
  for (int k = 0; k < l.kernel; ++k) {
    ops[count++] = {.w = l.taps + static_cast<std::ptrdiff_t>(k) * zRows * c,
                    .depth = c,
                    .x = convInput - static_cast<std::ptrdiff_t>(l.dilation) * (l.kernel - 1 - k) * c,
                    .xStride = c};
  }
  if (!mixinApart)
    ops[count++] = {.w = l.mixin, .depth = conditionRows, .x = condition, .xStride = conditionStride};
  product({.rows = zRows, .ops = ops, .opCount = count, .bias = l.convBias, .out = s.z, .outStride = zRows}, n);
  if (mixinApart) {
    if (const auto* f = film(l, FilmSlot::ConvPost)) modulate(*f, s.z, zRows, s.z, zRows);
    Operand mixin{.w = l.mixin, .depth = conditionRows, .x = condition, .xStride = conditionStride};
    if (const auto* f = film(l, FilmSlot::MixinPre)) {
      modulate(*f, condition, conditionStride, s.conditionScratch, conditionRows);
      mixin.x = s.conditionScratch;
      mixin.xStride = conditionRows;
    }
    product({.rows = zRows, .ops = &mixin, .opCount = 1, .out = s.mixinScratch, .outStride = zRows}, n);
    if (const auto* f = film(l, FilmSlot::MixinPost)) modulate(*f, s.mixinScratch, zRows, s.mixinScratch, zRows);
    addFrames(s.z, zRows, s.mixinScratch, zRows, zRows, n);
  }
  if (const auto* f = film(l, FilmSlot::ActivationPre)) modulate(*f, s.z, zRows, s.z, zRows);

  switch (l.gating) {
    case nam::GatingMode::None:
      activateFrames(l.primary, s.z, b, zRows, n);
      break;
    case nam::GatingMode::Gated:
      activateFrames(l.primary, s.z, b, zRows, n);
      activateFrames(l.secondary, s.z + b, b, zRows, n);
      for (int t = 0; t < n; ++t) {
        float* a = s.z + static_cast<std::ptrdiff_t>(t) * zRows;
        for (int r = 0; r < b; ++r) a[r] *= a[b + r];
      }
      break;
    case nam::GatingMode::Blended:
      for (int t = 0; t < n; ++t)
        std::memcpy(s.preActivation + static_cast<std::ptrdiff_t>(t) * b, s.z + static_cast<std::ptrdiff_t>(t) * zRows,
                    static_cast<std::size_t>(b) * sizeof(float));
      activateFrames(l.primary, s.z, b, zRows, n);
      activateFrames(l.secondary, s.z + b, b, zRows, n);
      for (int t = 0; t < n; ++t) {
        float* a = s.z + static_cast<std::ptrdiff_t>(t) * zRows;
        const float* pre = s.preActivation + static_cast<std::ptrdiff_t>(t) * b;
        for (int r = 0; r < b; ++r) a[r] = a[b + r] * (a[r] - pre[r]) + pre[r];
      }
      break;
  }
  if (const auto* f = film(l, FilmSlot::ActivationPost)) modulate(*f, s.z, zRows, s.z, zRows);

  // a sits in z's first b rows: its frames are zRows apart.
  float* headSum = block.headSum.data + static_cast<std::ptrdiff_t>(t0) * block.headSum.stride;
  if (l.head1x1 != nullptr) {
    const Operand head{.w = l.head1x1, .depth = b, .x = s.z, .xStride = zRows};
    const int rows = l.head1x1Rows;
    product({.rows = rows, .ops = &head, .opCount = 1, .bias = l.head1x1Bias, .out = s.head1x1Scratch, .outStride = rows},
            n);
    if (const auto* f = film(l, FilmSlot::Head1x1Post)) modulate(*f, s.head1x1Scratch, rows, s.head1x1Scratch, rows);
    addFrames(headSum, block.headSum.stride, s.head1x1Scratch, rows, rows, n);
  } else {
    addFrames(headSum, block.headSum.stride, s.z, zRows, b, n);
  }

  float* output = block.output.data + static_cast<std::ptrdiff_t>(t0) * block.output.stride;
  if (l.layer1x1 == nullptr) {
    copyFrames(output, block.output.stride, input, c, c, n);
    return;
  }
  const Operand oneByOne{.w = l.layer1x1, .depth = b, .x = s.z, .xStride = zRows};
  const auto* after = layer1x1Film(l);
  if (after == nullptr) {
    product({.rows = c,
             .ops = &oneByOne,
             .opCount = 1,
             .bias = l.layer1x1Bias,
             .init = input,
             .initStride = c,
             .out = output,
             .outStride = block.output.stride},
            n);
    return;
  }
  product({.rows = c, .ops = &oneByOne, .opCount = 1, .bias = l.layer1x1Bias, .out = s.layer1x1Scratch, .outStride = c},
          n);
  modulate(*after, s.layer1x1Scratch, c, s.layer1x1Scratch, c);
  copyFrames(output, block.output.stride, input, c, c, n);
  addFrames(output, block.output.stride, s.layer1x1Scratch, c, c, n);
}

// Lanes lanes of consecutive outputs from t. Taps k and k + kLane read the
// same lanes one lane apart, so the taps go by their residue modulo kLane
// and the lanes they read slide along in registers: two loads per Lanes
// multiply-adds. Every output sums bias, then the taps in that order,
// whether it falls in a lane or in the frames left over.
template <int Lanes>
void linearTile(const nam::LinearBlock& l, float* out, int t) {
  Lane acc[Lanes];
#pragma GCC unroll 8
  for (int i = 0; i < Lanes; ++i) acc[i] = splat(l.bias);
  const int residues = std::min(kLane, l.taps);
  for (int k0 = 0; k0 < residues; ++k0) {
    const float* x = l.window + t + k0;
    Lane window[Lanes];
#pragma GCC unroll 8
    for (int i = 0; i < Lanes; ++i) window[i] = loadLane(x + i * kLane);
    x += Lanes * kLane;
    for (int k = k0;; k += kLane, x += kLane) {
      const Lane w = splat(l.reversed[k]);
#pragma GCC unroll 8
      for (int i = 0; i < Lanes; ++i) acc[i] = multiplyAdd(w, window[i], acc[i]);
      if (k + kLane >= l.taps) break;
#pragma GCC unroll 8
      for (int i = 0; i + 1 < Lanes; ++i) window[i] = window[i + 1];
      window[Lanes - 1] = loadLane(x);
    }
  }
#pragma GCC unroll 8
  for (int i = 0; i < Lanes; ++i) storeLane(out + t + i * kLane, acc[i]);
}

}  // namespace

void namWaveNetLayer(const nam::WaveNetLayerBlock& l, int n) noexcept {
  for (int t0 = 0; t0 < n; t0 += nam::kLayerTile) waveNetLayerTile(l, t0, std::min(nam::kLayerTile, n - t0));
}

void namMatMul(const nam::MatMulBlock& p, int n) noexcept {
  Operand terms[nam::kMaxLayerKernel];
  for (int k = 0; k < p.kernel; ++k)
    terms[k] = {.w = p.a + static_cast<std::ptrdiff_t>(k) * p.rows * p.depth,
                .depth = p.depth,
                .x = p.b.data - static_cast<std::ptrdiff_t>(p.dilation) * (p.kernel - 1 - k) * p.b.stride,
                .xStride = p.b.stride};
  product({.rows = p.rows,
           .ops = terms,
           .opCount = p.kernel,
           .bias = p.bias,
           .init = p.accumulate ? p.out.data : nullptr,
           .initStride = p.out.stride,
           .out = p.out.data,
           .outStride = p.out.stride},
          n);
}

void namActivate(const nam::ActivationParams& activation, const nam::FrameBlock& block, int n) noexcept {
  activateFrames(activation, block.data, block.rows, block.stride, n);
}

void namLinear(const nam::LinearBlock& l, float* out, int n) noexcept {
  int t = 0;
  for (; t + 7 * kLane <= n; t += 7 * kLane) linearTile<7>(l, out, t);
  for (; t + 2 * kLane <= n; t += 2 * kLane) linearTile<2>(l, out, t);
  for (; t + kLane <= n; t += kLane) linearTile<1>(l, out, t);
  const int residues = std::min(kLane, l.taps);
  for (; t < n; ++t) {
    float acc = l.bias;
    for (int k0 = 0; k0 < residues; ++k0)
      for (int k = k0; k < l.taps; k += kLane) acc = multiplyAdd(l.reversed[k], l.window[t + k], acc);
    out[t] = acc;
  }
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

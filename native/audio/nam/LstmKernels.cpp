#include "audio/nam/LstmKernels.h"

#include <cstddef>
#include <cstring>

#include "audio/nam/NamKernelLanes.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

static_assert(nam::kLstmUnitGroup % kLane == 0, "a lane must never hold units of two gates");

using Bits = int __attribute__((vector_size(sizeof(Lane))));

// The recurrence makes an LSTM wait for every tanh and exp of a frame before
// the next one starts, so these evaluate their polynomials in parallel
// halves (Estrin) rather than one long chain (Horner).

// a held to [lo, hi] by one min and one max (a compare and a blend take
// longer, and every frame waits for them).
inline Lane clamped(Lane a, float lo, float hi) {
#if defined(__AVX__)
  const __m256 below = _mm256_min_ps(reinterpret_cast<__m256>(a), reinterpret_cast<__m256>(splat(hi)));
  return reinterpret_cast<Lane>(_mm256_max_ps(below, reinterpret_cast<__m256>(splat(lo))));
#else
  const __m128 below = _mm_min_ps(reinterpret_cast<__m128>(a), reinterpret_cast<__m128>(splat(hi)));
  return reinterpret_cast<Lane>(_mm_max_ps(below, reinterpret_cast<__m128>(splat(lo))));
#endif
}

// tanh: Eigen's rational approximation of float tanh, a few ulp. Eigen
// returns x itself below |x| = 0.0004; the quotient is within an ulp of it
// there, and the select would cost every frame.
[[gnu::always_inline]] inline Lane exactTanh(Lane a) {
#if defined(__FMA__)
  const float clamp = 7.99881172180175781f;
#else
  const float clamp = 7.90531110763549805f;
#endif
  const Lane x = clamped(a, -clamp, clamp);
  const Lane y = x * x;
  const Lane y2 = y * y;
  const Lane y4 = y2 * y2;
  const Lane n01 = multiplyAdd(y, splat(6.37261928875436e-04f), splat(4.89352455891786e-03f));
  const Lane n23 = multiplyAdd(y, splat(5.12229709037114e-08f), splat(1.48572235717979e-05f));
  const Lane n45 = multiplyAdd(y, splat(2.00018790482477e-13f), splat(-8.60467152213735e-11f));
  const Lane n46 = multiplyAdd(y2, splat(-2.76076847742355e-16f), n45);
  const Lane n03 = multiplyAdd(y2, n23, n01);
  const Lane p = x * multiplyAdd(y4, n46, n03);
  const Lane d01 = multiplyAdd(y, splat(2.26843463243900e-03f), splat(4.89352518554385e-03f));
  const Lane d23 = multiplyAdd(y, splat(1.19825839466702e-06f), splat(1.18534705686654e-04f));
  const Lane q = multiplyAdd(y2, d23, d01);
  return p / q;
}

// exp: the Cephes polynomial on x - m ln 2, times 2^m built in the exponent
// bits; within an ulp or two. Clamped so that 2^m stays a normal number
// (exp(88) is near the largest float, exp(-87) near the smallest normal).
[[gnu::always_inline]] inline Lane exactExp(Lane a) {
  const Lane x = clamped(a, -87.0f, 88.0f);
  // 1.5 * 2^23 + 127: adding it rounds x / ln 2 to an integer m and leaves
  // m + 127 in the low mantissa bits.
  const float shifter = 12582912.0f + 127.0f;
  const Lane shifted = multiplyAdd(x, splat(1.44269504088896341f), splat(shifter));
  const Lane m = shifted - shifter;
#if defined(__FMA__)
  // A fused step keeps m ln 2 exact enough in one go (|m| <= 127).
  const Lane r = multiplyAdd(m, splat(-0.693147180559945309f), x);
#else
  Lane r = multiplyAdd(m, splat(-0.693359375f), x);
  r = multiplyAdd(m, splat(2.12194440e-4f), r);
#endif
  const Lane r2 = r * r;
  const Lane r4 = r2 * r2;
  const Lane c01 = multiplyAdd(r, splat(1.6666665459E-1f), splat(5.0000001201E-1f));
  const Lane c23 = multiplyAdd(r, splat(8.3334519073E-3f), splat(4.1665795894E-2f));
  const Lane c45 = multiplyAdd(r, splat(1.9875691500E-4f), splat(1.3981999507E-3f));
  const Lane c03 = multiplyAdd(r2, c23, c01);
  const Lane poly = multiplyAdd(r4, c45, c03);
  const Lane expR = multiplyAdd(r2, poly, r + 1.0f);
  const Lane twoToM = reinterpret_cast<Lane>(reinterpret_cast<Bits>(shifted) << 23);
  return expR * twoToM;
}

template <bool Fast>
[[gnu::always_inline]] inline Lane anyTanh(Lane x) {
  if constexpr (Fast)
    return fastTanh(x);
  else
    return exactTanh(x);
}

// Fast: the row was scaled by 1/2 and sigmoid(x) = (1 + tanh(x / 2)) / 2.
// Exact: 1 / (1 + exp(-x)) as it stands: a forget gate a hair below 1 sets
// how slowly a unit's cell forgets, and that rounding must be the plain
// formula's.
template <bool Fast>
[[gnu::always_inline]] inline Lane gateSigmoid(Lane x) {
  if constexpr (Fast)
    return multiplyAdd(splat(0.5f), fastTanh(x), splat(0.5f));
  else
    return 1.0f / (1.0f + exactExp(-x));
}

// The four gate lanes of each of Groups groups of units from u on (gate g
// of group k in gate[k * 4 + g]): bias, then W [x; h] column by column;
// hiddenAt(j) is h[j] in every lane. Two groups at once share each column's
// broadcast.
template <int Groups, typename HiddenAt>
[[gnu::always_inline]] inline void sumGates(const nam::LstmLayerBlock& l, int units, int u, const float* input,
                                            HiddenAt hiddenAt, Lane gate[4 * Groups]) {
  const int rows = 4 * units;
#pragma GCC unroll 8
  for (int i = 0; i < 4 * Groups; ++i) gate[i] = loadLane(l.bias + i % 4 * units + u + i / 4 * kLane);
  const float* column = l.weights + u;
  const auto add = [&](Lane x) {
#pragma GCC unroll 8
    for (int i = 0; i < 4 * Groups; ++i)
      gate[i] = multiplyAdd(loadLane(column + i % 4 * units + i / 4 * kLane), x, gate[i]);
    column += rows;
  };
  for (int j = 0; j < l.inputSize; ++j) add(splat(input[j]));
  for (int j = 0; j < l.hiddenSize; ++j) add(hiddenAt(j));
}

// A group's gate sums into its new cell (in place); returns its new hidden
// values.
template <bool Fast>
[[gnu::always_inline]] inline Lane advanceGroup(const Lane gate[4], Lane& cell) {
  const Lane in = gateSigmoid<Fast>(gate[0]);
  const Lane forget = gateSigmoid<Fast>(gate[1]);
  const Lane candidate = anyTanh<Fast>(gate[2]);
  const Lane out = gateSigmoid<Fast>(gate[3]);
  // Not fused: a slow unit's cell adds up tens of thousands of these
  // roundings, and they must be the plain formula's.
  cell = forget * cell + in * candidate;
  return out * anyTanh<Fast>(cell);
}

// Output k's bias plus the lanes of its sum, in lane order.
float headOf(const nam::LstmBlock& lstm, int k, Lane sum) {
  float lanes[kLane];
  storeLane(lanes, sum);
  float total = lstm.headBias[k];
  for (float lane : lanes) total += lane;
  return total;
}

// One frame of one layer, a group of a lane of units at a time. FixedHidden
// is the padded hidden size when the caller knows it (the common small
// sizes, fully unrolled), else 0.
template <bool Fast, int FixedHidden>
void layerFrame(const nam::LstmLayerBlock& l, const float* input) {
  const int units = FixedHidden > 0 ? FixedHidden : l.paddedHidden;
  // The new hidden values wait in the scratch until every group has read
  // the old ones.
  const auto hiddenAt = [&l](int j) { return splat(l.hidden[j]); };
  const auto advance = [&](const Lane* gate, int at) {
    Lane cell = loadLane(l.cell + at);
    storeLane(l.scratch + at, advanceGroup<Fast>(gate, cell));
    storeLane(l.cell + at, cell);
  };
  int u = 0;
  for (; u + 2 * kLane <= units; u += 2 * kLane) {
    Lane gate[8];
    sumGates<2>(l, units, u, input, hiddenAt, gate);
    advance(gate, u);
    advance(gate + 4, u + kLane);
  }
  for (; u < units; u += kLane) {
    Lane gate[4];
    sumGates<1>(l, units, u, input, hiddenAt, gate);
    advance(gate, u);
  }
  std::memcpy(l.hidden, l.scratch, static_cast<std::size_t>(units) * sizeof(float));
}

template <bool Fast, int FixedHidden>
void frames(const nam::LstmBlock& lstm, const float* in, float* out, int n) {
  const nam::LstmLayerBlock& last = lstm.layers[lstm.layerCount - 1];
  const int units = FixedHidden > 0 ? FixedHidden : last.paddedHidden;
  for (int t = 0; t < n; ++t) {
    const float* input = in + t;
    for (int i = 0; i < lstm.layerCount; ++i) {
      layerFrame<Fast, FixedHidden>(lstm.layers[i], input);
      input = lstm.layers[i].hidden;
    }
    for (int k = 0; k < lstm.outputs; ++k) {
      const float* weights = lstm.headWeights + static_cast<std::ptrdiff_t>(k) * units;
      Lane sum{};
      for (int u = 0; u < units; u += kLane) sum = multiplyAdd(loadLane(weights + u), loadLane(last.hidden + u), sum);
      out[static_cast<std::ptrdiff_t>(t) * lstm.outputs + k] = headOf(lstm, k, sum);
    }
  }
}

// One layer whose units fit one lane: its state stays in registers for the
// whole block, and h[j] reaches the next frame's sums by a shuffle rather
// than through memory (the frames wait on each other, and that wait is most
// of a small LSTM's time).
template <bool Fast>
void oneGroupFrames(const nam::LstmBlock& lstm, const float* in, float* out, int n) {
  const nam::LstmLayerBlock& l = lstm.layers[0];
  Lane hidden = loadLane(l.hidden);
  Lane cell = loadLane(l.cell);
  for (int t = 0; t < n; ++t) {
    Lane gate[4];
    sumGates<1>(l, kLane, 0, in + t, [&hidden](int j) { return __builtin_shuffle(hidden, Bits{} + j); }, gate);
    hidden = advanceGroup<Fast>(gate, cell);
    for (int k = 0; k < lstm.outputs; ++k)
      out[static_cast<std::ptrdiff_t>(t) * lstm.outputs + k] =
          headOf(lstm, k, loadLane(lstm.headWeights + static_cast<std::ptrdiff_t>(k) * kLane) * hidden);
  }
  storeLane(l.hidden, hidden);
  storeLane(l.cell, cell);
}

template <bool Fast>
void framesOfAnySize(const nam::LstmBlock& lstm, const float* in, float* out, int n) {
  if (lstm.layerCount == 1 && lstm.layers[0].paddedHidden == kLane) {
    oneGroupFrames<Fast>(lstm, in, out, n);
    return;
  }
  switch (lstm.layers[0].paddedHidden) {
    case 8:
      frames<Fast, 8>(lstm, in, out, n);
      break;
    case 16:
      frames<Fast, 16>(lstm, in, out, n);
      break;
    default:
      frames<Fast, 0>(lstm, in, out, n);
      break;
  }
}

}  // namespace

void namLstm(const nam::LstmBlock& lstm, const float* in, float* out, int n) noexcept {
  if (lstm.fastTanh)
    framesOfAnySize<true>(lstm, in, out, n);
  else
    framesOfAnySize<false>(lstm, in, out, n);
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

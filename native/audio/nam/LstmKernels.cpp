#include "audio/nam/LstmKernels.h"

#include <cstddef>
#include <cstring>

#include "audio/nam/NamKernelLanes.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

static_assert(nam::kLstmUnitGroup % kLane == 0, "a lane must never hold units of two gates");

// Lane j of v in every lane, as one shuffle: GCC and clang spell a shuffle
// by run-time indices differently.
inline Lane broadcastLane(Lane v, int j) {
#if defined(__clang__)
  return Lane{} + v[j];
#else
  return __builtin_shuffle(v, Bits{} + j);
#endif
}

template <bool Fast>
[[gnu::always_inline]] inline Lane anyTanh(Lane x) {
  if constexpr (Fast)
    return fastTanh(x);
  else
    return exactTanh(x);
}

// Fast: the row was scaled by 1/2 and sigmoid(x) = (1 + tanh(x / 2)) / 2.
template <bool Fast>
[[gnu::always_inline]] inline Lane gateSigmoid(Lane x) {
  if constexpr (Fast)
    return multiplyAdd(splat(0.5f), fastTanh(x), splat(0.5f));
  else
    return exactSigmoid(x);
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
    sumGates<1>(l, kLane, 0, in + t, [&hidden](int j) { return broadcastLane(hidden, j); }, gate);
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

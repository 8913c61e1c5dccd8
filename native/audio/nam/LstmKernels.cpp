#include "audio/nam/LstmKernels.h"

#include <Eigen/Core>

#include <cstring>

#include "audio/nam/NamKernelLanes.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

static_assert(nam::kLstmUnitGroup % kLane == 0, "a lane must never hold units of two gates");

using Packet = Eigen::internal::packet_traits<float>::type;
static_assert(sizeof(Packet) == sizeof(Lane), "Eigen's packet is the path's lane");

// Eigen's functions on the path's lanes (the ones the other architectures'
// exact activations use).
template <typename F>
Lane onPacket(Lane x, F f) {
  Packet p;
  std::memcpy(&p, &x, sizeof p);
  p = f(p);
  std::memcpy(&x, &p, sizeof x);
  return x;
}

template <bool Fast>
Lane anyTanh(Lane x) {
  if constexpr (Fast)
    return fastTanh(x);
  else
    return onPacket(x, [](Packet p) { return Eigen::internal::ptanh(p); });
}

// Fast: the row was scaled by 1/2 and sigmoid(x) = (1 + tanh(x / 2)) / 2.
// Exact: 1 / (1 + exp(-x)) as it stands: a forget gate a hair below 1 sets
// how slowly a unit's cell forgets, and that rounding must be the plain
// formula's.
template <bool Fast>
Lane gateSigmoid(Lane x) {
  if constexpr (Fast)
    return multiplyAdd(splat(0.5f), fastTanh(x), splat(0.5f));
  else
    return splat(1.0f) / (splat(1.0f) + onPacket(-x, [](Packet p) { return Eigen::internal::pexp(p); }));
}

// Lanes of gate rows summed at once; enough independent sums to hide the
// multiply-add latency without running out of registers.
constexpr int kRowTile = 4;

// gates[r0 .. r0 + Tile lanes) = bias + W [x; h], column by column.
template <int Tile>
void gateRows(const nam::LstmLayerBlock& l, const float* input, int rows, int r0) {
  Lane acc[Tile];
#pragma GCC unroll 8
  for (int k = 0; k < Tile; ++k) acc[k] = loadLane(l.bias + r0 + k * kLane);
  const float* column = l.weights + r0;
  for (int j = 0; j < l.inputSize; ++j, column += rows) {
    const Lane x = splat(input[j]);
#pragma GCC unroll 8
    for (int k = 0; k < Tile; ++k) acc[k] = multiplyAdd(loadLane(column + k * kLane), x, acc[k]);
  }
  for (int j = 0; j < l.hiddenSize; ++j, column += rows) {
    const Lane h = splat(l.hidden[j]);
#pragma GCC unroll 8
    for (int k = 0; k < Tile; ++k) acc[k] = multiplyAdd(loadLane(column + k * kLane), h, acc[k]);
  }
#pragma GCC unroll 8
  for (int k = 0; k < Tile; ++k) storeLane(l.gates + r0 + k * kLane, acc[k]);
}

// One frame of one layer. FixedHidden is the padded hidden size when the
// caller knows it (the common small sizes, fully unrolled), else 0.
template <bool Fast, int FixedHidden>
void layerFrame(const nam::LstmLayerBlock& l, const float* input) {
  const int units = FixedHidden > 0 ? FixedHidden : l.paddedHidden;
  const int rows = 4 * units;
  for (int r0 = 0; r0 < rows; r0 += kRowTile * kLane) gateRows<kRowTile>(l, input, rows, r0);
  const float* gates = l.gates;
  for (int u = 0; u < units; u += kLane) {
    const Lane in = gateSigmoid<Fast>(loadLane(gates + u));
    const Lane forget = gateSigmoid<Fast>(loadLane(gates + units + u));
    const Lane candidate = anyTanh<Fast>(loadLane(gates + 2 * units + u));
    const Lane out = gateSigmoid<Fast>(loadLane(gates + 3 * units + u));
    // Not fused: a slow unit's cell adds up tens of thousands of these
    // roundings, and they must be the plain formula's.
    const Lane cell = forget * loadLane(l.cell + u) + in * candidate;
    storeLane(l.cell + u, cell);
    storeLane(l.hidden + u, out * anyTanh<Fast>(cell));
  }
}

template <int FixedHidden>
float head(const nam::LstmBlock& lstm, const float* hidden, int units) {
  if constexpr (FixedHidden > 0) units = FixedHidden;
  Lane sum{};
  for (int u = 0; u < units; u += kLane) sum = multiplyAdd(loadLane(lstm.headWeights + u), loadLane(hidden + u), sum);
  float lanes[kLane];
  storeLane(lanes, sum);
  float total = lstm.headBias;
  for (float lane : lanes) total += lane;
  return total;
}

template <bool Fast, int FixedHidden>
void frames(const nam::LstmBlock& lstm, const float* in, float* out, int n) {
  const nam::LstmLayerBlock& last = lstm.layers[lstm.layerCount - 1];
  for (int t = 0; t < n; ++t) {
    const float* input = in + t;
    for (int i = 0; i < lstm.layerCount; ++i) {
      layerFrame<Fast, FixedHidden>(lstm.layers[i], input);
      input = lstm.layers[i].hidden;
    }
    out[t] = head<FixedHidden>(lstm, last.hidden, last.paddedHidden);
  }
}

template <bool Fast>
void framesOfAnySize(const nam::LstmBlock& lstm, const float* in, float* out, int n) {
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

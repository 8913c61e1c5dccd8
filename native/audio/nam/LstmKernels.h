#pragma once
// The LSTM's frame loop, compiled once per CPU path (LstmKernels.cpp) and
// picked when a model is built.
//
// Every hidden size is padded to whole groups of kLstmUnitGroup units, so
// that each lane of either path holds units of one gate only; padded units
// have zero weights and a zero state and stay at zero. In fast mode the
// sigmoid gates' rows come pre-scaled by 1/2: the format defines the fast
// sigmoid as (1 + fasttanh(x / 2)) / 2.
//
// Each output sample is summed in one fixed order whatever the block size
// or the buffers' alignment, so a path renders the same bits every time.
//
// Real-time contract: never allocates, locks or throws.
// Thread safety: functions of their arguments only; any thread.

#include "audio/CpuDispatch.h"

namespace nam {

inline constexpr int kLstmUnitGroup = 8;

// One layer: c = sigmoid(f) c + sigmoid(i) tanh(g), h = sigmoid(o) tanh(c).
struct LstmLayerBlock {
  int inputSize = 0;     // columns of the input part of `weights`
  int hiddenSize = 0;    // columns of the hidden part (the real units)
  int paddedHidden = 0;  // units with padding, a multiple of kLstmUnitGroup
  // 4 paddedHidden rows (gates i, f, g, o, paddedHidden rows each; in fast
  // mode the rows of i, f and o scaled by 1/2) x (inputSize + hiddenSize)
  // columns over [x; h], column by column.
  const float* weights = nullptr;
  const float* bias = nullptr;  // 4 paddedHidden, scaled as the rows
  float* hidden = nullptr;      // paddedHidden
  float* cell = nullptr;        // paddedHidden
  float* scratch = nullptr;     // paddedHidden
};

// Stacked layers, frame by frame; the head reads the last hidden state and
// writes `outputs` values per frame, frame after frame.
struct LstmBlock {
  const LstmLayerBlock* layers = nullptr;
  int layerCount = 0;
  int outputs = 1;
  // outputs rows of paddedHidden (zero past the real units), row by row.
  const float* headWeights = nullptr;
  const float* headBias = nullptr;  // outputs
  bool fastTanh = false;  // the format's rational tanh in every gate
};

}  // namespace nam

namespace zr {
ZR_DECLARE_KERNELS(void namLstm(const nam::LstmBlock& lstm, const float* in, float* out, int n) noexcept;)
}  // namespace zr

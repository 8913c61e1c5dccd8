#pragma once
// The fit of the clone's static curve (A+, A-, k+, k-) to the first 5 s of
// a capture: 50 blocks of 100 ms of rising level, the input's peak against
// the output's highest and lowest sample in each block.
//
// Pure functions; callable from any thread.

#include <functional>

#include "audio/CloneChain.h"

namespace zr {

inline constexpr int kCurveFitBlockCount = 50;

// Fits the curve to `input` and `output` (the output already moved by the
// latency), each at least (int)(sampleRate * 5) samples long.
StaticCurve fitStaticCurve(const float* input, const float* output, float sampleRate);

// The factor h of 0.80, 0.85, ..., 1.20 with the smallest `errorOf(h)`; an
// error equal to the best so far also wins, so a tie goes to the later h.
// 1 when no error is below the largest finite float (all NaN, say).
float bestSlopeFactor(const std::function<float(float)>& errorOf);

}  // namespace zr

/*
 * Runs a fixed impulse response over a rolling input history. The taps are stored reversed so the
 * kernel walks the window oldest frame first.
 */
#include "audio/nam/LinearDsp.h"

namespace nam {

LinearDsp::LinearDsp(const LinearLayout& layout, std::span<const float> weights, const RenderOptions& options)
    : kernels_(kernelsFor(options.kernelPath)) {
  WeightCursor cursor(weights);
  reversed_ = cursor.vector(layout.receptiveField).reverse();
  if (layout.bias) bias_ = cursor.next();
}

void LinearDsp::prepare(int maxBlock) { input_.prepare(1, static_cast<int>(reversed_.size()) - 1, maxBlock); }

void LinearDsp::process(const float* in, float* out, int n) noexcept {
  const int taps = static_cast<int>(reversed_.size());
  input_.makeRoom(n);
  input_.next(n) = Eigen::Map<const Matrix>(in, 1, n);
  // The window starts taps - 1 frames before the block, so the first output sees its full past.
  kernels_.linear({.reversed = reversed_.data(), .taps = taps, .bias = bias_, .window = input_.nextFrames().data - (taps - 1)},
                  out, n);
  input_.advance(n);
}

}  // namespace nam

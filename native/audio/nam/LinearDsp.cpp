#include "audio/nam/LinearDsp.h"

namespace nam {

LinearDsp::LinearDsp(const LinearSpec& spec, std::span<const float> weights) {
  WeightCursor cursor(weights);
  reversed_ = cursor.vector(spec.receptiveField).reverse();
  if (spec.bias) bias_ = cursor.next();
}

void LinearDsp::prepare(int maxBlock) { input_.prepare(1, static_cast<int>(reversed_.size()) - 1, maxBlock); }

void LinearDsp::process(const float* in, float* out, int n) noexcept {
  const int history = static_cast<int>(reversed_.size()) - 1;
  input_.makeRoom(n);
  input_.next(n) = Eigen::Map<const Matrix>(in, 1, n);
  const float* window = input_.delayed(history, history + n).data();
  for (int t = 0; t < n; ++t)
    out[t] = bias_ + Eigen::Map<const Vector>(window + t, reversed_.size()).dot(reversed_);
  input_.advance(n);
}

}  // namespace nam

#pragma once
// An activation of a model as the renderer's kernels take it: the file's
// settings with the model's options applied, owning its per-channel slopes.
//
// Thread safety: read-only once built; any thread.

#include <vector>

#include "audio/nam/NamActivation.h"
#include "audio/nam/NamDsp.h"
#include "audio/nam/NamKernels.h"

namespace nam {

class ActivationKernel {
public:
  ActivationKernel() = default;
  ActivationKernel(const ActivationConfig& config, const RenderOptions& options);

  // The slopes pointer stays valid while this object lives unchanged.
  ActivationParams params() const noexcept;

private:
  ActivationParams params_;
  std::vector<float> slopes_;  // PReLU, one per channel
};

}  // namespace nam

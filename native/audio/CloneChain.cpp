/*
 * Runs the model's passes, each treating its samples as a whole new signal. Biquad states are
 * zeroed, the oversampler is reset and a fresh convolver is built on every call, so no state
 * carries over between calls. cpu::machinePath() picks the biquad and curve kernels.
 */
#include "audio/CloneChain.h"

#include <algorithm>
#include <memory>

#include "audio/PartitionedConvolver.h"

namespace zr {

Biquad highPass40(float sampleRate) {
  const float fs = sampleRate;
  const float f2 = fs * fs;
  const float g = f2 + 177.7158f * fs + 15791.452f;
  const float b0 = (f2 - 9.763315e-25f) / g;
  const float b1 = (-2.0f * f2 - 1.952663e-24f) / g;
  const float a1 = (-2.0f * f2 + 31582.904f) / g;
  const float a2 = (f2 - 177.7158f * fs + 15791.452f) / g;
  return {b0, b1, b0, a1, a2};
}

void ModelChain::reset() {
  preState = {};
  postState = {};
  overSampler.reset();
}

void biquadPass(const Biquad& biquad, BiquadState& state, float* samples, int count) {
  state = {};
  ZR_PICK_KERNEL(cpu::machinePath(), biquadRun)(biquad, state, samples, count);
}

void convolvePass(std::span<const float> ir, float* samples, int count) {
  auto convolver = std::make_unique<vmo_ir_instance_f32>();
  convolverInit(convolver.get(), ir.data(), static_cast<int>(ir.size()));
  int n = 0;
  for (; n + kConvolverBlockLength <= count; n += kConvolverBlockLength) convolverProcessMono(convolver.get(), samples + n);
  // With a block length of 64 and 150 samples, two full blocks cover 128 samples. The last 22 run
  // in a zero-padded block, and only those 22 are copied back.
  if (n < count) {
    float block[kConvolverBlockLength] = {};
    std::copy(samples + n, samples + count, block);
    convolverProcessMono(convolver.get(), block);
    std::copy(block, block + (count - n), samples + n);
  }
  convolverFree(convolver.get());
}

void staticCurvePass(OverSampler& overSampler, const StaticCurve& curve, float* samples, int count) {
  overSampler.reset();
  ZR_PICK_KERNEL(cpu::machinePath(), staticCurveRun)(overSampler, curve, samples, count);
}

// The order matters: the curve is nonlinear, so moving a filter across it would change the result.
void modelPass(ModelChain& chain, std::span<const float> ampIr, float* samples, int count) {
  biquadPass(chain.pre, chain.preState, samples, count);
  if (!ampIr.empty()) convolvePass(ampIr, samples, count);
  staticCurvePass(chain.overSampler, chain.curve, samples, count);
  biquadPass(chain.post, chain.postState, samples, count);
}

}  // namespace zr

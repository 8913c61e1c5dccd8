/*
 * Builds the public filter entry points inside this CPU path's namespace as thin wrappers over
 * upX2, downX2 and mapOverSampled4x.
 */
#include "audio/HalfBandIirKernels.h"

namespace zr::ZR_KERNEL_NAMESPACE {
namespace {

// The curve for plain overSample4x: samples pass unchanged, so only the up and down filtering acts
// on them.
struct Identity {
  float operator()(float x) const { return x; }
};

}  // namespace

void Zr_IIRUpX2(const float* in, int count, float* out, int coeffCount, const float* coeffs, float* states) {
  upX2(in, count, out, coeffCount, coeffs, states);
}

void Zr_IIRDownX2(const float* in, float* out, int count, int coeffCount, const float* coeffs, float* states,
                  float* delay) {
  downX2(in, out, count, coeffCount, coeffs, states, delay);
}

void overSample4x(OverSampler& overSampler, float* samples, int count) {
  mapOverSampled4x(overSampler, samples, count, Identity{});
}

}  // namespace zr::ZR_KERNEL_NAMESPACE

#pragma once
// Polyphase half-band IIR filters that double or halve a sample rate, and the
// 4x oversampler built from them that surrounds the capture's static curve.
//
// Each stage is two parallel chains of first-order all-pass sections
// (c + z^-1) / (1 + c z^-1), one per polyphase branch: branch A takes the
// first ceil(N/2) coefficients of a row, branch B the rest.
//
// Real-time contract: nothing here allocates, locks or throws.
// Thread safety: reentrant; an OverSampler is used by one thread at a time.

#include "audio/CpuDispatch.h"

namespace zr {

inline constexpr int kHalfBandStageCount = 4;
inline constexpr int kUpMaxCoeffs = 7;
inline constexpr int kDownMaxCoeffs = 6;

// One 2x stage per row (rows 0 and 1 make 4x; 2 and 3 would serve 8x and 16x).
inline constexpr int Zr_NUM_STAGES_UP_IIR[kHalfBandStageCount] = {7, 5, 4, 4};
inline constexpr float Zr_COEFFS_UP_IIR[kHalfBandStageCount][kUpMaxCoeffs] = {
    {0.0457281f, 0.3325011f, 0.6632020f, 0.9338558f, 0.1680875f, 0.5044857f, 0.8037809f},
    {0.0542308f, 0.3987970f, 0.8629178f, 0.1996996f, 0.6210968f, 0.0f, 0.0f},
    {0.0798664f, 0.5453237f, 0.2838293f, 0.8344119f, 0.0f, 0.0f, 0.0f},
    {0.0798664f, 0.5453237f, 0.2838293f, 0.8344119f, 0.0f, 0.0f, 0.0f},
};
inline constexpr int Zr_NUM_STAGES_DOWN_IIR[kHalfBandStageCount] = {6, 4, 3, 3};
inline constexpr float Zr_COEFFS_DOWN_IIR[kHalfBandStageCount][kDownMaxCoeffs] = {
    {0.0542175f, 0.3830873f, 0.7487209f, 0.1967980f, 0.5731364f, 0.9142937f},
    {0.0707659f, 0.5131676f, 0.2578531f, 0.8173174f, 0.0f, 0.0f},
    {0.1144749f, 0.7699432f, 0.3978367f, 0.0f, 0.0f, 0.0f},
    {0.1144749f, 0.7699432f, 0.3978367f, 0.0f, 0.0f, 0.0f},
};

// The oversampler's coefficients and states. `reset` copies the tables and
// zeroes the rest; the capture resets it before every pass.
struct OverSampler {
  float work[16];  // the upsampled samples of the current input sample
  int upStageCounts[kHalfBandStageCount];
  float upCoeffs[kHalfBandStageCount][kUpMaxCoeffs];
  float upStates[kHalfBandStageCount][kUpMaxCoeffs];
  int downStageCounts[kHalfBandStageCount];
  float downCoeffs[kHalfBandStageCount][kDownMaxCoeffs];
  float downStates[kHalfBandStageCount][kDownMaxCoeffs];
  float downDelays[kHalfBandStageCount];

  void reset();
};

ZR_DECLARE_KERNELS(
    void Zr_IIRUpX2(const float* in, int count, float* out, int coeffCount, const float* coeffs, float* states);
    void Zr_IIRDownX2(const float* in, float* out, int count, int coeffCount, const float* coeffs, float* states,
                      float* delay);
    void overSample4x(OverSampler& overSampler, float* samples, int count);)

// Doubles the rate: each of the `count` inputs gives out[2j] (branch A) and
// out[2j + 1] (branch B). `states` holds one state per coefficient.
void Zr_IIRUpX2(const float* in, int count, float* out, int coeffCount, const float* coeffs, float* states);

// Halves the rate: out[j] = (A(in[2j]) + previous B(in[2j - 1])) / 2, with
// *delay carrying branch B's result to the next output.
void Zr_IIRDownX2(const float* in, float* out, int count, int coeffCount, const float* coeffs, float* states,
                  float* delay);

// The 4x map with the identity in the middle (up rows 0 and 1, down rows 1
// and 0), in place. Kernels that map the oversampled samples through a curve
// instantiate overSample4x of HalfBandIirKernels.h with their own function.
void overSample4x(OverSampler& overSampler, float* samples, int count);

}  // namespace zr

/*
 * Fills an OverSampler's working copies of the half-band tables and clears its filter memory. Each
 * public filter call is forwarded to the kernel that ZR_PICK_KERNEL selects for
 * cpu::machinePath().
 */
#include "audio/HalfBandIir.h"

#include <algorithm>
#include <iterator>

namespace zr {

// Leftover states, delays or work from an earlier pass would carry its tail into the next, so each
// pass needs this first.
void OverSampler::reset() {
  std::fill(std::begin(work), std::end(work), 0.0f);
  std::copy(std::begin(Zr_NUM_STAGES_UP_IIR), std::end(Zr_NUM_STAGES_UP_IIR), upStageCounts);
  // Copies the 4 x 7 table as one flat run. Zero padding past a row's stage count is never read by
  // the chains.
  std::copy(&Zr_COEFFS_UP_IIR[0][0], &Zr_COEFFS_UP_IIR[0][0] + kHalfBandStageCount * kUpMaxCoeffs, &upCoeffs[0][0]);
  std::fill(&upStates[0][0], &upStates[0][0] + kHalfBandStageCount * kUpMaxCoeffs, 0.0f);
  std::copy(std::begin(Zr_NUM_STAGES_DOWN_IIR), std::end(Zr_NUM_STAGES_DOWN_IIR), downStageCounts);
  std::copy(&Zr_COEFFS_DOWN_IIR[0][0], &Zr_COEFFS_DOWN_IIR[0][0] + kHalfBandStageCount * kDownMaxCoeffs,
            &downCoeffs[0][0]);
  std::fill(&downStates[0][0], &downStates[0][0] + kHalfBandStageCount * kDownMaxCoeffs, 0.0f);
  std::fill(std::begin(downDelays), std::end(downDelays), 0.0f);
}

void Zr_IIRUpX2(const float* in, int count, float* out, int coeffCount, const float* coeffs, float* states) {
  ZR_PICK_KERNEL(cpu::machinePath(), Zr_IIRUpX2)(in, count, out, coeffCount, coeffs, states);
}

void Zr_IIRDownX2(const float* in, float* out, int count, int coeffCount, const float* coeffs, float* states,
                  float* delay) {
  ZR_PICK_KERNEL(cpu::machinePath(), Zr_IIRDownX2)(in, out, count, coeffCount, coeffs, states, delay);
}

void overSample4x(OverSampler& overSampler, float* samples, int count) {
  ZR_PICK_KERNEL(cpu::machinePath(), overSample4x)(overSampler, samples, count);
}

}  // namespace zr

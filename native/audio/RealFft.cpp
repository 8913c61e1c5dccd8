/*
 * Holds a JUCE FFT of 2^order points and runs its real-only forward transform in place, skipping
 * negative frequencies.
 */
#include "audio/RealFft.h"

#include <juce_dsp/juce_dsp.h>

namespace zr {

RealFft::RealFft(int order) : fft_(std::make_unique<juce::dsp::FFT>(order)), size_(1 << order) {}

RealFft::~RealFft() = default;

void RealFft::forward(float* data) const { fft_->performRealOnlyForwardTransform(data, true); }

}  // namespace zr

#pragma once
// Resampling of whole audio buffers (impulse responses, capture filters).
//
// Thread safety: reentrant; callable from any thread.

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace zr {

// Resamples every channel of `source` from `fromRate` to `toRate` and returns
// a new buffer of (long)(numSamples * toRate / fromRate) samples per channel,
// computed in single precision and truncated. The output is aligned with the
// input (no added delay); equal rates give an exact copy. The caller keeps
// ownership of `source`. Non-positive rates give an empty buffer.
std::unique_ptr<juce::AudioBuffer<float>> convertSampleRate(const juce::AudioBuffer<float>& source, float fromRate,
                                                            float toRate);

}  // namespace zr

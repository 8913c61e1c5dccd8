#pragma once
// Resampling of whole audio buffers (impulse responses, capture filters).
//
// Thread safety: reentrant; callable from any thread.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace zr {

// Sample rates the audio code handles, and the longest buffer a conversion
// may produce per channel: rates and lengths can come from files, so a
// nonsense ratio must not turn into gigabytes.
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;
inline constexpr std::int64_t kMaxConvertedSamples = 64 * 1024 * 1024;

// Resamples every channel of `source` from `fromRate` to `toRate` and returns
// a new buffer of (long)(numSamples * toRate / fromRate) samples per channel,
// computed in single precision and truncated. The output is aligned with the
// input (no added delay); equal rates give an exact copy. The caller keeps
// ownership of `source`. A rate that is not a number from kMinSampleRate to
// kMaxSampleRate, a result longer than kMaxConvertedSamples, or a resampler
// that fails (it cannot be created or reports an error) gives an empty
// buffer.
std::unique_ptr<juce::AudioBuffer<float>> convertSampleRate(const juce::AudioBuffer<float>& source, float fromRate,
                                                            float toRate);

}  // namespace zr

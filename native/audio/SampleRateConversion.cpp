#include "audio/SampleRateConversion.h"

#include <soxr.h>

#include <algorithm>

namespace zr {

std::unique_ptr<juce::AudioBuffer<float>> convertSampleRate(const juce::AudioBuffer<float>& source, float fromRate,
                                                            float toRate) {
  const int channels = source.getNumChannels();
  const auto usable = [](float rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; };  // false for NaN
  const auto empty = [channels] { return std::make_unique<juce::AudioBuffer<float>>(channels, 0); };
  if (!usable(fromRate) || !usable(toRate)) return empty();

  const int inLength = source.getNumSamples();
  // The length in 64 bits first: only a length below the cap is narrowed.
  const double exact = static_cast<double>(inLength) * static_cast<double>(toRate) / static_cast<double>(fromRate);
  if (!(exact < static_cast<double>(kMaxConvertedSamples))) return empty();
  const float scaled = static_cast<float>(inLength) * toRate / fromRate;
  const int outLength = scaled >= 1.0f ? static_cast<int>(static_cast<long>(scaled)) : 0;
  auto result = std::make_unique<juce::AudioBuffer<float>>(channels, outLength);
  if (outLength == 0) return result;

  if (fromRate == toRate) {
    for (int ch = 0; ch < channels; ++ch) result->copyFrom(ch, 0, source, ch, 0, outLength);
    return result;
  }

  // One-shot conversion flushes the filter and compensates its delay, so the
  // output lines up with the input sample for sample.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  for (int ch = 0; ch < channels; ++ch) {
    float* out = result->getWritePointer(ch);
    std::size_t produced = 0;
    const soxr_error_t error = soxr_oneshot(fromRate, toRate, 1, source.getReadPointer(ch),
                                            static_cast<std::size_t>(inLength), nullptr, out,
                                            static_cast<std::size_t>(outLength), &produced, &io, &quality, nullptr);
    if (error != nullptr) produced = 0;
    std::fill(out + produced, out + outLength, 0.0f);
  }
  return result;
}

}  // namespace zr

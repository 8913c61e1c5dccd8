#include "audio/SampleRateConversion.h"

#include <soxr.h>

#include <algorithm>

namespace zr {

namespace {
constexpr std::size_t kStreamBlock = 16384;  // input samples per call
}  // namespace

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

  // A stream fed block by block and then flushed: the output lines up with
  // the input sample for sample (soxr compensates its filter's delay), and
  // the resampler never holds more than a block of input, where a one-shot
  // call would buffer (and move) the whole signal.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  for (int ch = 0; ch < channels; ++ch) {
    float* out = result->getWritePointer(ch);
    const float* in = source.getReadPointer(ch);
    const auto wanted = static_cast<std::size_t>(outLength);
    std::size_t produced = 0;
    soxr_error_t error = nullptr;
    const soxr_t stream = soxr_create(fromRate, toRate, 1, &error, &io, &quality, nullptr);
    for (std::size_t consumed = 0; stream != nullptr && error == nullptr && produced < wanted;) {
      const std::size_t block = std::min(kStreamBlock, static_cast<std::size_t>(inLength) - consumed);
      const bool flushing = block == 0;
      std::size_t used = 0, made = 0;
      error = soxr_process(stream, flushing ? nullptr : in + consumed, block, flushing ? nullptr : &used,
                           out + produced, wanted - produced, &made);
      consumed += used;
      produced += made;
      if (used == 0 && made == 0) break;  // flushed out, or stuck
    }
    if (stream != nullptr) soxr_delete(stream);
    // Silence in place of the signal would pass for a converted file.
    if (stream == nullptr || error != nullptr) return empty();
    std::fill(out + produced, out + outLength, 0.0f);
  }
  return result;
}

}  // namespace zr

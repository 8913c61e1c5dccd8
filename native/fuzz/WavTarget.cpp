// Entry point of the WAV import: the checked reader and the resampling that
// getNormalWav runs on a file the user picked (everything but writing the
// result).

#include "audio/CheckedWavReader.h"
#include "audio/SampleRateConversion.h"
#include "fuzz/FuzzInput.h"
#include "link/WavNormalizer.h"

namespace zr::fuzz {

void wavNormalisation(Input bytes) {
  juce::MemoryInputStream in(bytes.data(), bytes.size(), false);
  const auto read = readCheckedWav(in, 2);
  if (!read) {
    require(!read.error.empty(), "a refusal says why");
    return;
  }
  const auto& audio = *read.audio;
  require(audio.samples.getNumChannels() >= 1 && audio.samples.getNumChannels() <= 2, "channels read");
  require(static_cast<std::uint64_t>(audio.samples.getNumSamples()) <= bytes.size(), "no frame that is not in the file");
  const auto converted =
      convertSampleRate(audio.samples, static_cast<float>(audio.sampleRate), static_cast<float>(kNormalSampleRate));
  require(converted->getNumSamples() < kMaxConvertedSamples, "converted length bounded");
}

}  // namespace zr::fuzz

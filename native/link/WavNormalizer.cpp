#include "link/WavNormalizer.h"

#include "link/Utf8Text.h"
#include "audio/CheckedWavReader.h"
#include "audio/SampleRateConversion.h"
#include "audio/WavFileWriter.h"
#include "link/UserPath.h"
#include "link/WorkFiles.h"
#include "link/ZrFileLog.h"

namespace zr {

std::optional<juce::File> normalizeWav(const juce::String& path, const juce::File& targetFolder) {
  if (path.isEmpty()) return std::nullopt;
  const juce::File input = fileFromUserPath(path);
  const auto read = readCheckedWavFile(input, 1);
  if (!read) {
    ZrFileLog::instance().Log("getNormalWav: " + input.getFullPathName() +
                              " refused: " + textFromOutside(read.error));
    return std::nullopt;
  }
  const juce::AudioBuffer<float>& firstChannel = read.audio->samples;
  auto resampled = convertSampleRate(firstChannel, static_cast<float>(read.audio->sampleRate),
                                     static_cast<float>(kNormalSampleRate));
  if (resampled->getNumSamples() == 0 && firstChannel.getNumSamples() > 0 &&
      static_cast<double>(firstChannel.getNumSamples()) * kNormalSampleRate / read.audio->sampleRate >= 1.0) {
    ZrFileLog::instance().Log("getNormalWav: " + input.getFullPathName() +
                              " cannot be converted: too long, or the resampler failed");
    return std::nullopt;
  }

  // Each copy of the program converts into its own file: a shared one would
  // hand a copy the other's IR, written between its conversion and its
  // reading back.
  const juce::File target = targetFolder.getChildFile(workFileName(kNormalWavName));
  if (!writeWavFile(target, resampled->getArrayOfReadPointers(), 1, resampled->getNumSamples(), kNormalSampleRate,
                    kNormalBitsPerSample)) {
    if (!target.isDirectory()) target.deleteFile();  // nothing half written is left
    return std::nullopt;
  }
  return target;
}

}  // namespace zr

#include "link/WavNormalizer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "audio/CheckedWavReader.h"
#include "audio/SampleRateConversion.h"
#include "link/UserPath.h"
#include "link/ZrFileLog.h"

namespace zr {

std::optional<juce::File> normalizeWav(const juce::String& path, const juce::File& targetFolder) {
  if (path.isEmpty()) return std::nullopt;
  const juce::File input = fileFromUserPath(path);
  const auto read = readCheckedWavFile(input, 1);
  if (!read) {
    ZrFileLog::instance().Log("getNormalWav: " + input.getFullPathName() +
                              " refused: " + juce::String::fromUTF8(read.error.c_str()));
    return std::nullopt;
  }
  const juce::AudioBuffer<float>& firstChannel = read.audio->samples;
  auto resampled = convertSampleRate(firstChannel, static_cast<float>(read.audio->sampleRate),
                                     static_cast<float>(kNormalSampleRate));
  if (resampled->getNumSamples() == 0 && firstChannel.getNumSamples() > 0 &&
      static_cast<double>(firstChannel.getNumSamples()) * kNormalSampleRate / read.audio->sampleRate >= 1.0) {
    ZrFileLog::instance().Log("getNormalWav: " + input.getFullPathName() + " is too long to convert");
    return std::nullopt;
  }

  const juce::File target = targetFolder.getChildFile("Temporary.wav");
  if (target.exists() && !target.isDirectory()) target.deleteFile();
  if (!target.create().wasOk()) return std::nullopt;
  auto out = std::make_unique<juce::FileOutputStream>(target);
  if (!out->openedOk()) return std::nullopt;
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatWriter> writer(
      wav.createWriterFor(out.get(), kNormalSampleRate, 1, kNormalBitsPerSample, {}, 0));
  if (writer == nullptr) return std::nullopt;
  out.release();  // the writer owns the stream now
  const bool written = writer->writeFromAudioSampleBuffer(*resampled, 0, resampled->getNumSamples());
  writer->flush();
  writer.reset();
  if (!written) return std::nullopt;
  return target;
}

}  // namespace zr

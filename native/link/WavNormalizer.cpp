#include "link/WavNormalizer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "audio/SampleRateConversion.h"
#include "link/UserPath.h"

namespace zr {

std::optional<juce::File> normalizeWav(const juce::String& path, const juce::File& targetFolder) {
  if (path.isEmpty()) return std::nullopt;
  const juce::File input = fileFromUserPath(path);
  if (!input.existsAsFile() || !input.hasReadAccess()) return std::nullopt;

  juce::WavAudioFormat wav;
  auto stream = std::make_unique<juce::FileInputStream>(input);
  if (!stream->openedOk()) return std::nullopt;
  std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
  if (reader == nullptr || reader->numChannels < 1 || !(reader->sampleRate > 0.0) ||
      reader->lengthInSamples < 0 || reader->lengthInSamples > kMaxWavSamples) {
    return std::nullopt;
  }

  const int length = static_cast<int>(reader->lengthInSamples);
  juce::AudioBuffer<float> firstChannel(1, length);
  firstChannel.clear();
  if (length > 0 && !reader->read(&firstChannel, 0, length, 0, true, false)) return std::nullopt;
  const double sourceRate = reader->sampleRate;
  reader.reset();

  auto resampled = convertSampleRate(firstChannel, static_cast<float>(sourceRate), static_cast<float>(kNormalSampleRate));

  const juce::File target = targetFolder.getChildFile("Temporary.wav");
  if (target.exists() && !target.isDirectory()) target.deleteFile();
  if (!target.create().wasOk()) return std::nullopt;
  auto out = std::make_unique<juce::FileOutputStream>(target);
  if (!out->openedOk()) return std::nullopt;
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

/*
 * Writes float channels to a PCM WAV file, replacing any existing file, and reports success only
 * when every frame was written and the writer flushed.
 */
#include "audio/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zr {

bool writeWavFile(const juce::File& file, const float* const* channels, int channelCount, int frames,
                  double sampleRate, int bitsPerSample, std::size_t streamBuffer) {
  if (file.isDirectory()) return false;
  if (file.exists() && !file.deleteFile()) return false;
  if (!file.create().wasOk()) return false;
  auto stream = std::make_unique<juce::FileOutputStream>(file, streamBuffer);
  if (!stream->openedOk()) return false;
  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
      stream.get(), sampleRate, static_cast<unsigned int>(channelCount), bitsPerSample, {}, 0));
  if (writer == nullptr) return false;
  // Released only once the writer exists, so if createWriterFor fails the unique_ptr still frees
  // the stream.
  stream.release();  // the writer owns it now
  const bool written = writer->writeFromFloatArrays(channels, channelCount, frames);
  return writer->flush() && written;
}

}  // namespace zr

/*
 * Test helpers that write WAV files holding a 1 kHz sine and read back a file's format and level.
 * writeSineWav fills a float buffer, 0.5 amplitude on channel 0 and 0.1 on the others, and passes
 * it to the library's writeWavFile through writeWav. readWav decodes the whole file with JUCE and
 * measures the first channel's peak.
 */
#include "TestWavFiles.h"

#include <cmath>

#include "audio/WavFileWriter.h"

namespace zr::test {

void writeSineWav(const juce::File& file, const WavSpec& layout) {
  juce::AudioBuffer<float> buffer(layout.channels, layout.samples);
  for (int ch = 0; ch < layout.channels; ++ch) {
    const float amplitude = ch == 0 ? 0.5f : 0.1f;
    for (int i = 0; i < layout.samples; ++i)
      buffer.setSample(ch, i, amplitude * std::sin(2.0f * juce::MathConstants<float>::pi * 1000.0f *
                                                   static_cast<float>(i / layout.sampleRate)));
  }
  writeWav(file, buffer, layout.sampleRate, layout.bitsPerSample);
}

void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample) {
  writeWavFile(file, buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples(), sampleRate,
               bitsPerSample);
}

std::optional<WavInfo> readWav(const juce::File& file) {
  juce::WavAudioFormat wav;
  // Passing true lets JUCE delete the stream if opening fails, and a reader that opens owns it, so
  // nothing leaks either way.
  std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(file), true));
  if (reader == nullptr) return std::nullopt;
  WavInfo info;
  info.sampleRate = reader->sampleRate;
  info.channels = static_cast<int>(reader->numChannels);
  info.bitsPerSample = static_cast<int>(reader->bitsPerSample);
  info.samples = reader->lengthInSamples;
  const int length = static_cast<int>(reader->lengthInSamples);
  juce::AudioBuffer<float> buffer(info.channels, length);
  reader->read(&buffer, 0, length, 0, true, true);
  // Up to 2000 samples are skipped at each end. For example, 24000 samples measure 20000 from
  // sample 2000, and 441 samples skip 110 at each end. If too few samples remain, peak stays 0.
  const int edge = std::min(length / 4, 2000);
  if (length > 2 * edge) info.peak = buffer.getMagnitude(0, edge, length - 2 * edge);
  return info;
}

}  // namespace zr::test

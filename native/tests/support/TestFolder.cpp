/*
 * Creates a folder at a temporary file's path on construction and deletes it recursively on
 * destruction. The add helpers write files into it and return them.
 */
#include "TestFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "link/TestWavFiles.h"

namespace zr::test {

// folder_ is built from name_, which works only because name_ is declared first.
TestFolder::TestFolder() : folder_(name_.getFile()) { folder_.createDirectory(); }

TestFolder::~TestFolder() { folder_.deleteRecursively(); }

juce::File TestFolder::addConstantWav(const juce::String& name, float value, double sampleRate, double seconds) const {
  // The sample count truncates sampleRate × seconds. The defaults give 44100 × 2 = 88200.
  juce::AudioBuffer<float> buffer(1, static_cast<int>(sampleRate * seconds));
  juce::FloatVectorOperations::fill(buffer.getWritePointer(0), value, buffer.getNumSamples());
  const juce::File wav = file(name);
  writeWav(wav, buffer, sampleRate, 32);
  return wav;
}

juce::File TestFolder::addText(const juce::String& name, const juce::String& text) const {
  const juce::File target = file(name);
  target.replaceWithText(text);
  return target;
}

}  // namespace zr::test

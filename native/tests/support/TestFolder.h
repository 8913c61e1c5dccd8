#pragma once
// A temporary folder for tests, with small files made on the spot.

#include <juce_core/juce_core.h>

namespace zr::test {

// A temporary folder that is removed with the object.
class TestFolder {
public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const juce::File& path() const { return folder_; }
  juce::File file(const juce::String& name) const { return folder_.getChildFile(name); }

  // A mono 32-bit float WAV holding `value` in every sample.
  juce::File addConstantWav(const juce::String& name, float value, double sampleRate = 44100.0,
                            double seconds = 2.0) const;
  juce::File addText(const juce::String& name, const juce::String& text) const;

private:
  juce::TemporaryFile name_;
  juce::File folder_;
};

}  // namespace zr::test

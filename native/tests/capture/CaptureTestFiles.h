#pragma once
// Files for the capture tests: tiny ".nam" models made on the spot, the
// capture's test signal, short WAVs, and readers for what a capture leaves.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace zr::test {

// A "Linear" model: out[t] = sum over k of weights[k] * in[t - k] (no
// bias), with the given "sample_rate" or none.
juce::File writeLinearModel(const juce::File& folder, const juce::String& name, const std::vector<float>& weights,
                            std::optional<double> sampleRate);

// A one-layer "LSTM" of `hidden` units whose weights are all `weight`.
juce::File writeLstmModel(const juce::File& folder, const juce::String& name, int hidden, float weight,
                          double sampleRate);

// The capture test signal (71 s at 44.1 kHz), written once for all tests.
juce::File captureSignalFile();

// The library's log so far, lines ending in "\n".
std::string logText();

// The names of the WAV files in the library's cache folder: the working
// files a capture has not removed.
std::vector<std::string> wavsInTheCacheFolder();

}  // namespace zr::test

#pragma once
// The steps of one clone capture: render the test signal through a ".nam"
// model, write the test signal at the model's rate into the cache folder,
// run the clone engine on the pair and deliver the 8840-byte block into
// memory or into a file.
//
// Failures are thrown as std::runtime_error naming the cause; the capture
// thread turns them into its failure message. A capture that is stopped
// returns quietly at the next check.
//
// Thread safety: reentrant; a capture runs on one thread (the capture
// thread), and its CaptureControl is called on that thread.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

#include "audio/CaptureVariant.h"

namespace zr {

inline constexpr int kCaptureBlockFrames = 1024;
// A model that names no rate renders at this one.
inline constexpr double kCaptureDefaultRate = 48000.0;
// Rates a capture renders at; the clone engine's stage-two filters exist for
// 44.1, 48 and 96 kHz.
inline constexpr double kCaptureMinRate = 16000.0;
inline constexpr double kCaptureMaxRate = 192000.0;
// The model's output (clipped to +-1 where the variant clips) is written at
// this gain.
inline constexpr float kCaptureOutputGain = 0.31f;

// What a capture asks of whoever runs it.
class CaptureControl {
public:
  virtual ~CaptureControl() = default;
  // Tested during the model's pre-warm, before each rendered block, after
  // rendering and before delivery.
  virtual bool stopped() const = 0;
  // After each rendered block (block, blocks), and (-1, -1) once the block
  // was delivered. Nothing once stopped.
  virtual void progress(int current, int total) = 0;
  // Runs `deliver` (the block written where the caller wants it, or the
  // rendering written to the caller's output WAV) unless the capture was
  // stopped; false when it was. A stop that has returned has seen every
  // delivery end, so a stopped capture no longer writes the caller's files.
  virtual bool deliverUnlessStopped(const std::function<void()>& deliver) = 0;
};

// The rate's file name: the rate as a C++ stream writes a double ("48000",
// "44100.5"), then ".wav".
juce::String rateFileName(double rate);

// This process's working file in the cache folder for a signal at `rate`:
// "work-<process id>-capture-" and the rate's file name (link/WorkFiles.h),
// so that two copies of the program capturing at once never share one.
juce::String captureFileName(double rate);

// Removes this process's capture working files from the cache folder. The
// capture thread calls it when a capture ends, however it ends.
void removeCaptureFiles();

// Writes the WAV's first channel, resampled to `rate`, as a mono 24-bit WAV
// named captureFileName(rate) in the cache folder; its path, or an empty
// text when the file is missing, unreadable or cannot be converted or
// written.
juce::String getConvertNormalWav(const juce::String& wavPath, double rate);

// Renders the input WAV (at the model's rate: a resampled copy from the
// cache folder unless that rate is 44,100 Hz) through the model into the
// output WAV (16-bit, two equal channels). Returns the model's rate, or -1
// when it stopped.
int getNamOutput(const juce::String& modelPath, const juce::String& inputWavPath, const juce::String& outputWavPath,
                 CaptureControl& control, const CaptureVariant& variant = {});

// A whole capture into `resultBuffer` (8840 writable bytes): the engine at
// the model's rate on the test signal written at that rate and the
// rendering.
void namConverterCloData(const juce::String& inputWavPath, const juce::String& outputWavPath,
                         const juce::String& modelPath, std::uint8_t* resultBuffer, CaptureControl& control,
                         const CaptureVariant& variant = {});

// A whole capture into the file `cloneFilePath` (created or truncated): as
// namConverterCloData, or, where the variant says so, the engine at 44.1 kHz
// on the test signal as given and the rendering resampled to that rate.
void namConverter(const juce::String& inputWavPath, const juce::String& outputWavPath, const juce::String& modelPath,
                  const juce::String& cloneFilePath, CaptureControl& control, const CaptureVariant& variant = {});

}  // namespace zr

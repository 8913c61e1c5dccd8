#pragma once
// The test signal a clone capture plays through the amplifier: 71.0 s at
// 44,100 Hz, mono, generated from a fixed seed so that every build makes the
// same file. It holds what the clone engine reads, at the times it reads it
// (at 44.1 kHz, and at any rate it is resampled to):
//
//   0-5 s    50 sine bursts of 100 ms at 1 kHz (100 whole periods each),
//            peaks rising from -40 to -1 dBFS in equal dB steps, 5 ms
//            raised-cosine fades: the static curve's level sweep
//   5-6 s    silence
//   6 s      a click: 11 samples of raised cosine peaking at +0.5 (-6 dBFS),
//            the onset the latency is found at; smooth enough that a
//            resampled copy does not ring ahead of it
//   6-21 s   pink noise after the click (the stage-one and refinement window)
//   21-23 s  silence
//   23-28 s  pink noise (stage two and the first refinement run)
//   28-30 s  silence
//   30-50 s  pink noise (the last refinement run)
//   50-71 s  one 4410-sample frame repeated: equal-level pink partials at
//            every 10 Hz from 10 Hz to 22 kHz with random phases, so each
//            100 ms frame excites every bin of the final refinement
//
// Drive level: every noise stretch and the repeated frame are at -18 dBFS
// RMS (peaks about -4 dBFS), about a guitar's level into an amplifier
// input; the bursts reach -1 dBFS so that resampling never clips them. The
// noise is white noise from a 64-bit counter-based generator through a
// six-pole pink filter and a 10 Hz DC blocker, so every stretch has a mean
// near zero.
//
// Pure functions (writeCaptureTestSignal writes its file); any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace zr {

inline constexpr int kCaptureSignalRate = 44100;
inline constexpr int kCaptureSignalLength = 3131100;  // 71.0 s
inline constexpr int kCaptureSignalBits = 24;
inline constexpr int kCaptureSignalFrameLength = 4410;  // the repeated frame, 100 ms
inline constexpr float kCaptureSignalDriveRms = 0.12589254f;  // -18 dBFS
inline constexpr float kCaptureSignalOnsetPeak = 0.5f;
inline constexpr int kCaptureSignalOnsetLength = 11;  // samples

std::vector<float> makeCaptureTestSignal();

// Writes the signal as a mono 24-bit WAV file at 44,100 Hz, replacing
// `file`; false when it cannot be written.
bool writeCaptureTestSignal(const juce::File& file);

}  // namespace zr

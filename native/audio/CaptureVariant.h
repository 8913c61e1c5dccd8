#pragma once
// What a clone capture does differently in the library's flavour
// (link/ZrFlavour.h). The self-timed library runs the capture as described
// in audio/NamCapture.h and audio/USBNamConvertThread.h. The host-driven one
// keeps the older capture of that build:
// - its thread logs only its start line (and a failure), and hands its
//   reports to the library's scheduler, which gives them to the device's
//   process callback inside the host's tick;
// - its renderer scales the model output without clipping it, lets the
//   model process whole blocks (the last one padded with zeros) and logs
//   nothing;
// - its file capture resamples the rendering to 44.1 kHz and runs the clone
//   engine at that rate on the unconverted test signal;
// - its clone engine keeps each new amp IR at the minimum-phase response's
//   own level.
// The flavour is read once, when a capture is requested (of), and the
// capture's steps read only the variant they are given.
//
// Thread safety: a plain value.

#include "audio/FilterEstimation.h"
#include "link/ZrFlavour.h"

namespace zr {

struct CaptureVariant {
  // The thread's "[NAM]" lines and the render and file steps' plain lines.
  bool logSteps = true;
  // Reports go to the device's process callback through the library's
  // scheduler, looked up by handle when they run; otherwise they are posted
  // at once to the port and context copied at the request.
  bool reportThroughScheduler = false;
  // The model output is clipped to +-1 before the gain.
  bool clipOutput = true;
  // The model processes whole blocks; the last one is padded with zeros and
  // only its frames are kept.
  bool wholeModelBlocks = false;
  // The file capture's engine runs at 44.1 kHz on the test signal as given
  // and on the rendering resampled to that rate.
  bool fileCaptureAt44100 = false;
  // Gain of each new amp IR in the engine's refinement runs.
  float ampIrGain = kAmpIrGain;

  static CaptureVariant of(const ZrFlavour& flavour) {
    if (!flavour.hostDriven()) return CaptureVariant{};
    return CaptureVariant{.logSteps = false,
                          .reportThroughScheduler = true,
                          .clipOutput = false,
                          .wholeModelBlocks = true,
                          .fileCaptureAt44100 = true,
                          .ampIrGain = 1.0f};
  }
};

}  // namespace zr

#pragma once
// The one reader of WAV files that come from outside (an impulse response
// the user picks, the clone capture's signals). It walks the RIFF chunk list
// itself before any decoder sees a byte: every chunk must lie inside the
// file (sizes in 64-bit arithmetic), the format must be PCM or float with a
// channel count, sample rate and length inside the limits, and the data
// chunk must be there whole. JUCE's WAV decoder then gets only a header
// made from the "fmt " chunk and the data chunk, never a metadata chunk.
//
// Thread safety: reentrant; callable from any thread. Nothing is thrown:
// every failure, allocation failure included, comes back as a reason.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

#include "audio/SampleRateConversion.h"

namespace zr {

struct WavLimits {
  int maxChannels = 8;
  double minSampleRate = kMinSampleRate;
  double maxSampleRate = kMaxSampleRate;
  std::int64_t maxFrames = 16 * 1024 * 1024;  // samples per channel
  int maxChunks = 1024;
};

struct WavAudio {
  double sampleRate = 0.0;
  int channelsInFile = 0;
  std::int64_t framesInFile = 0;
  int bitsPerSample = 0;
  bool floatingPoint = false;
  juce::AudioBuffer<float> samples;  // the channels read, every frame asked for
};

// Every frame of the file.
inline constexpr std::int64_t kAllWavFrames = -1;

struct WavReadResult {
  std::optional<WavAudio> audio;
  std::string error;  // what was wrong, when there is no audio

  explicit operator bool() const { return audio.has_value(); }
};

// Reads the first `channelsToRead` channels (fewer when the file has fewer)
// of the WAV file that `source` holds from its position 0 to its end. The
// stream must know its length and be able to seek. With `firstFrames` set,
// only that many leading frames are read (fewer when the file is shorter):
// a longer file is then accepted, and maxFrames bounds what is read.
WavReadResult readCheckedWav(juce::InputStream& source, int channelsToRead, const WavLimits& limits = {},
                             std::int64_t firstFrames = kAllWavFrames);

// The same for a file; a missing or unreadable file is refused with its
// reason.
WavReadResult readCheckedWavFile(const juce::File& file, int channelsToRead, const WavLimits& limits = {},
                                 std::int64_t firstFrames = kAllWavFrames);

}  // namespace zr

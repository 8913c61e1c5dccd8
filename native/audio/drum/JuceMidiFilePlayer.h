#pragma once
// The drum player's pattern clock: walks the tracks of a standard MIDI file
// tick by tick, one sample at a time, and hands every event of a tick to the
// event callback. The file's tempo events are not used: the tempo is `bpm`.
//
// Thread safety: none of its own. The owner serialises every call with the
// audio callback (the device's callback lock); advanceSample() runs on the
// audio thread and neither allocates nor locks.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zr {

// The tracks of a MIDI file with its 16-bit time format (ticks per quarter
// note when positive).
struct MidiTracks {
  // The time format of an empty JUCE MIDI file.
  static constexpr short kDefaultTimeFormat = static_cast<short>(0xE728);

  std::vector<juce::MidiMessageSequence> tracks;
  short timeFormat = kDefaultTimeFormat;

  static MidiTracks copyOf(const juce::MidiFile& file);
};

// A loaded pattern: what is played, and an untouched copy that velocity
// changes scale from. Built away from the audio thread, then swapped in.
struct MidiPattern {
  MidiTracks playTracks;
  MidiTracks originalTracks;

  static MidiPattern copyOf(const juce::MidiFile& file);
};

class JuceMidiFilePlayer {
public:
  static constexpr double kStartSampleRate = 44100.0;
  static constexpr double kStartBpm = 120.0;
  static constexpr int kStartVelocity = 100;

  // Per played event; the owner queues it at the current sample.
  std::function<void(const juce::MidiMessage&)> onEvent;
  // The pattern stopped: the owner releases every note (with tail-off).
  std::function<void()> onStop;

  // Stops (stop callback; a loaded pattern stops playing, its position reset
  // when it was not playing), then plays `pattern` from its start once
  // started. The previous pattern is left in `pattern` for the caller to
  // release away from the audio thread.
  void setMidiFileObject(MidiPattern& pattern);
  // The stop part of setMidiFileObject alone.
  void stop();
  // Rewinds to tick 0 and takes the end tick from the last events.
  void jumpToStart();
  // Takes the device's rate, recomputes the clock and restarts from tick 0;
  // a loaded pattern plays.
  void prepare(double sampleRate);
  // New tempo from the next tick on; a tempo of 0 or less is ignored.
  void setBpm(double bpm);
  // 0..99: stores it and rescales the velocities of the note events still
  // to come from the original velocities; other values are ignored.
  void setVelocity(int velocity);

  // Audio thread, once per output sample.
  void advanceSample() {
    if (!isPlaying_) return;
    if (++sampleCounter_ < samplesPerTick_) return;
    sampleCounter_ = 0;
    handleTick();
  }

  void setLoopPlayback(bool loop) { loopPlayback_ = loop; }
  bool loopPlayback() const { return loopPlayback_; }
  bool isPlaying() const { return isPlaying_; }
  bool isLoaded() const { return isLoaded_; }
  int velocity() const { return velocity_; }
  int samplesPerTick() const { return samplesPerTick_; }
  int ticksPerQuarter() const { return ticksPerQuarter_; }
  std::int64_t currentTick() const { return currentTick_; }
  std::int64_t endTick() const { return endTick_; }
  double sampleRate() const { return sampleRate_; }
  const MidiTracks& playTracks() const { return pattern_.playTracks; }

private:
  void handleTick();
  void recomputeClock();
  void resetPosition();

  bool loopPlayback_ = false;
  MidiPattern pattern_;
  bool isPlaying_ = false;
  bool isLoaded_ = false;
  int ticksPerQuarter_ = 480;
  std::vector<int> nextEventIndex_;
  double secondsPerTick_ = 0;
  std::int64_t currentTick_ = 0;
  std::int64_t endTick_ = 1;
  int sampleCounter_ = 0;
  int samplesPerTick_ = 1;
  double sampleRate_ = kStartSampleRate;
  double tickRemainder_ = 0;
  double bpm_ = kStartBpm;
  int velocity_ = kStartVelocity;
};

// Samples per tick of the clock: secondsPerTick x sampleRate + remainder,
// truncated, and never less than 1 (nor more than an int holds).
int samplesPerTickFor(double secondsPerTick, double sampleRate, double remainder);

}  // namespace zr

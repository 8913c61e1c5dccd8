/*
 * Drives a MIDI pattern from the audio thread. advanceSample counts samples up to samplesPerTick_,
 * and handleTick sends the events stamped at the current tick through onEvent. At the end tick it
 * stops and, when looping, rewinds. The per-track read positions in nextEventIndex_ are shared
 * with setVelocity, which rescales only events not yet reached, working from the untouched
 * original copy. setMidiFileObject, prepare and setBpm rebuild the clock from bpm, the time format
 * and the sample rate.
 */
#include "audio/drum/JuceMidiFilePlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr {

namespace {

constexpr int kLowestVelocity = 0;
constexpr int kHighestVelocity = 127;
// setVelocity takes a percentage of each stored velocity, at most 99.
constexpr int kHighestVelocityPercent = 99;

// Note-off and note-on, any channel (status 0x80 to 0x9F).
bool isNoteEvent(const juce::MidiMessage& message) {
  return message.getRawDataSize() >= 3 && (message.getRawData()[0] & 0xE0) == 0x80;
}

}  // namespace

MidiTracks MidiTracks::copyOf(const juce::MidiFile& file) {
  MidiTracks copy;
  copy.timeFormat = file.getTimeFormat();
  copy.tracks.reserve(static_cast<std::size_t>(file.getNumTracks()));
  // Each track's sequence is copied, so the result does not depend on `file` afterwards.
  for (int i = 0; i < file.getNumTracks(); ++i) copy.tracks.push_back(*file.getTrack(i));
  return copy;
}

MidiPattern MidiPattern::copyOf(const juce::MidiFile& file) {
  MidiPattern pattern;
  pattern.playTracks = MidiTracks::copyOf(file);
  // The second copy keeps the file's velocities for setVelocity to scale from.
  pattern.originalTracks = pattern.playTracks;
  return pattern;
}

int samplesPerTickFor(double secondsPerTick, double sampleRate, double remainder) {
  // e.g. 120 bpm at 480 ticks per quarter is 1/960 s per tick; at 44100 Hz that is 45.9375
  // samples, truncated to 45.
  const double samples = secondsPerTick * sampleRate + remainder;
  // A clock slower than one tick per sample, a negative one (an SMPTE time
  // format) or no number at all would never tick, or tick backwards.
  if (!(samples >= 1.0)) return 1;
  // A time format of 0 makes secondsPerTick infinite, which ends here.
  if (samples >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(samples);
}

void JuceMidiFilePlayer::setMidiFileObject(MidiPattern& pattern) {
  // Stopping first fires onStop, so the owner releases the old pattern's notes before the swap.
  stop();
  std::swap(pattern_, pattern);
  isLoaded_ = true;
  jumpToStart();
  // The new file's time format may differ, so the clock is rebuilt after the rewind.
  recomputeClock();
}

void JuceMidiFilePlayer::stop() {
  if (onStop) onStop();
  if (!isLoaded_) return;
  // A first stop pauses in place; a stop while already stopped rewinds to tick 0.
  if (!isPlaying_) resetPosition();
  isPlaying_ = false;
}

void JuceMidiFilePlayer::jumpToStart() {
  currentTick_ = 0;
  sampleCounter_ = 0;
  double lastStamp = 0;
  for (const auto& track : pattern_.playTracks.tracks)
    if (track.getNumEvents() > 0) lastStamp = std::max(lastStamp, track.getEndTime());
  // Stamps are in ticks; e.g. a last event at 1919.5 gives endTick 1919. Empty tracks are left
  // out, so a file with no events ends at 0.
  endTick_ = static_cast<std::int64_t>(lastStamp);
  ticksPerQuarter_ = pattern_.playTracks.timeFormat;
  tickRemainder_ = 0;
  // Same size on every rewind of a pattern: no allocation on the audio thread.
  nextEventIndex_.assign(pattern_.playTracks.tracks.size(), 0);
}

void JuceMidiFilePlayer::prepare(double sampleRate) {
  sampleRate_ = sampleRate;
  recomputeClock();
  currentTick_ = 0;
  std::fill(nextEventIndex_.begin(), nextEventIndex_.end(), 0);
  // Playback starts here; setMidiFileObject alone leaves the pattern stopped.
  if (isLoaded_) isPlaying_ = true;
}

void JuceMidiFilePlayer::setBpm(double bpm) {
  // The negated test also turns away NaN.
  if (!(bpm > 0)) return;
  bpm_ = bpm;
  recomputeClock();
}

void JuceMidiFilePlayer::setVelocity(int velocity) {
  if (velocity < kLowestVelocity || velocity > kHighestVelocityPercent) return;
  velocity_ = velocity;
  auto& played = pattern_.playTracks.tracks;
  const auto& original = pattern_.originalTracks.tracks;
  for (std::size_t i = 0; i < played.size(); ++i) {
    // Starts at each track's next unplayed event. Events already passed keep the velocity they
    // were sent with until a later call reaches them after a rewind.
    for (int j = nextEventIndex_[i]; j < played[i].getNumEvents(); ++j) {
      auto& message = played[i].getEventPointer(j)->message;
      if (!isNoteEvent(message)) continue;
      int stored = 0;
      // Without a matching original note event the base is 0, so the event gets velocity 0.
      if (i < original.size() && j < original[i].getNumEvents()) {
        const auto& source = original[i].getEventPointer(j)->message;
        if (isNoteEvent(source)) stored = source.getRawData()[2];
      }
      // e.g. stored 100 at 50 percent gives 50; stored 127 at 99 percent gives 125.73, rounded to
      // 126.
      const auto scaled = static_cast<int>(std::lround(stored * velocity / 100.0));
      const juce::uint8* raw = message.getRawData();
      // Status, note and time stamp are kept; only the velocity byte changes.
      message = juce::MidiMessage(raw[0], raw[1], std::clamp(scaled, kLowestVelocity, kHighestVelocity),
                                  message.getTimeStamp());
    }
  }
}

void JuceMidiFilePlayer::handleTick() {
  auto& tracks = pattern_.playTracks.tracks;
  const auto tick = static_cast<double>(currentTick_);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto& track = tracks[i];
    int& next = nextEventIndex_[i];
    for (; next < track.getNumEvents(); ++next) {
      const auto& message = track.getEventPointer(next)->message;
      const double stamp = message.getTimeStamp();
      // Events are read in stamp order, so the first one later than the tick ends this track's
      // turn.
      if (stamp > tick) break;
      if (stamp == tick && onEvent) onEvent(message);
    }
  }
  ++currentTick_;
  // At or past: a pattern whose last event is at tick 0 ends after that tick.
  if (currentTick_ < endTick_) return;
  isPlaying_ = false;
  // onStop lets the owner release ringing notes, also before a loop restarts.
  if (onStop) onStop();
  if (!loopPlayback_) return;
  jumpToStart();
  if (isLoaded_) isPlaying_ = true;
}

void JuceMidiFilePlayer::recomputeClock() {
  ticksPerQuarter_ = pattern_.playTracks.timeFormat;
  // A negative (SMPTE) format gives a negative period, which samplesPerTickFor turns into 1 sample
  // per tick.
  secondsPerTick_ = 60.0 / bpm_ / ticksPerQuarter_;
  samplesPerTick_ = samplesPerTickFor(secondsPerTick_, sampleRate_, tickRemainder_);
  sampleCounter_ = 0;
  // Counting restarts from the next sample, so a tempo change takes effect from the next tick.
  tickRemainder_ = 0;
}

void JuceMidiFilePlayer::resetPosition() {
  sampleCounter_ = 0;
  tickRemainder_ = 0;
  currentTick_ = 0;
  // Read positions go back to the first event of every track.
  std::fill(nextEventIndex_.begin(), nextEventIndex_.end(), 0);
}

}  // namespace zr

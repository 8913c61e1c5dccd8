// The pattern clock on its own, where the rendered sound does not show it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/drum/JuceMidiFilePlayer.h"
#include "drum/DrumTestFiles.h"

namespace zr {
namespace {

// Records every event as a pair of the tick current when it fired and its note number, and counts
// onStop calls.
struct Clock {
  JuceMidiFilePlayer player;
  std::vector<std::pair<std::int64_t, int>> played;  // (tick, note)
  int stops = 0;

  Clock() {
    // The callbacks capture `this`, so they report into this Clock object. currentTick() is read
    // at the moment each event fires.
    player.onEvent = [this](const juce::MidiMessage& m) { played.emplace_back(player.currentTick(), m.getNoteNumber()); };
    player.onStop = [this] { ++stops; };
  }
  void load(const juce::MidiFile& file) {
    auto pattern = MidiPattern::copyOf(file);
    player.setMidiFileObject(pattern);
  }
  // Advances one sample per call. Per the loading test, no event fires before prepare().
  void run(int samples) {
    for (int i = 0; i < samples; ++i) player.advanceSample();
  }
};

TEST(DrumPatternClock, EndTickIsTheLatestLastEventOfAllTracks) {
  juce::MidiFile file = test::makePattern({{0, 36, 100}}, 100);
  // Track 1 has a note at tick 5 and ends at 960, after track 0's end at 100, so the pattern ends
  // at 960.
  file.addTrack(*test::makePattern({{5, 40, 100}}, 960).getTrack(0));
  file.addTrack(juce::MidiMessageSequence());  // an empty track has no last event
  Clock clock;
  clock.load(file);
  EXPECT_EQ(clock.player.endTick(), 960);

  // A file with no tracks ends at tick 0.
  clock.load(juce::MidiFile());
  EXPECT_EQ(clock.player.endTick(), 0);
}

TEST(DrumPatternClock, TempoChangeKeepsTheTickAndAppliesFromTheNextTick) {
  Clock clock;
  clock.load(test::makePattern({{10, 36, 100}, {11, 38, 100}}, 20));
  clock.player.prepare(44100.0);  // 45 samples per tick
  clock.run(45 * 10);             // ticks 0..9
  ASSERT_EQ(clock.player.currentTick(), 10);
  clock.player.setBpm(60);  // 91 samples per tick (91.875)
  EXPECT_EQ(clock.player.samplesPerTick(), 91);
  EXPECT_EQ(clock.player.currentTick(), 10);
  // The kick at tick 10 does not fire within 90 samples of the tempo change; it fires on the 91st,
  // after one tick of the new length.
  clock.run(90);
  EXPECT_TRUE(clock.played.empty());
  clock.run(1);
  ASSERT_EQ(clock.played.size(), 1u);
  // Reported at tick 10, so the change neither skipped nor repeated a tick.
  EXPECT_EQ(clock.played[0], std::make_pair(std::int64_t{10}, 36));
}

TEST(DrumPatternClock, VelocityChangeLeavesPlayedEventsAsTheyWere) {
  Clock clock;
  clock.load(test::makePattern({{0, 36, 100}, {5, 38, 100}}, 20));
  clock.player.prepare(44100.0);
  clock.run(45 * 2);  // past tick 0
  // After two ticks, the tick-0 note has played and the tick-5 note has not. Only the unplayed one
  // takes velocity 50.
  clock.player.setVelocity(50);
  const auto& track = clock.player.playTracks().tracks[0];
  EXPECT_EQ(track.getEventPointer(0)->message.getVelocity(), 100);
  EXPECT_EQ(track.getEventPointer(1)->message.getVelocity(), 50);
}

TEST(DrumPatternClock, LoadingDoesNotStartAndStopReleasesNotes) {
  Clock clock;
  clock.load(test::makePattern({{0, 36, 100}}, 20));
  EXPECT_TRUE(clock.player.isLoaded());
  EXPECT_FALSE(clock.player.isPlaying());
  // Loading fires onStop once, and without prepare() the 1000 samples below produce no event.
  EXPECT_EQ(clock.stops, 1);
  clock.run(1000);
  EXPECT_TRUE(clock.played.empty());

  // Here prepare() starts playback, and stop() fires onStop a second time.
  clock.player.prepare(48000.0);
  EXPECT_TRUE(clock.player.isPlaying());
  clock.player.stop();
  EXPECT_FALSE(clock.player.isPlaying());
  EXPECT_EQ(clock.stops, 2);
}

// A pattern whose last event is at tick 0 ends after that tick, as any
// pattern ends at the tick of its last event.
struct TickZeroCase {
  const char* name;
  bool loop;
  std::size_t played;  // notes, over three ticks
  // onStop calls counted after prepare(), leaving out the one fired by loading.
  int stops;
  bool playing;
  // gtest prints a failing parameter by this name instead of raw bytes.
  friend void PrintTo(const TickZeroCase& c, std::ostream* os) { *os << c.name; }
};

class PatternEndingAtTickZero : public ::testing::TestWithParam<TickZeroCase> {};

// With endTick 0, the single tick is the whole pattern. Played once, it stops after that tick.
// Looped, it restarts on every tick, firing onStop at each restart while still playing.
TEST_P(PatternEndingAtTickZero, EndsAfterItsOnlyTick) {
  Clock clock;
  clock.player.setLoopPlayback(GetParam().loop);
  clock.load(test::makePattern({{0, 36, 100}}, 0));
  ASSERT_EQ(clock.player.endTick(), 0);
  clock.player.prepare(44100.0);  // 45 samples per tick
  const int stopsBefore = clock.stops;
  clock.run(45 * 3);
  // Only note-36 events among everything onEvent recorded are counted.
  const auto kicks = std::count_if(clock.played.begin(), clock.played.end(), [](const auto& e) { return e.second == 36; });
  EXPECT_EQ(static_cast<std::size_t>(kicks), GetParam().played);
  EXPECT_EQ(clock.stops - stopsBefore, GetParam().stops);
  EXPECT_EQ(clock.player.isPlaying(), GetParam().playing);
}

// Names instances after their case, for example
// Cases/PatternEndingAtTickZero.EndsAfterItsOnlyTick/OnceStops.
INSTANTIATE_TEST_SUITE_P(Cases, PatternEndingAtTickZero,
                         ::testing::Values(TickZeroCase{"OnceStops", false, 1, 1, false},
                                           TickZeroCase{"LoopedPlaysEveryTick", true, 3, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zr

// The drum player through its C exports, rendered offline: the player's
// output is the seam that opens no device, and the test plays the audio
// thread, block by block under the callback lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZrUSBTools.h"
#include "audio/drum/DrumPlayerSlot.h"
#include "drum/DrumTestFiles.h"
#include "virtual/OfflineDrumOutput.h"

namespace zr {
namespace {

// Drives the drum player only through its C exports, while DrumPlayerSlot::ScopedOutputs makes
// each player use an OfflineDrumOutput whose render calls stand in for the audio thread. The
// DrumPlayer fixture writes constant-valued WAV kits and MIDI patterns into temporary folders.
// Once a note's attack is over, a rendered level therefore equals sample value × velocity / 127.
// Parameterised fixtures built on it cover the tick clock, looping, stop and pause, velocity
// scaling and bad pattern files. Each test keeps the order init, startDevice, open, play, then
// render.
constexpr int kAttackSamples = 4410;  // 0.1 s at 44.1 kHz
// Tests wait one release length plus a margin after a note ends before they expect silence.
constexpr int kReleaseSamples = 4410;

// The steady level of a constant sample `value` played at MIDI velocity `v`.
float sustained(float value, int v) { return value * static_cast<float>(v) / 127.0f; }

class DrumPlayer : public ::testing::Test {
protected:
  test::TestFolder kit;
  test::TestFolder files;
  // Set by the factory in SetUp only when an init makes the player, so it stays null while no
  // player exists.
  virt::OfflineDrumOutput* output = nullptr;
  std::unique_ptr<DrumPlayerSlot::ScopedOutputs> outputs;

  void SetUp() override {
    // The factory records each output it makes, so a test can compare pointers to learn whether a
    // second player was created.
    outputs = std::make_unique<DrumPlayerSlot::ScopedOutputs>([this] {
      auto made = std::make_unique<virt::OfflineDrumOutput>();
      output = made.get();
      return made;
    });
  }
  void TearDown() override { outputs.reset(); }

  // The built-in kit's "Kick.wav" (note 36) holds 0.5 and "Snare.wav"
  // (note 40) 0.25; the pretend device runs at `rate`.
  void startPlayer(double rate = 44100.0) {
    kit.addConstantWav("Kick.wav", 0.5f, rate);
    kit.addConstantWav("Snare.wav", 0.25f, rate);
    initWithWaveDicPath(kit.path().getFullPathName().toRawUTF8());
    ASSERT_NE(output, nullptr);
    // 512 is the block size the pretend device reports.
    output->startDevice(rate, 512);
  }

  int open(const juce::MidiFile& midi, const juce::String& name = "pattern.mid") {
    return openMidiFilePath(test::writeMidi(files.file(name), midi).getFullPathName().toRawUTF8());
  }

  // Makes the player with the kit that `soundsJson` describes.
  void startJsonPlayer(const juce::String& soundsJson) {
    kit.addText("sounds.json", soundsJson);
    initWithWaveDicPathJson(kit.path().getFullPathName().toRawUTF8());
    ASSERT_NE(output, nullptr);
    output->startDevice(44100.0, 512);
  }

  // Plays the one-note pattern already loaded and returns its steady level
  // after the attack.
  float steadyLevel() {
    EXPECT_EQ(playDrum(0), 1);
    // With the default pattern's 45 samples per tick, tick 0 sounds at sample 44, so reading 100
    // samples past the attack lands on the steady level.
    const auto audio = output->render(44 + kAttackSamples + 200);
    return levelAt(audio, 44 + kAttackSamples + 100);
  }

  // Loads a pattern of one note 36 on tick 0 and returns its steady level.
  float kickLevel(int velocity = 127) {
    EXPECT_EQ(open(test::makePattern({{0, 36, velocity}}, 960)), 1);
    return steadyLevel();
  }

  // The level of both channels at `sample`, which must agree.
  float levelAt(const juce::AudioBuffer<float>& audio, int sample) {
    // Checking equality here lets every level assertion stand for both channels.
    EXPECT_EQ(audio.getSample(0, sample), audio.getSample(1, sample)) << "at sample " << sample;
    return audio.getSample(0, sample);
  }
};

// Before init every export returns 0 and setVelocity is not kept: getVelocity still reports 100
// after the player is made, not the 50 given earlier.
TEST_F(DrumPlayer, ExportsBeforeAnyInitDoNothing) {
  EXPECT_EQ(playDrum(1), 0);
  EXPECT_EQ(stopDrum(), 0);
  EXPECT_EQ(pauseDrum(), 0);
  EXPECT_EQ(openMidiFilePath(files.file("none.mid").getFullPathName().toRawUTF8()), 0);
  setBpm(60);
  setVelocity(50);
  EXPECT_EQ(getVelocity(), 100);
  EXPECT_EQ(output, nullptr);  // no player was made on the way

  startPlayer();
  EXPECT_EQ(getVelocity(), 100);
  EXPECT_EQ(playDrum(0), 1);
  EXPECT_EQ(stopDrum(), 1);
  EXPECT_EQ(pauseDrum(), 1);
}

// The expected onset follows from samplesPerTick = rate × 60 / (bpm × ticksPerQuarter), truncated,
// as (tick + 1) × samplesPerTick − 1.
struct ClockCase {
  const char* name;
  int bpm;  // given to setBpm before playDrum
  int ticksPerQuarter;
  double rate;
  int tick;   // of the only note
  int onset;  // first sounding output sample
  friend void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }
};

class DrumClock : public DrumPlayer, public ::testing::WithParamInterface<ClockCase> {};

// Tick t falls on sample (t + 1) x samplesPerTick - 1, and its note starts
// sounding exactly there.
TEST_P(DrumClock, NoteStartsAtTheSampleWhereItsTickFell) {
  const ClockCase c = GetParam();
  startPlayer(c.rate);
  // The pattern runs ten ticks past the note, so the note lies inside it.
  ASSERT_EQ(open(test::makePattern({{c.tick, 36, 100}}, c.tick + 10, c.ticksPerQuarter)), 1);
  setBpm(c.bpm);
  ASSERT_EQ(playDrum(0), 1);
  const auto audio = output->render(c.onset + 600);
  EXPECT_EQ(test::firstSound(audio), c.onset);
}

INSTANTIATE_TEST_SUITE_P(
    Tempos, DrumClock,
    ::testing::Values(
        // 45.9375 samples per tick, truncated to 45
        ClockCase{"At120Bpm480PpqAnd44100HzTickZero", 120, 480, 44100.0, 0, 44},
        ClockCase{"At120Bpm480PpqAnd44100HzTickHundred", 120, 480, 44100.0, 100, 45 * 100 + 44},
        ClockCase{"At100Bpm96PpqAnd48000Hz", 100, 96, 48000.0, 1, 2 * 300 - 1},
        ClockCase{"At90Bpm480PpqAnd48000Hz", 90, 480, 48000.0, 2, 3 * 66 - 1},
        // under one sample per tick: held at one
        ClockCase{"TooFastForTheRateTicksEverySample", 10'000'000, 480, 44100.0, 100, 100},
        // ignored: the start tempo of 120 stays
        ClockCase{"ZeroTempoIsIgnored", 0, 480, 44100.0, 1, 89},
        ClockCase{"NegativeTempoIsIgnored", -120, 480, 44100.0, 1, 89}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrumPlayer, EventsOfNeighbouringTicksStartAtTheirOwnSamples) {
  startPlayer();
  // At one sample per tick, tick t falls on sample t, so the kick starts at 100 and the snare at
  // 110.
  setBpm(10'000'000);  // one sample per tick
  auto render = [&](const std::vector<test::PatternEvent>& events) {
    EXPECT_EQ(open(test::makePattern(events, 200)), 1);
    EXPECT_EQ(playDrum(0), 1);
    auto audio = output->render(300);
    EXPECT_EQ(stopDrum(), 1);
    // Rendering past the release lets the second run start from silence, so its first samples can
    // match the first run's exactly.
    output->render(kReleaseSamples + 1000);  // the tails die away
    return audio;
  };
  const auto kickOnly = render({{100, 36, 100}});
  const auto kickAndSnare = render({{100, 36, 100}, {110, 40, 100}});
  EXPECT_EQ(test::firstSound(kickOnly), 100);
  // Both renders must agree sample for sample up to 110, so the snare changes nothing before its
  // own tick; at 110 it adds to the level.
  for (int i = 0; i < 110; ++i) ASSERT_EQ(kickAndSnare.getSample(0, i), kickOnly.getSample(0, i)) << "at " << i;
  EXPECT_GT(kickAndSnare.getSample(0, 110), kickOnly.getSample(0, 110));
}

TEST_F(DrumPlayer, PatternEndsBeforeItsLastTickAndReleasesEveryNote) {
  startPlayer();
  // The kick is held for the whole pattern; the snare on tick 960 itself
  // must never sound.
  ASSERT_EQ(open(test::makePattern({{0, 36, 127}, {960, 40, 127}}, 960)), 1);
  ASSERT_EQ(playDrum(0), 1);
  const auto audio = output->render(43200 + kReleaseSamples + 10'000);

  // Tick 959 is the last inside a 960-tick pattern; at 45 samples per tick it falls on 960 × 45 −
  // 1.
  const int lastTickSample = 45 * 959 + 44;
  ASSERT_EQ(lastTickSample, 43199);
  EXPECT_FLOAT_EQ(levelAt(audio, lastTickSample), sustained(0.5f, 127));
  // One sample later the kick has been released: below its sustain but not yet silent.
  EXPECT_LT(levelAt(audio, lastTickSample + 1), sustained(0.5f, 127));  // released after the last tick
  EXPECT_GT(levelAt(audio, lastTickSample + 1), 0.0f);                  // with its tail
  // From one release length plus a margin onward nothing sounds, so the snare at tick 960 never
  // started.
  EXPECT_EQ(test::firstSound(audio, lastTickSample + kReleaseSamples + 16), -1);
}

struct LoopCase {
  const char* name;
  int loopArgument;
  bool loops;
  friend void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }
};

class DrumLoop : public DrumPlayer, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(DrumLoop, OnlyTheLowByteOfTheArgumentAsksForALoop) {
  startPlayer();
  // A 960-tick pattern with its only hit at tick 0, so each period holds one sound.
  ASSERT_EQ(open(test::makePattern({{0, 36, 100}, {1, 36, 0}}, 960)), 1);
  ASSERT_EQ(playDrum(GetParam().loopArgument), 1);
  constexpr int kPeriod = 43200;  // 960 ticks of 45 samples
  const auto audio = output->render(3 * kPeriod);

  // The first hit lands at sample 44 whether or not the pattern loops.
  EXPECT_EQ(test::firstSound(audio), 44);
  if (!GetParam().loops) {
    // Silence from sample 5000 on is what the non-looping cases expect.
    EXPECT_EQ(test::firstSound(audio, 5000), -1);
    return;
  }
  // Given that silence, the next sound can only be the repeat, 44 samples into the second period.
  EXPECT_EQ(test::firstSound(audio, 5000), kPeriod + 44);
  // Comparing two whole periods sample by sample shows each repeat renders exactly like the one
  // before.
  for (int i = 0; i < 2 * kPeriod; ++i)
    ASSERT_EQ(audio.getSample(0, i), audio.getSample(0, i + kPeriod)) << "at sample " << i;
}

// 0x100 has low byte 0 and 0x101 has low byte 1, so higher bits neither ask for a loop nor block
// one.
INSTANTIATE_TEST_SUITE_P(Arguments, DrumLoop,
                         ::testing::Values(LoopCase{"One", 1, true}, LoopCase{"Zero", 0, false},
                                           LoopCase{"HighByteOnly", 0x100, false},
                                           LoopCase{"LowAndHighByte", 0x101, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the export that ends playback; stopDrum and pauseDrum are expected to behave
// alike.
class DrumStop : public DrumPlayer, public ::testing::WithParamInterface<int (*)()> {};

TEST_P(DrumStop, LeavesNoPatternSoThatPlayIsSilent) {
  startPlayer();
  ASSERT_EQ(open(test::makePattern({{0, 36, 100}}, 960)), 1);
  ASSERT_EQ(playDrum(1), 1);
  const auto playing = output->render(kAttackSamples);
  EXPECT_GT(test::peakBetween(playing, 0, kAttackSamples), 0.0f);

  // After the stop or pause the note releases, and neither a one-shot play nor a looping play
  // brings the pattern back.
  EXPECT_EQ(GetParam()(), 1);
  const auto tail = output->render(kReleaseSamples + 512);
  EXPECT_EQ(test::firstSound(tail, kReleaseSamples + 16), -1);

  EXPECT_EQ(playDrum(0), 1);
  EXPECT_EQ(test::firstSound(output->render(44100)), -1);
  EXPECT_EQ(playDrum(1), 1);
  EXPECT_EQ(test::firstSound(output->render(44100)), -1);
}

INSTANTIATE_TEST_SUITE_P(StopAndPause, DrumStop, ::testing::Values(&stopDrum, &pauseDrum),
                         [](const auto& info) { return info.index == 0 ? "Stop" : "Pause"; });

// played is the file's velocity scaled by the last accepted setVelocity over 100 and rounded;
// reported is that accepted value.
struct VelocityCase {
  const char* name;
  int fileVelocity;
  std::vector<int> calls;  // of setVelocity, in order
  int played;              // velocity the note sounds with
  int reported;            // by getVelocity
  friend void PrintTo(const VelocityCase& c, std::ostream* os) { *os << c.name; }
};

class DrumVelocity : public DrumPlayer, public ::testing::WithParamInterface<VelocityCase> {};

// The constant 0.5 sample, after its 0.1 s attack, sounds at 0.5 x v / 127
// on both channels.
TEST_P(DrumVelocity, ScalesTheFilesOwnVelocity) {
  const VelocityCase c = GetParam();
  startPlayer();
  ASSERT_EQ(open(test::makePattern({{0, 36, c.fileVelocity}}, 960)), 1);
  for (int v : c.calls) setVelocity(v);
  EXPECT_EQ(getVelocity(), c.reported);
  EXPECT_FLOAT_EQ(steadyLevel(), sustained(0.5f, c.played));
}

// 127 × 50 / 100 = 63.5 rounds to 64; 127 × 99 / 100 ≈ 125.7 rounds to 126, from the file's 127
// rather than the earlier 64; a later 100 or a −1 leaves the earlier value in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrumVelocity,
    ::testing::Values(VelocityCase{"Unchanged", 100, {}, 100, 100}, VelocityCase{"HalfOf100", 100, {50}, 50, 50},
                      VelocityCase{"HalfOf127RoundsUp", 127, {50}, 64, 50},
                      VelocityCase{"ScalesFromTheOriginalNotTheLastScaled", 127, {50, 99}, 126, 99},
                      VelocityCase{"HundredIsIgnored", 100, {50, 100}, 50, 50},
                      VelocityCase{"NegativeIsIgnored", 100, {-1}, 100, 100},
                      VelocityCase{"ZeroSilences", 100, {0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrumPlayer, VelocityChangeDuringPlaybackReachesOnlyNotesStillToCome) {
  startPlayer();
  ASSERT_EQ(open(test::makePattern({{0, 36, 100}, {200, 40, 100}}, 960)), 1);
  ASSERT_EQ(playDrum(0), 1);
  // 4500 samples reach tick 100: the kick at sample 44 has sounded, and the snare at tick 200
  // (sample 201 × 45 − 1 = 9044) has not.
  output->render(45 * 100);  // past the kick, before the snare
  setVelocity(50);
  const auto audio = output->render(45 * 200 + kAttackSamples);
  // The last sample is 4500 + 9000 + 4410 − 1 = 17909, well past the snare's attack; the kick
  // keeps velocity 100 while the snare sounds at the new 50.
  EXPECT_FLOAT_EQ(levelAt(audio, audio.getNumSamples() - 1), sustained(0.5f, 100) + sustained(0.25f, 50));
}

TEST_F(DrumPlayer, TwoKitEntriesOnOneNoteBothSound) {
  kit.addConstantWav("a.wav", 0.5f);
  kit.addConstantWav("b.wav", 0.25f);
  startJsonPlayer(R"({"wavs": [{"wavName": "a.wav", "note": 36}, {"wavName": "b.wav", "note": 36}]})");
  // Both files sound on note 36 and add up: 0.5 + 0.25 = 0.75 at velocity 127.
  EXPECT_FLOAT_EQ(kickLevel(), sustained(0.75f, 127));
}

TEST_F(DrumPlayer, UnusableKitEntriesAreSkippedAndTheOthersPlay) {
  kit.addConstantWav("kick.wav", 0.5f);
  kit.addText("text.wav", "not audio");
  test::TestFolder outside;
  outside.addConstantWav("escape.wav", 0.25f);
  // The name climbs out of the kit folder into a sibling folder that does hold a readable file, so
  // only the name rule can reject it.
  const juce::String escape = "../" + outside.path().getFileName() + "/escape.wav";
  startJsonPlayer(R"({"wavs": [
      {"wavName": ")" + escape + R"(", "note": 36},
      {"wavName": "kick.wav", "note": 128},
      {"wavName": "kick.wav", "note": -1},
      {"wavName": "missing.wav", "note": 36},
      {"wavName": "text.wav", "note": 36},
      {"wavName": "kick.wav", "note": 36}]})");
  // Had the escaping entry loaded, its 0.25 would add to the kick's 0.5 on note 36.
  EXPECT_FLOAT_EQ(kickLevel(), sustained(0.5f, 127));
}

TEST_F(DrumPlayer, ASecondInitChangesNothing) {
  startPlayer();
  test::TestFolder other;
  other.addConstantWav("Kick.wav", 0.125f);
  other.addText("sounds.json", R"({"wavs": [{"wavName": "Kick.wav", "note": 36}]})");
  virt::OfflineDrumOutput* first = output;
  initWithWaveDicPath(other.path().getFullPathName().toRawUTF8());
  initWithWaveDicPathJson(other.path().getFullPathName().toRawUTF8());
  // The factory ran only once: both inits with the second folder are ignored, so its 0.125 kick
  // never replaces the first.
  EXPECT_EQ(output, first);  // no second player, no second output
  EXPECT_FLOAT_EQ(kickLevel(), sustained(0.5f, 127));
}

TEST_F(DrumPlayer, KitWithoutUsableDescriptionPlaysSilently) {
  kit.addConstantWav("Kick.wav", 0.5f);
  // The array sits under "sounds" rather than "wavs", so no entry is read; the player is still
  // made but plays nothing.
  startJsonPlayer(R"({"sounds": [{"wavName": "Kick.wav", "note": 36}]})");
  EXPECT_EQ(kickLevel(), 0.0f);
}

// A pattern file that cannot be used: written into `file`.
struct BadPatternCase {
  const char* name;
  void (*write)(const juce::File& file);
  friend void PrintTo(const BadPatternCase& c, std::ostream* os) { *os << c.name; }
};

// A valid pattern padded with an unknown chunk of `padding` bytes, which a
// MIDI reader skips.
void writePadded(const juce::File& file, std::size_t padding) {
  juce::MidiFile midi = test::makePattern({{0, 40, 100}}, 960);
  juce::MemoryOutputStream body;
  midi.writeTo(body);
  juce::MemoryBlock bytes = body.getMemoryBlock();
  auto* header = static_cast<juce::uint8*>(bytes.getData());
  // Byte 11 is the low byte of the big-endian track count in the MThd header; setting it to 2
  // declares the JUNK chunk appended below.
  header[11] = 2;  // two chunks
  juce::FileOutputStream out(file);
  out.write(bytes.getData(), bytes.getSize());
  out.write("JUNK", 4);
  // The chunk length is written big-endian, as MIDI chunks require, and is followed by that many
  // zero bytes.
  out.writeIntBigEndian(static_cast<int>(padding));
  std::vector<char> zeros(padding, 0);
  out.write(zeros.data(), zeros.size());
}

class DrumBadPattern : public DrumPlayer, public ::testing::WithParamInterface<BadPatternCase> {};

TEST_P(DrumBadPattern, IsNotLoadedAndThePreviousPatternStaysStopped) {
  startPlayer();
  ASSERT_EQ(open(test::makePattern({{0, 36, 100}}, 960)), 1);
  ASSERT_EQ(playDrum(1), 1);
  output->render(kAttackSamples);

  const juce::File bad = files.file("bad.mid");
  GetParam().write(bad);
  // Opening an unusable file still reports 1, yet it stops the pattern that was playing.
  EXPECT_EQ(openMidiFilePath(bad.getFullPathName().toRawUTF8()), 1);
  const auto stopped = output->render(kReleaseSamples + 1024);
  // Once the release has run out nothing sounds, so the earlier looping play has ended.
  EXPECT_EQ(test::firstSound(stopped, kReleaseSamples + 16), -1);

  // Still the kick pattern, not the file's snare.
  EXPECT_FLOAT_EQ(steadyLevel(), sustained(0.5f, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DrumBadPattern,
    ::testing::Values(BadPatternCase{"Missing", [](const juce::File&) {}},
                      BadPatternCase{"NotMidi", [](const juce::File& f) { f.replaceWithText("MThd but not really"); }},
                      BadPatternCase{"SmpteTimed",
                                     [](const juce::File& f) {
                                       auto midi = test::makePattern({{0, 40, 100}}, 960);
                                       // SMPTE timing replaces ticks per quarter note, which the
                                       // player's tick clock needs.
                                       midi.setSmpteTimeFormat(25, 40);
                                       test::writeMidi(f, midi);
                                     }},
                      BadPatternCase{"ZeroTicksPerQuarter",
                                     [](const juce::File& f) { test::writeMidi(f, test::makePattern({{0, 40, 100}}, 960, 0)); }},
                      BadPatternCase{"OverFourMebibytes", [](const juce::File& f) { writePadded(f, 4 * 1024 * 1024); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrumPlayer, PaddedPatternJustUnderTheSizeBoundLoads) {
  startPlayer();
  const juce::File padded = files.file("padded.mid");
  // 200 bytes short of 4 MiB of padding leaves room for the MIDI body and the JUNK chunk header.
  writePadded(padded, 4 * 1024 * 1024 - 200);
  // Confirms that the body and chunk header fit in those 200 bytes, so the file really is within 4
  // MiB.
  ASSERT_LE(padded.getSize(), 4 * 1024 * 1024);
  EXPECT_EQ(openMidiFilePath(padded.getFullPathName().toRawUTF8()), 1);
  // The padded file holds the snare pattern, so the level is 0.25 × 100 / 127.
  EXPECT_FLOAT_EQ(steadyLevel(), sustained(0.25f, 100));
}

TEST_F(DrumPlayer, DeviceRestartPlaysTheLoadedPatternFromItsStart) {
  startPlayer();
  ASSERT_EQ(open(test::makePattern({{0, 36, 100}, {1, 36, 0}}, 960)), 1);
  // playDrum is never called, yet after the restart with a 128-sample block the loaded pattern
  // still sounds from tick 0 at sample 44.
  output->startDevice(44100.0, 128);
  EXPECT_EQ(test::firstSound(output->render(1000)), 44);
}

// The audio thread renders while other threads call every export; under
// ThreadSanitizer any state shared without the callback lock shows up.
TEST_F(DrumPlayer, AudioThreadRunsAgainstConcurrentExports) {
  startPlayer();
  const juce::File pattern = test::writeMidi(files.file("p.mid"), test::makePattern({{0, 36, 100}, {2, 40, 90}}, 8));
  const std::string path = pattern.getFullPathName().toStdString();

  std::atomic<bool> done{false};
  std::thread audio([&] {
    while (!done) output->render(256);
  });
  auto caller = [&](int seed) {
    for (int i = 0; i < 150; ++i) {
      // Seeds 0 and 3 put the two threads three steps apart, so at each i they call different
      // exports.
      switch ((i + seed) % 7) {
        case 0: openMidiFilePath(path.c_str()); break;
        case 1: playDrum(i & 1); break;
        case 2: setBpm(60 + i); break;
        case 3: setVelocity(i % 100); break;
        case 4: EXPECT_GE(getVelocity(), 0); break;
        case 5: stopDrum(); break;
        // Restarting the device from a caller thread also races with render on the audio thread.
        default: output->startDevice(i % 2 == 0 ? 44100.0 : 48000.0, 64 + i); break;
      }
    }
  };
  std::thread first(caller, 0);
  std::thread second(caller, 3);
  first.join();
  second.join();
  // done is set only after both callers finish, so the audio thread keeps rendering for the whole
  // run.
  done = true;
  audio.join();
  // After the concurrent calls the player must still open and play normally.
  EXPECT_EQ(openMidiFilePath(path.c_str()), 1);
  EXPECT_EQ(playDrum(0), 1);
}

}  // namespace
}  // namespace zr

// The drum player's part of the C interface. The application does not bind
// it; other hosts call an init export first.

#include "ZrUSBTools.h"
#include "audio/drum/DrumPlayerSlot.h"
#include "link/UserPath.h"
#include "link/ZrExportGuard.h"

namespace {

// Every export converts its path argument here, both for kit folders and for MIDI files.
juce::File fileOrNone(const char* path) { return zr::fileFromHostPath(path); }

}  // namespace

extern "C" {

ZR_EXPORT void initWithWaveDicPath(const char* folder) {
  zr::guardExport("initWithWaveDicPath", [&] {
    const juce::File kit = fileOrNone(folder);
    // Hands DrumPlayerSlot a setup callback that adds the built-in kit's samples found in the
    // folder.
    zr::DrumPlayerSlot::instance().createOnce([&](zr::ZrDrumSource& source) { source.setUsingSampledSound(kit); });
  });
}

ZR_EXPORT void initWithWaveDicPathJson(const char* folder) {
  zr::guardExport("initWithWaveDicPathJson", [&] {
    const juce::File kit = fileOrNone(folder);
    // Same as initWithWaveDicPath, except the kit comes from the folder's sounds.json description.
    zr::DrumPlayerSlot::instance().createOnce([&](zr::ZrDrumSource& source) { source.setUsingKitDescription(kit); });
  });
}

ZR_EXPORT int openMidiFilePath(const char* path) {
  return zr::guardExport("openMidiFilePath", 0, [&] {
    const juce::File file = fileOrNone(path);
    // Gives 1 when withPlayer reports that it ran the load and 0 otherwise; 0 is also the fallback
    // passed to guardExport.
    return zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.openMidiFile(file); }) ? 1
                                                                                                                   : 0;
  });
}

ZR_EXPORT int playDrum(int loop) {
  return zr::guardExport("playDrum", 0, [&] {
    // Only the low byte of `loop` counts: 1 loops, 256 plays once, 257 loops.
    const bool looping = (loop & 0xFF) != 0;
    return zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.play(looping); }) ? 1 : 0;
  });
}

ZR_EXPORT int stopDrum(void) {
  return zr::guardExport("stopDrum", 0, [] {
    return zr::DrumPlayerSlot::instance().withPlayer([](zr::ZrDrumDevice& player) { player.stop(); }) ? 1 : 0;
  });
}

// Pausing is stopping: stopPlay leaves an empty pattern, so resuming needs the file opened again.
ZR_EXPORT int pauseDrum(void) { return stopDrum(); }

ZR_EXPORT void setBpm(int bpm) {
  zr::guardExport("setBpm", [&] {
    zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.setBpm(bpm); });
  });
}

ZR_EXPORT void setVelocity(int velocity) {
  zr::guardExport("setVelocity", [&] {
    zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.setVelocity(velocity); });
  });
}

ZR_EXPORT int getVelocity(void) {
  // kStartVelocity is both the guard's fallback and the result when withPlayer does not run the
  // callback, since `velocity` then keeps its initial value.
  return zr::guardExport("getVelocity", zr::JuceMidiFilePlayer::kStartVelocity, [] {
    int velocity = zr::JuceMidiFilePlayer::kStartVelocity;
    zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { velocity = player.velocity(); });
    return velocity;
  });
}

}  // extern "C"

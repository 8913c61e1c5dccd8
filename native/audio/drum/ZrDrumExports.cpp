// The drum player's part of the C interface. The application does not bind
// it; other hosts call an init export first.

#include "ZrUSBTools.h"
#include "audio/drum/DrumPlayerSlot.h"
#include "link/UserPath.h"

namespace {

juce::File fileOrNone(const char* path) {
  const juce::String text = path != nullptr ? juce::String::fromUTF8(path) : juce::String();
  return text.isEmpty() ? juce::File() : zr::fileFromUserPath(text);
}

}  // namespace

extern "C" {

ZR_EXPORT void initWithWaveDicPath(const char* folder) {
  const juce::File kit = fileOrNone(folder);
  zr::DrumPlayerSlot::instance().createOnce([&](zr::ZrDrumSource& source) { source.setUsingSampledSound(kit); });
}

ZR_EXPORT void initWithWaveDicPathJson(const char* folder) {
  const juce::File kit = fileOrNone(folder);
  zr::DrumPlayerSlot::instance().createOnce([&](zr::ZrDrumSource& source) { source.setUsingKitDescription(kit); });
}

ZR_EXPORT int openMidiFilePath(const char* path) {
  const juce::File file = fileOrNone(path);
  return zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.openMidiFile(file); }) ? 1
                                                                                                                 : 0;
}

ZR_EXPORT int playDrum(int loop) {
  const bool looping = (loop & 0xFF) != 0;
  return zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.play(looping); }) ? 1 : 0;
}

ZR_EXPORT int stopDrum(void) {
  return zr::DrumPlayerSlot::instance().withPlayer([](zr::ZrDrumDevice& player) { player.stop(); }) ? 1 : 0;
}

ZR_EXPORT int pauseDrum(void) { return stopDrum(); }

ZR_EXPORT void setBpm(int bpm) {
  zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.setBpm(bpm); });
}

ZR_EXPORT void setVelocity(int velocity) {
  zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { player.setVelocity(velocity); });
}

ZR_EXPORT int getVelocity(void) {
  int velocity = zr::JuceMidiFilePlayer::kStartVelocity;
  zr::DrumPlayerSlot::instance().withPlayer([&](zr::ZrDrumDevice& player) { velocity = player.velocity(); });
  return velocity;
}

}  // extern "C"

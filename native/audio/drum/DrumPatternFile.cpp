/*
 * Loads a drum pattern file into a juce::MidiFile. readDrumPattern checks that the file exists and
 * reads at most one byte past the bound. parseDrumPattern then checks the bytes, and every refusal
 * is logged with the file's path.
 */
#include "audio/drum/DrumPatternFile.h"

#include "link/ZrFileLog.h"

namespace zr {

namespace {

// Logs the reason and gives the empty result, so each refusal is a single return.
std::optional<juce::MidiFile> refuse(const juce::File& file, const juce::String& why) {
  ZrFileLog::instance().Log("drum player: pattern " + file.getFullPathName() + " not loaded: " + why);
  return std::nullopt;
}

}  // namespace

std::optional<juce::MidiFile> readDrumPattern(const juce::File& file) {
  if (!file.existsAsFile()) return refuse(file, "no such file");
  juce::FileInputStream stream(file);
  if (!stream.openedOk()) return refuse(file, "cannot be opened");
  // Read with the bound itself, not the size asked beforehand: the file may
  // grow in between.
  juce::MemoryBlock bytes;
  stream.readIntoMemoryBlock(bytes, kMaxDrumPatternBytes + 1);
  if (static_cast<juce::int64>(bytes.getSize()) > kMaxDrumPatternBytes)
    return refuse(file, "larger than " + juce::String(kMaxDrumPatternBytes) + " bytes");
  DrumPatternRead read = parseDrumPattern(bytes.getData(), bytes.getSize());
  if (!read.midi) return refuse(file, read.error);
  return std::move(read.midi);
}

DrumPatternRead parseDrumPattern(const void* data, std::size_t size) {
  // The stream reads the caller's bytes in place, so they must stay alive until readFrom returns.
  juce::MemoryInputStream content(data, size, false);
  juce::MidiFile midi;
  if (!midi.readFrom(content)) return {std::nullopt, "not a standard MIDI file"};
  // JUCE gives SMPTE timing as a negative format, and 0 ticks per quarter makes no clock.
  if (midi.getTimeFormat() <= 0)
    return {std::nullopt,
            "not timed in ticks per quarter note (time format " + juce::String(midi.getTimeFormat()) + ")"};
  return {std::move(midi), {}};
}

}  // namespace zr

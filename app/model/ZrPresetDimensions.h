#pragma once
// The six counts a preset's block list is laid out with: the header block
// (type 0) of a block list names them, and the blocks after it are read
// with them. Before any header has been read they are 7, 3, 12, 5, 1, 16.
//
// Each preset keeps the dimensions of its own header (a list without one
// reads with the dimensions of the instance's current preset); the instance
// addresses slots and parameters with those of its current preset, so that
// reading some other block list (a file being checked, an export) never
// moves the current preset's addressing.
//
// Threads: a plain value.

#include <cstddef>
#include <cstdint>
#include <span>

struct ZrPresetDimensions {
  // Bytes of a header block's payload that the dimensions come from.
  static constexpr std::size_t kHeaderSize = 7;

  int presetFsCount = 7;      // A: entries of the tap and hold footswitch lists
  int presetFsABCount = 3;    // B: entries of the combo footswitch list
  int presetSlotCount = 12;   // C: slots of the signal chain
  int presetCtrlCount = 5;    // D: CTRL switches
  int presetSceneCount = 1;   // E: scenes of the parameter block
  int presetParamCount = 16;  // F: parameter values per slot

  // Bytes 0, 1, 2, 4, 5 and 6 of a header payload, each taken unchanged
  // (byte 3 is not a dimension). `header` holds at least kHeaderSize bytes.
  static ZrPresetDimensions fromHeader(std::span<const uint8_t> header) {
    return {header[0], header[1], header[2], header[4], header[5], header[6]};
  }

  bool operator==(const ZrPresetDimensions&) const = default;
};

#pragma once
// The upload records of the IR and clone imports, as pure functions: the
// fixed-position WAV header reading, the conversion of a file's samples into
// the device's IR block, the short names, the checksums and the two records'
// field maps.
//
// Every read of a file's bytes is bounds-checked: a file that cannot be read
// as an IR gives an empty list, never a read past its end.
//
// Threads: pure functions, callable from any thread.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/usb_tools/ZrMapDataEle.h"

namespace zr::import {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kIrWriteAddress = 0x14000001;
constexpr uint32_t kIrWrittenAddress = 0x14000003;
constexpr uint32_t kIrListAddress = 0x14000000;
constexpr uint32_t kCloneWriteAddress = 0x18000001;
constexpr uint32_t kCloneWrittenAddress = 0x18000003;
constexpr uint32_t kCloneListAddress = 0x18000000;

// The IR block the device takes, and how many bytes of the data chunk feed it.
constexpr std::size_t kIrBlockSize = 4096;
constexpr std::size_t kCloneBlockSize = 8840;
constexpr int kRecordNameLength = 20;
constexpr int kIrShortNameLength = 16;
constexpr int kCloneShortNameLength = 20;

// The format the device's IR slots hold; any other file is normalised first.
constexpr uint32_t kIrSampleRate = 44100;
constexpr uint16_t kIrBitsPerSample = 24;
constexpr uint16_t kIrChannels = 1;

// The WAV header read at fixed positions.
struct Wav_hdr {
  uint8_t riffId[4];
  uint8_t waveId[4];
  uint8_t fmtId[4];
  uint32_t fmtSize;
  uint16_t channels;
  uint32_t sampleRate;
  uint16_t bitsPerSample;
};

// None for a file too short to hold the header.
std::optional<Wav_hdr> getFileWavHdr(std::span<const uint8_t> bytes);
// Mono, 24-bit, 44,100 Hz: uploaded as it is.
bool isDeviceIrFormat(const Wav_hdr& header);

// The converted sample list of a file in the device's format: its data
// chunk's first 4096 bytes as 24-bit samples, each widened to 4 bytes, then
// 4096 - n zero bytes (n the chunk bytes used). Empty when the file is
// refused: too short, not RIFF/WAVE as tested, a "fmt " chunk under 16 bytes,
// a chunk running past the file's end, no "data" chunk. Of a data chunk
// longer than the file the whole samples present are read.
Bytes getWavData(std::span<const uint8_t> bytes);

// A normalised file with everything between the RIFF header and its "fmt "
// chunk removed.
Bytes stripToFmtChunk(Bytes bytes);

// File name without any ".wav", cut to 16 characters.
QString irShortName(const QString& fileName);
// File name without any ".nam", cut to 20 characters.
QString cloneShortName(const QString& fileName);

// Low 32 bits of: every byte of the converted list (all of it), the short
// name's UTF-8 bytes and the slot's four little-endian bytes.
uint32_t irChecksum(std::span<const uint8_t> converted, const QString& shortName, int32_t slot);
// Low 32 bits of the sum of the block's bytes.
uint32_t cloneChecksum(std::span<const uint8_t> block);

// The records, fields in sending order.
ZrFieldMap irRecord(int32_t slot, const QString& shortName, std::span<const uint8_t> converted);
ZrFieldMap cloneRecord(int32_t slot, const QString& shortName, std::span<const uint8_t> block);

}  // namespace zr::import

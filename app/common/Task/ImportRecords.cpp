/*
 * Does the byte work behind the IR and clone records. The header is read at fixed offsets.
 * getWavData walks the chunks from the end of "fmt " to "data" and widens its samples. record()
 * packs slot, checksum, short name and block into a field map with fixed element sizes, padding or
 * cutting the block to fit.
 */
#include "common/Task/ImportRecords.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>

namespace zr::import {

namespace {

constexpr std::size_t kHeaderMinimum = 37;
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kFmtSizeAt = 16;
constexpr std::size_t kChannelsAt = 22;
constexpr std::size_t kSampleRateAt = 24;
constexpr std::size_t kBitsAt = 34;
constexpr std::size_t kFirstChunkAfterPlainFmt = 36;
constexpr std::size_t kFmtExtensionSizeAt = 36;
constexpr std::size_t kFirstChunkAfterExtension = 38;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kBytesPerSample = 3;
constexpr uint32_t kPlainFmtSize = 16;

// Reads little-endian; the caller keeps at + 3 inside the span. The bytes 0x44 0xAC 0x00 0x00 give
// 44100.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t le16(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool isRiffLetter(uint8_t c) { return c == 'R' || c == 'I' || c == 'F'; }

bool named(std::span<const uint8_t> b, std::size_t at, const char (&name)[5]) {
  return std::equal(name, name + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

uint32_t byteSum(std::span<const uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), uint32_t{0}, [](uint32_t sum, uint8_t b) { return sum + b; });
}

std::vector<ZrFieldNumber> numbers(std::span<const uint8_t> bytes, std::size_t count) {
  std::vector<ZrFieldNumber> list;
  list.reserve(count);
  // Pads with zeros past the end of the bytes and drops anything beyond count, so the field always
  // holds exactly count numbers.
  for (std::size_t i = 0; i < count; ++i) list.emplace_back(int64_t{i < bytes.size() ? bytes[i] : uint8_t{0}});
  return list;
}

ZrFieldMap record(int32_t slot, uint32_t checksum, const QString& nameKey, const QString& shortName,
                  const QString& dataKey, const char* dataType, std::span<const uint8_t> data, std::size_t size) {
  return ZrFieldMap{
      {QStringLiteral("idnum"), ZrMapDataEle(4, ZrMapDataEle::kInt, slot)},
      {QStringLiteral("empty"), ZrMapDataEle(4, ZrMapDataEle::kInt, 0)},
      {QStringLiteral("CheckSum"), ZrMapDataEle(4, ZrMapDataEle::kInt, checksum)},
      {nameKey, ZrMapDataEle(kRecordNameLength, ZrMapDataEle::kString, shortName)},
      {dataKey, ZrMapDataEle(static_cast<int>(size), dataType, numbers(data, size))},
  };
}

QString shortName(QString fileName, const QString& extension, int length) {
  // QString::remove drops every occurrence of the extension, case-sensitively, before the cut to
  // length UTF-16 units: "a.wav.wav" becomes "a".
  fileName.remove(extension);
  return fileName.left(length);
}

}  // namespace

std::optional<Wav_hdr> getFileWavHdr(std::span<const uint8_t> bytes) {
  // 37 bytes cover every fixed field read below, the last of which is bitsPerSample at offsets 34
  // and 35.
  if (bytes.size() < kHeaderMinimum) return std::nullopt;
  Wav_hdr h{};
  std::copy_n(bytes.begin(), 4, h.riffId);
  std::copy_n(bytes.begin() + 8, 4, h.waveId);
  std::copy_n(bytes.begin() + 12, 4, h.fmtId);
  h.fmtSize = le32(bytes, kFmtSizeAt);
  h.channels = le16(bytes, kChannelsAt);
  h.sampleRate = le32(bytes, kSampleRateAt);
  h.bitsPerSample = le16(bytes, kBitsAt);
  return h;
}

bool isDeviceIrFormat(const Wav_hdr& header) {
  return header.bitsPerSample == kIrBitsPerSample && header.sampleRate == kIrSampleRate &&
         header.channels == kIrChannels;
}

Bytes getWavData(std::span<const uint8_t> bytes) {
  const auto header = getFileWavHdr(bytes);
  if (!header) return {};
  if (!std::all_of(header->riffId, header->riffId + 4, isRiffLetter)) return {};
  if (!std::equal(header->waveId, header->waveId + 4, "WAVE")) return {};

  std::size_t at = 0;
  // With a plain 16-byte fmt body, the next chunk starts at 12 + 8 + 16 = 36. A longer body
  // carries its extension size at 36, so a body of 18 with extension size 0 puts the next chunk at
  // 38.
  if (header->fmtSize == kPlainFmtSize) {
    at = kFirstChunkAfterPlainFmt;
  } else if (header->fmtSize > kPlainFmtSize) {
    if (bytes.size() < kFmtExtensionSizeAt + 2) return {};
    at = kFirstChunkAfterExtension + le16(bytes, kFmtExtensionSizeAt);
  } else {
    return {};
  }

  while (at + kChunkHeaderSize <= bytes.size()) {
    const uint64_t size = le32(bytes, at + 4);
    const std::size_t body = at + kChunkHeaderSize;
    // A zero-sized chunk is stepped over by its 8-byte header alone.
    if (size == 0) {
      at = body;
      continue;
    }
    if (!named(bytes, at, "data")) {
      // Compared against the bytes left after the header, so adding size can neither overflow nor
      // point past the end.
      if (size > bytes.size() - body) return {};
      at = body + static_cast<std::size_t>(size);
      continue;
    }
    // n is the smallest of the chunk size, the 4096-byte block and the bytes the file still holds
    // after the chunk header.
    const std::size_t n = std::min<uint64_t>({size, kIrBlockSize, bytes.size() - body});
    Bytes converted;
    converted.reserve(n / kBytesPerSample * 4 + kIrBlockSize);
    // Steps 3 bytes at a time while i < n. With n = 4096 the last step starts at 4095 and reads
    // the sample that straddles n when the file holds its bytes, giving 1366 samples of 4 bytes.
    for (std::size_t i = 0; i < n && body + i + kBytesPerSample <= bytes.size(); i += kBytesPerSample) {
      const uint8_t* s = bytes.data() + body + i;
      // The fourth byte repeats the sign bit: 0x00 0x00 0x80 becomes 0x00 0x00 0x80 0xFF, and 0x10
      // 0x20 0x30 becomes 0x10 0x20 0x30 0x00.
      converted.insert(converted.end(), {s[0], s[1], s[2], static_cast<uint8_t>((s[2] & 0x80) != 0 ? 0xFF : 0x00)});
    }
    // Pads by the unused part of the block: a 6-byte data chunk gives two samples (8 bytes) plus
    // 4090 zero bytes.
    converted.resize(converted.size() + (kIrBlockSize - n), 0);
    return converted;
  }
  return {};
}

Bytes stripToFmtChunk(Bytes bytes) {
  static constexpr char kFmt[] = "fmt ";
  // Starts after the 12-byte RIFF header, or at the end of a shorter list; without a "fmt " chunk
  // the bytes come back unchanged. The erase leaves "fmt " at offset 12, where getFileWavHdr and
  // getWavData read it.
  const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(kRiffHeaderSize, bytes.size()));
  const auto fmt = std::search(from, bytes.end(), kFmt, kFmt + 4);
  if (fmt != bytes.end()) bytes.erase(from, fmt);
  return bytes;
}

QString irShortName(const QString& fileName) {
  return shortName(fileName, QStringLiteral(".wav"), kIrShortNameLength);
}

QString cloneShortName(const QString& fileName) {
  return shortName(fileName, QStringLiteral(".nam"), kCloneShortNameLength);
}

uint32_t irChecksum(std::span<const uint8_t> converted, const QString& shortName, int32_t slot) {
  const QByteArray name = shortName.toUtf8();
  const auto slotBits = static_cast<uint32_t>(slot);
  uint32_t sum = byteSum(converted);
  for (const char c : name) sum += static_cast<uint8_t>(c);
  // Adds the slot's bytes from low to high: slot 3 adds 3, and slot -1 adds 4 x 255 = 1020.
  for (int i = 0; i < 4; ++i) sum += (slotBits >> (8 * i)) & 0xFF;
  return sum;
}

uint32_t cloneChecksum(std::span<const uint8_t> block) { return byteSum(block); }

ZrFieldMap irRecord(int32_t slot, const QString& shortName, std::span<const uint8_t> converted) {
  return record(slot, irChecksum(converted, shortName, slot), QStringLiteral("IRName"), shortName,
                QStringLiteral("IRdata"), ZrMapDataEle::kCharArray, converted, kIrBlockSize);
}

ZrFieldMap cloneRecord(int32_t slot, const QString& shortName, std::span<const uint8_t> block) {
  return record(slot, cloneChecksum(block), QStringLiteral("CLONEName"), shortName, QStringLiteral("CLONEdata"),
                ZrMapDataEle::kInt8Array, block, kCloneBlockSize);
}

}  // namespace zr::import

/*
 * Checks a WAV stream byte by byte before any decoder sees it, then decodes only what was checked.
 * readCheckedWav runs three steps in order, and each stops at the first problem with a readable
 * reason. walkChunks finds the first "fmt " and "data" chunks and bounds every chunk by the file
 * size. readFormat checks the format fields. decode gives JUCE's WAV reader a DecoderStream that
 * builds a minimal header and passes on only the data chunk's bytes from the source, which every
 * step seeks.
 */
#include "audio/CheckedWavReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "common/ByteOrder.h"

namespace zr {

namespace {

using byte_order::readLe16;
using byte_order::readLe32;
using byte_order::readLe64;

// Packs four characters with the first in the lowest byte, so the constant equals readLe32 of
// those bytes as they appear in the file: "RIFF" (0x52 0x49 0x46 0x46) gives 0x46464952.
constexpr std::uint32_t fourCC(const char (&id)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[0])) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[1])) << 8) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[2])) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(id[3])) << 24);
}

constexpr std::uint32_t kRiff = fourCC("RIFF");
constexpr std::uint32_t kRf64 = fourCC("RF64");
constexpr std::uint32_t kWave = fourCC("WAVE");
constexpr std::uint32_t kDs64 = fourCC("ds64");
constexpr std::uint32_t kFmt = fourCC("fmt ");
constexpr std::uint32_t kData = fourCC("data");

constexpr std::uint64_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
constexpr std::uint64_t kChunkHeaderSize = 8;  // id, 32-bit size
constexpr std::uint64_t kDs64MinSize = 28;     // RIFF size, data size, sample count (64-bit each), table count
// In an RF64 file, a 32-bit data size of all ones means the real size is the 64-bit one in the
// ds64 chunk.
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFF;

// "fmt " chunk.
constexpr std::size_t kFmtBasicSize = 16;
constexpr std::size_t kFmtExtensibleSize = 40;
constexpr std::size_t kFmtFormatOffset = 0;
constexpr std::size_t kFmtChannelsOffset = 2;
constexpr std::size_t kFmtRateOffset = 4;
constexpr std::size_t kFmtBitsOffset = 14;
constexpr std::size_t kFmtSubFormatOffset = 24;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Bytes 2..15 of the sub-format GUID of an extensible PCM or float file; its
// first two bytes carry the plain format code.
constexpr std::array<std::uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

struct Chunk {
  std::uint64_t offset = 0;  // of the chunk's body in the file
  std::uint64_t size = 0;
};

struct Format {
  std::uint16_t code = 0;  // kFormatPcm or kFormatFloat
  int channels = 0;
  std::uint32_t sampleRate = 0;
  int bitsPerSample = 0;
  std::vector<std::uint8_t> chunk;  // the part of "fmt " the decoder gets
};

WavReadResult failure(std::string why) { return {std::nullopt, std::move(why)}; }

// Turns a chunk id back into text for error messages; any byte outside printable ASCII shows as
// '?', so a garbage id cannot put control characters into the reason.
std::string idText(std::uint32_t id) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>((id >> (8 * i)) & 0xFF);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

// Reads exactly `size` bytes at `offset`; false when the stream has fewer.
bool readAt(juce::InputStream& in, std::uint64_t offset, void* into, std::size_t size) {
  if (!in.setPosition(static_cast<juce::int64>(offset))) return false;
  return in.read(into, static_cast<int>(size)) == static_cast<int>(size);
}

struct Layout {
  Chunk fmt;
  Chunk data;
  bool hasFmt = false;
  bool hasData = false;
};

// Walks the chunk list: every chunk must lie inside the file.
std::optional<std::string> walkChunks(juce::InputStream& in, std::uint64_t fileSize, const WavLimits& limits,
                                      Layout& layout) {
  std::array<std::uint8_t, kRiffHeaderSize> riff{};
  if (fileSize < kRiffHeaderSize || !readAt(in, 0, riff.data(), riff.size()))
    return "the file is " + std::to_string(fileSize) + " bytes, too short for a RIFF header";
  const std::uint32_t magic = readLe32(riff, 0);
  if ((magic != kRiff && magic != kRf64) || readLe32(riff, 8) != kWave) return std::string("not a RIFF WAVE file");
  const bool rf64 = magic == kRf64;

  // The RIFF size bounds the walk when it is sane; data some tools append
  // after the RIFF chunk is then left alone.
  std::uint64_t end = fileSize;
  std::uint64_t ds64DataSize = 0;
  std::uint64_t at = kRiffHeaderSize;
  if (!rf64) {
    // The declared RIFF size counts from byte 8, so the chunk ends at size + 8: a declared 1000 on
    // a 2000-byte file ends the walk at 1008. A declared size above the file or below 4 falls back
    // to the file size, and RF64 always walks to the end of the file.
    const std::uint64_t riffEnd = std::uint64_t{readLe32(riff, 4)} + kChunkHeaderSize;
    if (riffEnd >= kRiffHeaderSize && riffEnd <= fileSize) end = riffEnd;
  }

  // Each pass moves `at` forward by at least 8 bytes, so the loop always ends; the chunk limit
  // caps the work on files made of many tiny chunks.
  for (int chunks = 0; at + kChunkHeaderSize <= end; ++chunks) {
    if (chunks >= limits.maxChunks) return "more than " + std::to_string(limits.maxChunks) + " chunks";
    std::array<std::uint8_t, kChunkHeaderSize> header{};
    if (!readAt(in, at, header.data(), header.size())) return "chunk header at offset " + std::to_string(at) + " unreadable";
    const std::uint32_t id = readLe32(header, 0);
    const std::uint32_t size32 = readLe32(header, 4);
    std::uint64_t size = size32;
    // The ds64 chunk must be the first chunk (checked below), so its data size is already known
    // when a data chunk with the all-ones marker arrives.
    if (rf64 && id == kData && size32 == kSizeInDs64) size = ds64DataSize;
    const std::uint64_t body = at + kChunkHeaderSize;
    // The check subtracts instead of adding body and size, since a 64-bit size taken from ds64
    // could overflow the sum. The loop condition keeps body within the file, so the subtraction
    // cannot wrap.
    if (size > fileSize - body)
      return "chunk \"" + idText(id) + "\" at offset " + std::to_string(at) + " claims " + std::to_string(size) +
             " bytes, more than the " + std::to_string(fileSize - body) + " left in the file";

    if (rf64 && chunks == 0) {
      if (id != kDs64 || size < kDs64MinSize) return std::string("RF64 file without its ds64 chunk");
      std::array<std::uint8_t, 16> sizes{};
      if (!readAt(in, body, sizes.data(), sizes.size())) return std::string("ds64 chunk unreadable");
      ds64DataSize = readLe64(sizes, 8);
    } else if (id == kFmt && !layout.hasFmt) {
      layout.fmt = {body, size};
      layout.hasFmt = true;
    } else if (id == kData && !layout.hasData) {
      layout.data = {body, size};
      layout.hasData = true;
    }
    // Chunks are padded to even sizes; a file may end without the last pad.
    at = std::min(fileSize, body + size + (size & 1));
  }
  if (!layout.hasFmt) return std::string("no \"fmt \" chunk");
  if (!layout.hasData) return std::string("no \"data\" chunk");
  return std::nullopt;
}

std::optional<std::string> readFormat(juce::InputStream& in, const Chunk& chunk, const WavLimits& limits,
                                      Format& format) {
  if (chunk.size < kFmtBasicSize) return "\"fmt \" chunk of " + std::to_string(chunk.size) + " bytes";
  // Sizes 16 to 39 keep 16 bytes, so an 18-byte chunk with its extra-size field is read as a basic
  // one.
  const std::size_t kept = chunk.size >= kFmtExtensibleSize ? kFmtExtensibleSize : kFmtBasicSize;
  format.chunk.resize(kept);
  if (!readAt(in, chunk.offset, format.chunk.data(), kept)) return std::string("\"fmt \" chunk unreadable");
  const std::span<const std::uint8_t> fmt(format.chunk);

  format.code = readLe16(fmt, kFmtFormatOffset);
  // The extensible marker is replaced by the plain code from the sub-format's first two bytes, so
  // the PCM and float checks below apply unchanged. All 40 kept bytes still go to the decoder.
  if (format.code == kFormatExtensible) {
    if (kept < kFmtExtensibleSize) return std::string("extensible format without its sub-format");
    const auto sub = fmt.subspan(kFmtSubFormatOffset);
    format.code = readLe16(sub, 0);
    if (!std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), sub.begin() + 2))
      return std::string("extensible format of an unknown sub-format");
  } else {
    format.chunk.resize(kFmtBasicSize);  // what follows a plain format is not the decoder's business
  }
  format.channels = readLe16(fmt, kFmtChannelsOffset);
  format.sampleRate = readLe32(fmt, kFmtRateOffset);
  format.bitsPerSample = readLe16(fmt, kFmtBitsOffset);

  // Accepted are integer PCM of 8, 16, 24 or 32 bits and 32-bit float. Any other code or width is
  // refused, with both numbers in the reason.
  const bool pcm = format.code == kFormatPcm &&
                   (format.bitsPerSample == 8 || format.bitsPerSample == 16 || format.bitsPerSample == 24 ||
                    format.bitsPerSample == 32);
  const bool floating = format.code == kFormatFloat && format.bitsPerSample == 32;
  if (!pcm && !floating)
    return "format " + std::to_string(format.code) + " with " + std::to_string(format.bitsPerSample) +
           " bits per sample is neither PCM nor float";
  if (format.channels < 1 || format.channels > limits.maxChannels)
    return std::to_string(format.channels) + " channels, outside 1 to " + std::to_string(limits.maxChannels);
  if (format.sampleRate < limits.minSampleRate || format.sampleRate > limits.maxSampleRate)
    return "sample rate " + std::to_string(format.sampleRate) + " Hz, outside " +
           std::to_string(static_cast<long>(limits.minSampleRate)) + " to " +
           std::to_string(static_cast<long>(limits.maxSampleRate)) + " Hz";
  return std::nullopt;
}

// The decoder's view of the file: a header made of the kept "fmt " bytes and
// a data chunk header, followed by the data chunk's bytes read from the
// source. Nothing else of the file is reachable through it.
class DecoderStream final : public juce::InputStream {
public:
  DecoderStream(juce::InputStream& source, const Format& format, const Chunk& data)
      : source_(source), dataOffset_(data.offset), dataSize_(data.size) {
    const auto fmtSize = static_cast<std::uint32_t>(format.chunk.size());
    const auto add32 = [this](std::uint32_t v) { byte_order::appendLe32(header_, v); };
    add32(kRiff);
    // The RIFF size covers "WAVE", both chunk headers, the format bytes and the data. With a
    // 16-byte format and 1000 data bytes it is 4 + 8 + 16 + 8 + 1000 = 1036, and the header is 44
    // bytes long.
    add32(static_cast<std::uint32_t>(4 + kChunkHeaderSize + fmtSize + kChunkHeaderSize + dataSize_));
    add32(kWave);
    add32(kFmt);
    add32(fmtSize);
    header_.insert(header_.end(), format.chunk.begin(), format.chunk.end());
    add32(kData);
    add32(static_cast<std::uint32_t>(dataSize_));
  }

  juce::int64 getTotalLength() override { return static_cast<juce::int64>(header_.size() + dataSize_); }
  bool isExhausted() override { return position_ >= getTotalLength(); }
  juce::int64 getPosition() override { return position_; }
  bool setPosition(juce::int64 position) override {
    position_ = std::clamp<juce::int64>(position, 0, getTotalLength());
    return true;
  }

  // Copies from the built header while the position lies inside it and from the source beyond it,
  // looping so one read can span both. It stops early, returning what it copied so far, when the
  // source cannot seek or returns nothing.
  int read(void* into, int wanted) override {
    auto* out = static_cast<char*>(into);
    int done = 0;
    while (done < wanted && !isExhausted()) {
      const auto at = static_cast<std::uint64_t>(position_);
      int n = 0;
      if (at < header_.size()) {
        n = static_cast<int>(std::min<std::uint64_t>(header_.size() - at, static_cast<std::uint64_t>(wanted - done)));
        std::memcpy(out + done, header_.data() + at, static_cast<std::size_t>(n));
      } else {
        const std::uint64_t inData = at - header_.size();
        // isExhausted keeps the position inside the stream, so the remaining data count never goes
        // negative. The source is re-seeked on each pass because its position is not tracked here.
        const auto count = static_cast<int>(std::min<std::uint64_t>(dataSize_ - inData, static_cast<std::uint64_t>(wanted - done)));
        if (!source_.setPosition(static_cast<juce::int64>(dataOffset_ + inData))) break;
        n = source_.read(out + done, count);
        if (n <= 0) break;
      }
      done += n;
      position_ += n;
    }
    return done;
  }

private:
  juce::InputStream& source_;
  const std::uint64_t dataOffset_;
  const std::uint64_t dataSize_;
  std::vector<std::uint8_t> header_;
  juce::int64 position_ = 0;
};

WavReadResult decode(juce::InputStream& source, const Format& format, const Chunk& data, int channelsToRead,
                     const WavLimits& limits, std::int64_t firstFrames) {
  // Two channels of 24-bit samples make 6 bytes per frame; a 1000-byte data chunk then holds 166
  // frames, and its last 4 bytes are ignored.
  const std::uint64_t bytesPerFrame = static_cast<std::uint64_t>(format.channels) * (format.bitsPerSample / 8);
  const std::uint64_t frames = data.size / bytesPerFrame;
  // A negative request such as kAllWavFrames means every frame. The limit below applies to this
  // count, so a long file passes when only its start is read.
  const std::uint64_t wanted =
      firstFrames < 0 ? frames : std::min(frames, static_cast<std::uint64_t>(firstFrames));
  if (wanted > static_cast<std::uint64_t>(limits.maxFrames))
    return failure(std::to_string(wanted) + " frames, more than " + std::to_string(limits.maxFrames));

  juce::WavAudioFormat wav;
  std::unique_ptr<juce::AudioFormatReader> reader(
      wav.createReaderFor(new DecoderStream(source, format, data), true));
  if (reader == nullptr) return failure("the decoder refused the format");
  // The decoder's channel count and length must match this parse, so a header the decoder reads
  // differently is refused instead of read.
  if (static_cast<int>(reader->numChannels) != format.channels ||
      static_cast<std::uint64_t>(reader->lengthInSamples) != frames)
    return failure("the decoder read the format differently");

  WavAudio audio;
  audio.sampleRate = format.sampleRate;
  audio.channelsInFile = format.channels;
  audio.framesInFile = static_cast<std::int64_t>(frames);
  audio.bitsPerSample = format.bitsPerSample;
  audio.floatingPoint = format.code == kFormatFloat;
  // Asking for 2 channels of a mono file yields 1, and asking for 0 also yields 1.
  const int channels = std::clamp(channelsToRead, 1, format.channels);
  const int length = static_cast<int>(wanted);
  audio.samples.setSize(channels, length);
  audio.samples.clear();
  if (length > 0 && !reader->read(audio.samples.getArrayOfWritePointers(), channels, 0, length))
    return failure("the data chunk could not be read");
  return {std::move(audio), {}};
}

}  // namespace

WavReadResult readCheckedWav(juce::InputStream& source, int channelsToRead, const WavLimits& limits,
                             std::int64_t firstFrames) {
  // Any exception from these steps or from JUCE becomes a reason, so the function does not throw;
  // bad_alloc is caught separately so that it reports running out of memory.
  try {
    const juce::int64 total = source.getTotalLength();
    if (total < 0) return failure("the stream does not know its length");
    Layout layout;
    if (auto why = walkChunks(source, static_cast<std::uint64_t>(total), limits, layout)) return failure(*why);
    Format format;
    if (auto why = readFormat(source, layout.fmt, limits, format)) return failure(*why);
    return decode(source, format, layout.data, channelsToRead, limits, firstFrames);
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  } catch (...) {
    return failure("unexpected failure while reading");
  }
}

WavReadResult readCheckedWavFile(const juce::File& file, int channelsToRead, const WavLimits& limits,
                                 std::int64_t firstFrames) {
  if (!file.existsAsFile()) return failure(file.isDirectory() ? "it is a folder" : "no such file");
  juce::FileInputStream in(file);
  if (!in.openedOk()) return failure("it cannot be opened: " + in.getStatus().getErrorMessage().toStdString());
  return readCheckedWav(in, channelsToRead, limits, firstFrames);
}

}  // namespace zr

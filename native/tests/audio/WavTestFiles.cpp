#include "WavTestFiles.h"

#include <cstring>

#include "common/ByteOrder.h"

namespace zr::test {

WavBytes fromHex(const std::string& hex) {
  WavBytes out;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

WavBytes wavChunk(const char* id, const WavBytes& body, std::uint32_t claimedSize) {
  WavBytes out(id, id + 4);
  byte_order::appendLe32(out, claimedSize == 0xFFFFFFFFu ? static_cast<std::uint32_t>(body.size()) : claimedSize);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 != 0) out.push_back(0);
  return out;
}

WavBytes riffWave(const std::vector<WavBytes>& chunks) {
  WavBytes rest{'W', 'A', 'V', 'E'};
  for (const auto& chunk : chunks) rest.insert(rest.end(), chunk.begin(), chunk.end());
  WavBytes out{'R', 'I', 'F', 'F'};
  byte_order::appendLe32(out, static_cast<std::uint32_t>(rest.size()));
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

WavBytes plainFormat(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  WavBytes out(16);
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  byte_order::writeLe16(out, 0, format);
  byte_order::writeLe16(out, 2, channels);
  byte_order::writeLe32(out, 4, rate);
  byte_order::writeLe32(out, 8, rate * align);
  byte_order::writeLe16(out, 12, align);
  byte_order::writeLe16(out, 14, bits);
  return out;
}

WavBytes extensibleFormat(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                          std::uint32_t channelMask) {
  WavBytes out = plainFormat(0xFFFE, channels, rate, bits);
  out.resize(40);
  byte_order::writeLe16(out, 16, 22);
  byte_order::writeLe16(out, 18, bits);
  byte_order::writeLe32(out, 20, channelMask);
  byte_order::writeLe16(out, 24, subFormat);
  const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::memcpy(out.data() + 26, tail, sizeof tail);
  return out;
}

WavBytes pcm16Frames(int channels, int frames) {
  WavBytes out;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const auto v = static_cast<std::uint16_t>(i * 100 + c);
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  return out;
}

std::vector<HostileWav> hostileWavFiles() {
  return {
      // 2,881 channels: a frame wider than the decoder's read block made it
      // spin for ever.
      {"TwoThousandEightHundredEightyOneChannels",
       fromHex("52 49 46 46 24 00 00 00 57 41 56 45 66 6d 74 20 10 00 00 00 01 00 41 0b 44 ac 00 00 88 52 25 0f 82 "
               "16 10 00 64 61 74 61 82 16 00 00")},
      // 1 Hz: the output length wrapped negative and std::bad_alloc crossed
      // the C interface.
      {"OneHertz", fromHex("52 49 46 46 24 00 00 00 57 41 56 45 66 6d 74 20 10 00 00 00 01 00 01 00 01 00 00 00 01 00 "
                           "00 00 01 00 08 00 64 61 74 61 50 c3 00 00")},
      // An "axml" chunk: the decoder's XML parser read past its buffer.
      {"AxmlChunk", fromHex("52 49 46 46 10 00 00 00 57 41 56 45 61 78 6d 6c 04 00 00 00 3c 61 3e ff")},
      // An "smpl" chunk claiming 6 MB: 23 s and 460 MB inside the decoder.
      {"SmplChunkClaimingSixMegabytes",
       fromHex("52 49 46 46 30 00 00 00 57 41 56 45 73 6d 70 6c 00 00 60 00 00 00 00 00 00 00 00 00 00 00 00 00 3c "
               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff ff ff 7f 00 00 00 00")},
      // 44 bytes claiming 16 M samples: imported as 46 MB of silence.
      {"SixteenMillionSamplesThatAreNotThere",
       riffWave({wavChunk("fmt ", plainFormat(1, 1, 44100, 16)), wavChunk("data", {}, 32u * 1024u * 1024u)})},
      // WAVE_FORMAT_EXTENSIBLE with 300 channels: undefined behaviour in the
      // decoder's channel layout code.
      {"ExtensibleWithThreeHundredChannels",
       riffWave({wavChunk("fmt ", extensibleFormat(1, 300, 44100, 16, 0xFFFFFFFFu)),
                 wavChunk("data", pcm16Frames(300, 2))})},
      // An "iXML" chunk: the same XML parser, the same read past its buffer.
      {"IxmlChunk", fromHex("52 49 46 46 10 00 00 00 57 41 56 45 69 58 4d 4c 04 00 00 00 3c 61 3e ff")},
      // A "bext" chunk claiming 3.8 GB: allocated whole before anything is read.
      {"BextChunkClaimingAlmostFourGigabytes",
       fromHex("52 49 46 46 14 00 00 00 57 41 56 45 62 65 78 74 00 00 00 e4 00 00 00 00 00 00 00 00")},
  };
}

}  // namespace zr::test

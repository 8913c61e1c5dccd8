#pragma once
// WAV files built byte by byte for the reader's tests, including the
// hostile files found by fuzzing the WAV import.

#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {

using WavBytes = std::vector<std::uint8_t>;

WavBytes fromHex(const std::string& hex);

// One chunk: id, 32-bit little-endian size, body, a pad byte after an odd body.
WavBytes wavChunk(const char* id, const WavBytes& body, std::uint32_t claimedSize = 0xFFFFFFFFu);
// "RIFF", the size of what follows, "WAVE", then the chunks.
WavBytes riffWave(const std::vector<WavBytes>& chunks);
// The 16-byte body of a plain "fmt " chunk.
WavBytes plainFormat(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// The 40-byte body of a WAVE_FORMAT_EXTENSIBLE "fmt " chunk of PCM (1) or float (3).
WavBytes extensibleFormat(std::uint16_t subFormat, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                          std::uint32_t channelMask);
// `frames` 16-bit samples per channel: frame i of channel c is i * 100 + c.
WavBytes pcm16Frames(int channels, int frames);

// The hostile files of the WAV import, each a whole file.
struct HostileWav {
  const char* name;
  WavBytes bytes;
};
std::vector<HostileWav> hostileWavFiles();

}  // namespace zr::test

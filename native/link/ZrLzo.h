#pragma once
// LZO payloads of device messages, preset files and firmware images.
// Pure functions on byte spans; safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zr {

// Size of every LZO output buffer the device protocol and the application
// agree on.
inline constexpr std::size_t LZO_SCRATCH_SIZE = 50000;

// LZO1X-1's documented worst case for n input bytes.
constexpr std::size_t lzoWorstCaseSize(std::size_t n) { return n + n / 16 + 64 + 3; }

// LZO's one-time initialisation and self-check; cheap after the first call.
void initLizo();

// LZO1X-1 compression. Always succeeds; the result may be larger than the
// input for incompressible data.
std::vector<std::uint8_t> lzoCompress(std::span<const std::uint8_t> input);

// LZO1X decompression that never writes past `capacity` bytes. Returns
// nothing for data that is not valid LZO1X, that does not fit `capacity`, or
// that leaves input unconsumed.
std::optional<std::vector<std::uint8_t>> lzoDecompress(std::span<const std::uint8_t> input,
                                                       std::size_t capacity = LZO_SCRATCH_SIZE);

}  // namespace zr

#pragma once
// LZO1X-1 compression and decompression of preset-file bytes through the
// native library's tool functions.
//
// Threads: GUI thread of the owning instance only.

#include <cstdint>
#include <span>
#include <vector>

namespace zr {
class Instance;
}

// The output buffer the tool functions write into.
inline constexpr int kZrCompressBufferSize = 50000;

// The compressed bytes, or an empty list when the library refused them.
std::vector<uint8_t> startCompressData(zr::Instance& instance, std::span<const uint8_t> bytes);
// The decompressed bytes, or an empty list when they are not valid LZO data.
std::vector<uint8_t> startDecompressData(zr::Instance& instance, std::span<const uint8_t> bytes);

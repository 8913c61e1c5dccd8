#pragma once
// The application's own compression service: LZO1X-1 compression and
// decompression of byte lists through the native library (see
// ZrCompressData), offered to the main window.
//
// Threads: GUI thread of the owning instance only.

#include <cstdint>
#include <span>
#include <vector>

namespace zr {
class Instance;
}

class ZrCompressionService {
 public:
  explicit ZrCompressionService(zr::Instance& instance) : instance_(instance) {}

  // Empty lists when the library refuses the bytes.
  std::vector<uint8_t> compress(std::span<const uint8_t> bytes) const;
  std::vector<uint8_t> decompress(std::span<const uint8_t> bytes) const;

 private:
  zr::Instance& instance_;
};

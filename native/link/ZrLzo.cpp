#include "link/ZrLzo.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace zr {

void initLizo() {
  static std::once_flag once;
  std::call_once(once, [] { lzo_init(); });
}

std::vector<std::uint8_t> lzoCompress(std::span<const std::uint8_t> input) {
  initLizo();
  std::vector<std::uint8_t> out(lzoWorstCaseSize(input.size()));
  std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint outLength = out.size();
  // An empty span may carry a null pointer; LZO still writes its end marker.
  static const std::uint8_t kNothing = 0;
  const std::uint8_t* src = input.empty() ? &kNothing : input.data();
  lzo1x_1_compress(src, input.size(), out.data(), &outLength, work.data());
  out.resize(outLength);
  return out;
}

std::optional<std::vector<std::uint8_t>> lzoDecompress(std::span<const std::uint8_t> input,
                                                       std::size_t capacity) {
  initLizo();
  if (input.empty()) return std::nullopt;
  std::vector<std::uint8_t> out(capacity == 0 ? 1 : capacity);
  lzo_uint outLength = capacity;
  // The safe decoder checks every read and write against both buffers.
  const int result = lzo1x_decompress_safe(input.data(), input.size(), out.data(), &outLength, nullptr);
  if (result != LZO_E_OK) return std::nullopt;
  out.resize(outLength);
  return out;
}

}  // namespace zr

/*
 * Runs the device manager's compress and decompress tools on a copy of the input, writing into a
 * fixed buffer, then trims the buffer to the length the tool returns.
 */
#include "common/usb_tools/ZrCompressData.h"

#include <limits>

#include "common/usb_tools/device_manager.h"
#include "runtime/Instance.h"

namespace {

template <class Tool>
std::vector<uint8_t> runTool(std::span<const uint8_t> bytes, Tool tool) {
  // The tools take the length as an int, so longer input is refused rather than truncated.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const std::vector<uint8_t> input(bytes.begin(), bytes.end());
  std::vector<uint8_t> output(kZrCompressBufferSize, 0);
  const int n = tool(input.data(), static_cast<int>(input.size()), output.data());
  // Zero, a negative count or a count past the buffer all mean failure and give an empty list.
  if (n <= 0 || n > kZrCompressBufferSize) return {};
  output.resize(static_cast<std::size_t>(n));
  return output;
}

}  // namespace

std::vector<uint8_t> startCompressData(zr::Instance& instance, std::span<const uint8_t> bytes) {
  DeviceManager& deviceManager = instance.singletons().get<DeviceManager>();
  return runTool(bytes, [&](const uint8_t* in, int length, uint8_t* out) {
    return deviceManager.toolStartCompress(in, length, out);
  });
}

std::vector<uint8_t> startDecompressData(zr::Instance& instance, std::span<const uint8_t> bytes) {
  DeviceManager& deviceManager = instance.singletons().get<DeviceManager>();
  return runTool(bytes, [&](const uint8_t* in, int length, uint8_t* out) {
    return deviceManager.toolStartDeCompress(in, length, out);
  });
}

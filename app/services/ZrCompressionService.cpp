/*
 * Forwards compression and decompression of byte spans to the native data routines, passing along
 * the instance the service was built with.
 */
#include "services/ZrCompressionService.h"

#include "common/usb_tools/ZrCompressData.h"

std::vector<uint8_t> ZrCompressionService::compress(std::span<const uint8_t> bytes) const {
  return startCompressData(instance_, bytes);
}

std::vector<uint8_t> ZrCompressionService::decompress(std::span<const uint8_t> bytes) const {
  return startDecompressData(instance_, bytes);
}

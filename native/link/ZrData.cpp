/*
 * Appends the chunks of a chunked reply strictly in order, refusing any chunk whose offset is not
 * where the previous one ended; every call logs the sizes and offsets.
 */
#include "link/ZrData.h"

#include "link/ZrFileLog.h"

namespace zr {

int ZrData::putData(std::span<const std::uint8_t> chunk, std::int64_t offset) {
  const juce::String counts = juce::String(static_cast<juce::int64>(chunk.size())) + "   bOffset:" +
                              juce::String(offset) + "   offset:";
  if (offset != bytesReceived) {
    ZrFileLog::instance().Log("putData error -----size:" + counts + juce::String(bytesReceived));
    return -1;
  }
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  // The count grows by the chunk size, so the next chunk must carry this new offset.
  bytesReceived += static_cast<std::int32_t>(chunk.size());
  ZrFileLog::instance().Log("putData suer-----size:" + counts + juce::String(bytesReceived));
  return 0;
}

}  // namespace zr

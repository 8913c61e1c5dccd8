// Tool functions of the C interface: payload compression for the
// application's preset files and WAV conversion for the IR import.

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "ZrUSBTools.h"
#include "link/CacheFolder.h"
#include "link/WavNormalizer.h"
#include "link/ZrExportGuard.h"
#include "link/ZrFileLog.h"
#include "link/UserPath.h"
#include "link/ZrLzo.h"

namespace {

// The decompressor's output cap equals the tool buffer size, so a caller's buffer of
// ZR_TOOL_BUFFER_SIZE holds any result of toolStartDecompress.
static_assert(zr::LZO_SCRATCH_SIZE == ZR_TOOL_BUFFER_SIZE);
// The worst-case compressed size of the largest accepted input fits that buffer, which bounds the
// memcpy in toolStartCompress.
static_assert(zr::lzoWorstCaseSize(ZR_TOOL_COMPRESS_MAX_INPUT) <= ZR_TOOL_BUFFER_SIZE);

// Texts handed out by the interface stay valid for the rest of the process.
const char* keepForever(const std::string& text) {
  // A std::set never moves its nodes, so each returned c_str() stays valid. Inserting a text that
  // is already present returns the existing node instead of adding another.
  static std::mutex lock;
  static std::set<std::string> texts;
  std::lock_guard guard(lock);
  return texts.insert(text).first->c_str();
}

}  // namespace

extern "C" {

ZR_EXPORT int toolStartCompress(const uint8_t* in, int length, uint8_t* out) {
  return zr::guardExport("toolStartCompress", -1, [&] {
    // A null input is accepted only with length 0, which compresses an empty span.
    if (length < 0 || length > ZR_TOOL_COMPRESS_MAX_INPUT || out == nullptr || (in == nullptr && length > 0)) {
      zr::ZrFileLog::instance().Log("toolStartCompress refused length " + juce::String(length));
      return -1;
    }
    const auto compressed = zr::lzoCompress({in, static_cast<std::size_t>(length)});
    std::memcpy(out, compressed.data(), compressed.size());
    return static_cast<int>(compressed.size());
  });
}

ZR_EXPORT int toolStartDecompress(const uint8_t* in, int length, uint8_t* out) {
  return zr::guardExport("toolStartDecompress", -1, [&] {
    // Unlike compression, an empty input is refused here.
    if (length <= 0 || in == nullptr || out == nullptr) return -1;
    // The output may be at most LZO_SCRATCH_SIZE bytes. An empty optional means the input did not
    // decompress.
    const auto plain = zr::lzoDecompress({in, static_cast<std::size_t>(length)}, zr::LZO_SCRATCH_SIZE);
    if (!plain) return -1;
    std::memcpy(out, plain->data(), plain->size());
    return static_cast<int>(plain->size());
  });
}

ZR_EXPORT const char* getNormalWav(const char* path) {
  return zr::guardExport("getNormalWav", static_cast<const char*>(nullptr), [&]() -> const char* {
    const juce::File wav = zr::fileFromHostPath(path);
    // A default File here means the host path could not be turned into a file.
    if (wav == juce::File()) return nullptr;
    const juce::String folder = zr::getCacheDicPath();
    if (folder.isEmpty()) return nullptr;
    const auto converted = zr::normalizeWav(wav.getFullPathName(), juce::File(folder));
    if (!converted) return nullptr;
    // The path is kept for the rest of the process, so the caller never frees the returned
    // pointer.
    return keepForever(converted->getFullPathName().toStdString());
  });
}

}  // extern "C"

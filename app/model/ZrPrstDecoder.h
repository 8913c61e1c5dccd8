#pragma once
// The layers of a ".prst" preset file, undone in order:
//   1. Base64, RFC 4648 standard alphabet with its "=" padding (line ends
//      after the text are ignored, nothing else is);
//   2. UTF-8, strict;
//   3. a JSON array of integers 0 to 255, not empty;
//   4. LZO1X, through the native library's decompressor;
// giving the preset's block list. The preset check (ZrModelPreset::checkData)
// and the preset import share this one decoder.
//
// A valid file holds at most 266,668 characters (the Base64 of the JSON
// text of 50,000 bytes, the compression buffer); a file over kMaxFileSize
// bytes is refused without being read.
//
// Threads: the decoding itself is pure (any thread); `instanceDecompressor`
// binds the instance's library and runs on its GUI thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zr {
class Instance;
}

class ZrPrstDecoder {
 public:
  static constexpr qint64 kMaxFileSize = 300'000;

  // LZO1X decompression: the bytes, or an empty list when they are not
  // valid data. A decompressor that throws fails the decoding with its
  // message.
  using Decompress = std::function<std::vector<uint8_t>(std::span<const uint8_t>)>;

  // The block list, or what failed.
  struct Result {
    std::vector<uint8_t> blockList;
    QString error;
    bool ok() const { return error.isEmpty(); }
  };

  // Decompression through `instance`'s native library.
  static Decompress instanceDecompressor(zr::Instance& instance);

  static Result decodeFile(const QString& path, const Decompress& decompress);
  static Result decodeText(QByteArrayView fileText, const Decompress& decompress);

  // Layer 1 alone: the bytes, or nothing for text that is not padded
  // standard Base64.
  static std::optional<QByteArray> decodeBase64(QByteArrayView text);
  // Layers 2 and 3: the byte values, or what failed.
  static std::optional<std::vector<uint8_t>> decodeByteList(QByteArrayView utf8, QString* error);
};

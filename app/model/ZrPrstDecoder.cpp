/*
 * Undoes the layers of a .prst file in order. decodeFile reads at most one byte past kMaxFileSize
 * and hands the text to decodeText. decodeText Base64-decodes it, checks the result as UTF-8,
 * parses it as a JSON array of byte values and passes those bytes to the caller's Decompress
 * function. Each layer stops at its first failure and returns a Result that holds only an error
 * text. An empty decompressed list also counts as a failure.
 */
#include "model/ZrPrstDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <exception>

#include <nlohmann/json.hpp>

#include "common/usb_tools/ZrCompressData.h"

namespace {

constexpr int8_t kNotBase64 = -1;

// Built at compile time: each byte of the standard alphabet maps to its 6-bit value and every
// other byte, '=' included, maps to kNotBase64. '=' therefore passes only where the padding count
// skips the lookup.
constexpr std::array<int8_t, 256> base64Values() {
  std::array<int8_t, 256> values{};
  values.fill(kNotBase64);
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return values;
}

ZrPrstDecoder::Result failure(const QString& what) { return {{}, what}; }

}  // namespace

// The returned function holds `instance` by reference, so it must not be called once that instance
// is gone.
ZrPrstDecoder::Decompress ZrPrstDecoder::instanceDecompressor(zr::Instance& instance) {
  return [&instance](std::span<const uint8_t> bytes) { return startDecompressData(instance, bytes); };
}

std::optional<QByteArray> ZrPrstDecoder::decodeBase64(QByteArrayView text) {
  static constexpr std::array<int8_t, 256> kValues = base64Values();
  while (!text.isEmpty() && (text.back() == '\n' || text.back() == '\r')) text.chop(1);
  // Once the trailing line ends are cut, the text must fill whole four-character groups. Empty
  // text passes this check and yields an empty array.
  if (text.size() % 4 != 0) return std::nullopt;

  QByteArray out;
  out.reserve(text.size() / 4 * 3);
  for (qsizetype at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // "=" only ends the last group: "xx==" or "xxx=".
    const int padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=') : 0;
    // The pattern "xx=x" counts one padding character but has it in the third place, so it is
    // refused.
    if (padding == 1 && text[at + 2] == '=') return std::nullopt;
    uint32_t group = 0;
    for (int i = 0; i < 4; ++i) {
      // Padding places count as zero bits. For "TQ==" the padding is 2: the group holds two 6-bit
      // values and then 12 zero bits, and only its top byte is appended.
      const int8_t value = i >= 4 - padding ? 0 : kValues[static_cast<uint8_t>(text[at + i])];
      if (value == kNotBase64) return std::nullopt;
      group = group << 6 | static_cast<uint32_t>(value);
    }
    out.append(static_cast<char>(group >> 16));
    if (padding < 2) out.append(static_cast<char>(group >> 8 & 0xFF));
    if (padding < 1) out.append(static_cast<char>(group & 0xFF));
  }
  return out;
}

std::optional<std::vector<uint8_t>> ZrPrstDecoder::decodeByteList(QByteArrayView utf8, QString* error) {
  const auto fail = [error](const char* what) {
    *error = QString::fromLatin1(what);
    return std::nullopt;
  };
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(utf8);
  // The check runs on the decoded QString, but the JSON parse below reads the original bytes.
  if (decoder.hasError()) return fail("the decoded text is not UTF-8");
  if (text.isEmpty()) return fail("the decoded text is empty");

  // With exceptions turned off, a parse error gives a discarded value instead of throwing.
  const nlohmann::json json = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (json.is_discarded()) return fail("the decoded text is not JSON");
  if (!json.is_array()) return fail("the decoded JSON is not an array");
  if (json.empty()) return fail("the decoded array is empty");
  std::vector<uint8_t> bytes;
  bytes.reserve(json.size());
  for (const nlohmann::json& element : json) {
    if (!element.is_number_integer()) return fail("the decoded array holds something other than integers");
    // Non-negative integers parse as unsigned; "-0" is the one signed value in range.
    const bool inRange = element.is_number_unsigned() ? element.get<uint64_t>() <= 255 : element.get<int64_t>() == 0;
    if (!inRange) return fail("the decoded array holds an integer outside 0 to 255");
    // Both accepted kinds fit int64_t, so this conversion keeps the checked value.
    bytes.push_back(static_cast<uint8_t>(element.get<int64_t>()));
  }
  return bytes;
}

ZrPrstDecoder::Result ZrPrstDecoder::decodeText(QByteArrayView fileText, const Decompress& decompress) {
  const std::optional<QByteArray> utf8 = decodeBase64(fileText);
  if (!utf8) return failure(QStringLiteral("the file is not Base64"));
  QString error;
  const std::optional<std::vector<uint8_t>> compressed = decodeByteList(*utf8, &error);
  if (!compressed) return failure(error);
  std::vector<uint8_t> blockList;
  try {
    // A throwing decompressor becomes a failure that carries its message, so no exception leaves
    // decodeText.
    blockList = decompress(*compressed);
  } catch (const std::exception& error) {
    return failure(QStringLiteral("the byte list cannot be decompressed: %1").arg(QString::fromUtf8(error.what())));
  }
  if (blockList.empty()) return failure(QStringLiteral("the byte list is not LZO data"));
  return {std::move(blockList), {}};
}

ZrPrstDecoder::Result ZrPrstDecoder::decodeFile(const QString& path, const Decompress& decompress) {
  const QFileInfo info(path);
  // A file that does not exist reports size 0 here and fails at open instead.
  if (info.size() > kMaxFileSize) {
    return failure(QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(kMaxFileSize));
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return failure(QStringLiteral("%1 cannot be read").arg(path));
  // Reading one byte past the limit catches a file that grew after the size check.
  const QByteArray text = file.read(kMaxFileSize + 1);
  if (text.size() > kMaxFileSize) {
    return failure(QStringLiteral("%1 holds more than %2 bytes").arg(path).arg(kMaxFileSize));
  }
  return decodeText(text, decompress);
}

/*
 * Decodes device payload bytes into integers, single-precision numbers and texts, and
 * percent-encodes characters for file names. The float and list readers cut the payload into
 * groups and hand each group to CoverCharListToInt. That happens after the helpers in the unnamed
 * namespace have checked the group size and the length, so a bad request throws std::out_of_range
 * before any byte is read.
 */
#include "model/ZrBaseDefine.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace {

void requireBytes(ZrBytes bytes, std::size_t needed, const char* reader) {
  if (bytes.size() < needed) {
    throw std::out_of_range(std::string(reader) + ": needs " + std::to_string(needed) + " bytes, the payload has " +
                            std::to_string(bytes.size()));
  }
}

void requireGroupSize(int n, const char* reader) {
  if (n < 1 || n > 8) throw std::out_of_range(std::string(reader) + ": group size " + std::to_string(n) + " is not 1 to 8");
}

}  // namespace

int64_t CoverCharListToInt(ZrBytes bytes, int n) {
  requireGroupSize(n, "CoverCharListToInt");
  requireBytes(bytes, static_cast<std::size_t>(n), "CoverCharListToInt");
  uint64_t sum = 0;
  // Byte i lands in bits 8i to 8i+7, low byte first: 34 12 with n = 2 gives 0x1234.
  for (int i = 0; i < n; ++i) sum |= uint64_t{bytes[static_cast<std::size_t>(i)]} << (8 * i);
  if (n < 8) {
    // For n < 8, the top bit of the last byte is the sign. When it is set, every bit above the
    // bytes read is filled with ones: FE FF with n = 2 gives 0xFFFE, then …FFFE, which is -2. With
    // n = 8, all 64 bits are already read.
    const uint64_t sign = uint64_t{1} << (8 * n - 1);
    if ((sum & sign) != 0) sum |= ~((sign << 1) - 1);
  }
  // bit_cast reinterprets the 64 bits unchanged as a signed number.
  return std::bit_cast<int64_t>(sum);
}

double CoverCharListToFloat(ZrBytes bytes) {
  const int64_t v = CoverCharListToInt(bytes, 4);
  // FF FF FF FF sign-extends to -1, so the device's no-value pattern is caught here before it
  // could read as a NaN.
  if (v == -1) return -1.0;
  // The cast to uint32_t keeps the low 32 bits, which are the original four bytes even when sign
  // extension made v negative: 00 00 80 3F reads 1.0.
  return static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(v)));
}

std::vector<double> CoverCharListToFloatList(ZrBytes bytes, int count) {
  if (count < 0) throw std::out_of_range("CoverCharListToFloatList: negative count");
  // The whole length is checked once, so each subspan below stays inside the payload. A count of 0
  // returns an empty list.
  requireBytes(bytes, 4 * static_cast<std::size_t>(count), "CoverCharListToFloatList");
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) out.push_back(CoverCharListToFloat(bytes.subspan(4 * i, 4)));
  return out;
}

std::vector<int64_t> CoverIntListToSigned(ZrBytes bytes, int n) {
  requireGroupSize(n, "CoverIntListToSigned");
  const auto group = static_cast<std::size_t>(n);
  // An empty payload passes this test and gives an empty result.
  if (bytes.size() % group != 0) {
    throw std::out_of_range("CoverIntListToSigned: " + std::to_string(bytes.size()) + " bytes are not whole groups of " +
                            std::to_string(n));
  }
  std::vector<int64_t> out;
  out.reserve(bytes.size() / group);
  for (std::size_t i = 0; i < bytes.size(); i += group) out.push_back(CoverCharListToInt(bytes.subspan(i, group), n));
  return out;
}

// Only the low byte is kept: 256 gives 0, and -1 gives 255.
std::vector<uint8_t> CoverIntToList1(int64_t v) { return {static_cast<uint8_t>(v & 0xFF)}; }

QString getDataString(ZrBytes bytes) {
  QString text;
  for (const uint8_t byte : bytes) {
    if (byte == 0) return text;
    // Bytes from 32 to 127 inclusive are accepted: "AB" followed by a zero gives "AB".
    if (byte < 32 || byte > 127) return {};
    text.append(QChar(byte));
  }
  // No terminating zero.
  return {};
}

QString strPathToUrlPath(const QString& text) {
  static const QString kEscaped = QStringLiteral("*\"/:?\\<>|$()");
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (kEscaped.contains(c)) {
      // QString::arg fills the "%1" that follows the literal "%" with two hex digits, and toUpper
      // turns "/" (0x2f) into "%2F". Every escaped character is below 0x80, so two digits are
      // always enough.
      out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar('0')).toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

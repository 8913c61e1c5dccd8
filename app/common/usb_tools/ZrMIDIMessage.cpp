/*
 * Turns an ordered field map into a device payload. makeDataList walks the fields in insertion
 * order, and encodeField appends each one's bytes, choosing the encoding by the field's type name
 * and value kind. Integers go out lowest byte first through appendInt, while floats are narrowed
 * to single precision and their bit pattern is appended as a 4-byte integer. The list helpers
 * check kind and length and throw ZrEncodingError naming the field; the output vector is local to
 * makeDataList, so a throw discards everything encoded so far.
 */
#include "common/usb_tools/ZrMIDIMessage.h"

#include <bit>
#include <cmath>
#include <string>

namespace {

// Example: value 258 with count 4 gives 02 01 00 00, and value -1 with count 10 gives ten FF
// bytes, the last two from the sign branch. A count of zero or less appends nothing.
void appendInt(std::vector<uint8_t>& out, int64_t value, int count) {
  for (int i = 0; i < count; ++i) {
    // Arithmetic shift; shifting by 64 or more leaves the sign fill.
    const int64_t shifted = i < 8 ? (value >> (8 * i)) : (value < 0 ? -1 : 0);
    out.push_back(static_cast<uint8_t>(shifted & 0xFF));
  }
}

// Element count of an array field: length / size, rounded up.
std::size_t elementCount(int length, int elementSize) {
  // Zero or negative lengths give no elements. Example: length 5 with size 4 gives (5 + 3) / 4 = 2
  // elements, so an intArray of length 5 writes 8 bytes.
  if (length <= 0) return 0;
  return static_cast<std::size_t>((length + elementSize - 1) / elementSize);
}

// The message reads Field "name" (the field's length, type and value text): reason. Being noreturn
// lets the callers use their checked pointer right after the check.
[[noreturn]] void fail(const QString& name, const ZrMapDataEle& field, const char* what) {
  throw ZrEncodingError(QStringLiteral("Field \"%1\" (%2): %3").arg(name, field.toString(), QString::fromLatin1(what))
                            .toStdString());
}

// Only the list alternative is accepted; an integer, floating-point or text value throws.
const std::vector<ZrFieldNumber>& listOf(const QString& name, const ZrMapDataEle& field) {
  const auto* list = std::get_if<std::vector<ZrFieldNumber>>(&field.value());
  if (list == nullptr) fail(name, field, "the value is not a list");
  return *list;
}

const std::vector<ZrFieldNumber>& listWithAtLeast(const QString& name, const ZrMapDataEle& field,
                                                  std::size_t count) {
  const auto& list = listOf(name, field);
  // Elements beyond count are allowed; the callers loop only up to count, so extra elements are
  // ignored.
  if (list.size() < count) fail(name, field, "the list holds fewer elements than its length asks for");
  return list;
}

int64_t integerElement(const QString& name, const ZrMapDataEle& field, const ZrFieldNumber& element) {
  const auto* integer = std::get_if<int64_t>(&element);
  if (integer == nullptr) fail(name, field, "an element is not an integer");
  return *integer;
}

double floatElement(const QString& name, const ZrMapDataEle& field, const ZrFieldNumber& element) {
  const auto* real = std::get_if<double>(&element);
  if (real == nullptr) fail(name, field, "an element is not a floating-point number");
  return *real;
}

void appendFloat(std::vector<uint8_t>& out, double value) {
  // Reuses the single-precision conversion, so a float field and a floatArray element with the
  // same value encode to the same 4 bytes.
  const auto bytes = ZrMessageManager::coverFloatTocharList(value);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void encodeField(std::vector<uint8_t>& out, const QString& name, const ZrMapDataEle& field) {
  const QString& type = field.type();
  const int length = field.length();
  const ZrFieldValue& value = field.value();

  // A type match alone is not enough for int and string. If the value is of the wrong kind, the
  // else-if chain falls through to later type names, none of which match, so the field writes
  // nothing.
  if (type == QLatin1String(ZrMapDataEle::kInt) && std::holds_alternative<int64_t>(value)) {
    appendInt(out, std::get<int64_t>(value), length);
  } else if (type == QLatin1String(ZrMapDataEle::kString) && std::holds_alternative<QString>(value)) {
    const QByteArray utf8 = std::get<QString>(value).toUtf8();
    // Example: text "ab" with length 4 gives 61 62 00 00; a text longer than length is cut after
    // length bytes.
    for (int i = 0; i < length; ++i) out.push_back(i < utf8.size() ? static_cast<uint8_t>(utf8[i]) : 0);
  } else if (type == QLatin1String(ZrMapDataEle::kCharArray)) {
    const auto& list = listOf(name, field);
    for (int i = 0; i < length; ++i) {
      const auto index = static_cast<std::size_t>(i);
      // Missing entries pad with zero, and entries past length are ignored.
      if (index >= list.size()) {
        out.push_back(0);
      } else if (const auto* integer = std::get_if<int64_t>(&list[index])) {
        // Integers keep their low 8 bits: 300 becomes 44 (0x2C), and -1 becomes 255.
        out.push_back(static_cast<uint8_t>(*integer & 0xFF));
      } else {
        // The value is truncated toward zero, reduced modulo 256 keeping its sign, then masked:
        // 257.9 gives 1, and -1.5 gives -1 and then 255. NaN and infinities fail the finite check
        // and throw.
        const double truncated = std::trunc(std::get<double>(list[index]));
        if (!std::isfinite(truncated)) fail(name, field, "an element is not a finite number");
        out.push_back(static_cast<uint8_t>(static_cast<int64_t>(std::fmod(truncated, 256.0)) & 0xFF));
      }
    }
  } else if (type == QLatin1String(ZrMapDataEle::kFloat)) {
    // Unlike int, a float field holding the wrong kind throws instead of writing nothing. Its
    // length is ignored and 4 bytes are written.
    const auto* real = std::get_if<double>(&value);
    if (real == nullptr) fail(name, field, "the value is not a floating-point number");
    appendFloat(out, *real);
  } else if (type == QLatin1String(ZrMapDataEle::kInt8Array)) {
    const std::size_t count = elementCount(length, 1);
    const auto& list = listWithAtLeast(name, field, count);
    // Each element is checked only when reached, so a later wrong element throws after earlier
    // bytes were appended; the throw discards the whole local vector anyway.
    for (std::size_t i = 0; i < count; ++i) appendInt(out, integerElement(name, field, list[i]), 1);
  } else if (type == QLatin1String(ZrMapDataEle::kInt16Array)) {
    const std::size_t count = elementCount(length, 2);
    const auto& list = listWithAtLeast(name, field, count);
    for (std::size_t i = 0; i < count; ++i) appendInt(out, integerElement(name, field, list[i]), 2);
  } else if (type == QLatin1String(ZrMapDataEle::kIntArray)) {
    const std::size_t count = elementCount(length, 4);
    const auto& list = listWithAtLeast(name, field, count);
    for (std::size_t i = 0; i < count; ++i) appendInt(out, integerElement(name, field, list[i]), 4);
  } else if (type == QLatin1String(ZrMapDataEle::kFloatArray)) {
    const std::size_t count = elementCount(length, 4);
    const auto& list = listWithAtLeast(name, field, count);
    for (std::size_t i = 0; i < count; ++i) appendFloat(out, floatElement(name, field, list[i]));
  }
}

}  // namespace

// Any value outside the single enumerated case yields an empty string.
QString toString(ZrMIDIMessageState state) {
  switch (state) {
    case ZrMIDIMessageState::init:
      return QStringLiteral("ZrMIDIMessageState.init");
  }
  return {};
}

ZrMessageManager& ZrMessageManager::sharedInstance() {
  // Stateless, so one for the whole process is safe.
  static ZrMessageManager manager;
  return manager;
}

std::vector<uint8_t> ZrMessageManager::makeDataList(const ZrFieldMap& fields) const {
  std::vector<uint8_t> out;
  // An empty map gives an empty payload.
  for (const auto& [name, field] : fields) encodeField(out, name, field);
  return out;
}

std::vector<uint8_t> ZrMessageManager::coverIntToList(int64_t value, int count) {
  std::vector<uint8_t> out;
  appendInt(out, value, count);
  return out;
}

std::vector<uint8_t> ZrMessageManager::coverFloatTocharList(double value) {
  // bit_cast keeps the IEEE-754 single-precision pattern: 1.0 becomes 0x3F800000, sent as 00 00 80
  // 3F.
  const auto bits = std::bit_cast<int32_t>(static_cast<float>(value));
  return coverIntToList(bits, 4);
}

/*
 * Tests how ZrMessageManager turns an ordered field map into a message payload. Each field is
 * encoded by its type name and declared length, and the results are joined in insertion order.
 * Values that do not fit a scalar int or string field, and unknown type names, add nothing. Wrong
 * element kinds and arrays shorter than their length throw ZrEncodingError naming the field. The
 * integer byte helper and the text forms of a field and a message state are checked as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/usb_tools/ZrMIDIMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;
using List = std::vector<ZrFieldNumber>;

// Every test encodes through the one shared manager.
Bytes encode(const ZrFieldMap& fields) { return ZrMessageManager::sharedInstance().makeDataList(fields); }

// Each field goes through the constructor the data model's builders use.
struct FieldCase {
  const char* what;
  ZrMapDataEle field;
  Bytes expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

class FieldEncoding : public testing::TestWithParam<FieldCase> {};

TEST_P(FieldEncoding, GivesTheExpectedBytes) {
  const FieldCase& c = GetParam();
  // Each case is a single field named "f", so the payload is exactly that field's bytes.
  EXPECT_EQ(encode({{QStringLiteral("f"), c.field}}), c.expected) << c.what;
}

// -2 as eight little-endian bytes is 0xFE followed by seven 0xFF. The two bytes past the eighth
// repeat the sign byte 0xFF.
const Bytes nineFF{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Ints are little-endian, so 258 becomes 02 01 00 00, and positive values pad with zero past eight
// bytes. Strings are UTF-8, cut or zero-padded to their length, so "éx" with length 2 keeps only
// C3 A9. Floats always take four bytes, and 0.1 rounds to 0x3DCCCCCD. charArray truncates toward
// zero and keeps the low byte: 2.9 becomes 2, 300 becomes 0x2C and -1.5 becomes 0xFF. An
// int16Array of length 3 takes two elements.
INSTANTIATE_TEST_SUITE_P(
    MessageEncoding, FieldEncoding,
    testing::Values(
        FieldCase{"int 4 bytes little-endian", ZrMapDataEle(4, "int", int64_t{258}), {0x02, 0x01, 0x00, 0x00}},
        FieldCase{"int 2 bytes of -1", ZrMapDataEle(2, "int", int64_t{-1}), {0xFF, 0xFF}},
        FieldCase{"int 10 bytes repeats the sign after the eighth", ZrMapDataEle(10, "int", int64_t{-2}), nineFF},
        FieldCase{"int positive beyond eight bytes pads with zero",
                  ZrMapDataEle(9, "int", int64_t{1}),
                  {0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        FieldCase{"int of length 0 adds nothing", ZrMapDataEle(0, "int", int64_t{7}), {}},
        FieldCase{"int holding a float adds nothing", ZrMapDataEle(4, "int", 1.5), {}},
        FieldCase{"int keeps the high word of a 64-bit value",
                  ZrMapDataEle(8, "int", int64_t{0x100000001}),
                  {0x01, 0, 0, 0, 0x01, 0, 0, 0}},
        FieldCase{"int keeps an unsigned 32-bit value unsigned",
                  ZrMapDataEle(8, "int", uint32_t{0x80000000}),
                  {0, 0, 0, 0x80, 0, 0, 0, 0}},
        FieldCase{"string padded with zeros",
                  ZrMapDataEle(17, "string", QStringLiteral("Clean")),
                  {'C', 'l', 'e', 'a', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        FieldCase{"string cut after length bytes", ZrMapDataEle(3, "string", QStringLiteral("Clean")), {'C', 'l', 'e'}},
        FieldCase{"string is UTF-8 and a cut may split a character",
                  ZrMapDataEle(2, "string", QStringLiteral("\u00e9x")),
                  {0xC3, 0xA9}},
        FieldCase{"string holding an integer adds nothing", ZrMapDataEle(4, "string", int64_t{5}), {}},
        FieldCase{
            "float is single precision whatever its length", ZrMapDataEle(9, "float", 1.0), {0x00, 0x00, 0x80, 0x3F}},
        FieldCase{"float rounds to the nearest single", ZrMapDataEle(4, "float", 0.1), {0xCD, 0xCC, 0xCC, 0x3D}},
        FieldCase{"charArray padded with zeros",
                  ZrMapDataEle(4, "charArray", List{int64_t{1}, int64_t{2}}),
                  {0x01, 0x02, 0, 0}},
        FieldCase{"charArray of length 0 is empty", ZrMapDataEle(0, "charArray", List{}), {}},
        FieldCase{"charArray truncates floats and keeps the low byte",
                  ZrMapDataEle(3, "charArray", List{2.9, int64_t{300}, -1.5}),
                  {0x02, 0x2C, 0xFF}},
        FieldCase{"charArray cut at its length", ZrMapDataEle(1, "charArray", List{int64_t{9}, int64_t{8}}), {0x09}},
        FieldCase{"int8Array low bytes",
                  ZrMapDataEle(3, "int8Array", List{int64_t{1}, int64_t{-1}, int64_t{0x1FF}}),
                  {0x01, 0xFF, 0xFF}},
        FieldCase{"int16Array with an odd length takes one element more",
                  ZrMapDataEle(3, "int16Array", List{int64_t{0x1234}, int64_t{0x5678}}),
                  {0x34, 0x12, 0x78, 0x56}},
        FieldCase{"intArray 4 bytes each",
                  ZrMapDataEle(8, "intArray", List{int64_t{-2}, int64_t{0x01020304}}),
                  {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01}},
        FieldCase{"floatArray single precision each",
                  ZrMapDataEle(8, "floatArray", List{1.0, -2.0}),
                  {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}},
        FieldCase{"unknown type adds nothing", ZrMapDataEle(4, "uint", int64_t{1}), {}}));

TEST(MessageEncoding, KeepsTheFieldsInInsertionOrder) {
  ZrFieldMap fields{{QStringLiteral("z"), ZrMapDataEle(1, "int", 1)},
                    {QStringLiteral("a"), ZrMapDataEle(2, "int", 2)},
                    {QStringLiteral("m"), ZrMapDataEle(1, "int", 3)}};
  // The fields encode in insertion order, not key order: z as 01, a as 02 00, m as 03.
  EXPECT_EQ(encode(fields), (Bytes{0x01, 0x02, 0x00, 0x03}));
}

TEST(MessageEncoding, ReplacingAFieldKeepsItsPlace) {
  ZrFieldMap fields{{QStringLiteral("type"), ZrMapDataEle(1, "int", 1)},
                    {QStringLiteral("value"), ZrMapDataEle(1, "int", 2)}};
  // Setting an existing key replaces its value and keeps its place, so "type" stays first.
  fields.set(QStringLiteral("type"), ZrMapDataEle(1, "int", 9));
  EXPECT_EQ(encode(fields), (Bytes{0x09, 0x02}));
}

TEST(MessageEncoding, AFieldThatAddsNothingShortensThePayloadSilently) {
  ZrFieldMap fields{{QStringLiteral("a"), ZrMapDataEle(1, "int", 1)},
                    {QStringLiteral("b"), ZrMapDataEle(4, "int", ZrFieldValue{2.0})},
                    {QStringLiteral("c"), ZrMapDataEle(1, "int", 3)}};
  // The int field holding 2.0 adds no bytes and raises no error, so the payload is two bytes
  // instead of six.
  EXPECT_EQ(encode(fields), (Bytes{0x01, 0x03}));
}

struct ErrorCase {
  const char* what;
  int length;
  const char* type;
  ZrFieldValue value;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class FieldEncodingError : public testing::TestWithParam<ErrorCase> {};

TEST_P(FieldEncodingError, ThrowsNamingTheField) {
  const ErrorCase& c = GetParam();
  try {
    // The field is named "volume" so the test can check that the error text quotes it.
    encode({{QStringLiteral("volume"), ZrMapDataEle(c.length, QString::fromLatin1(c.type), c.value)}});
    FAIL() << c.what << ": no error";
  } catch (const ZrEncodingError& error) {
    EXPECT_NE(std::string(error.what()).find("\"volume\""), std::string::npos) << error.what();
  }
}

// These throw, unlike the silent scalar cases. An intArray or floatArray of length 8 needs two
// elements and gets one. Array elements of the wrong kind throw. A float field holding an integer
// throws, while an int field holding a float only adds nothing.
INSTANTIATE_TEST_SUITE_P(
    MessageEncoding, FieldEncodingError,
    testing::Values(ErrorCase{"short intArray", 8, "intArray", List{int64_t{1}}},
                    ErrorCase{"short floatArray", 8, "floatArray", List{1.0}},
                    ErrorCase{"float element in an int16Array", 2, "int16Array", List{1.0}},
                    ErrorCase{"integer element in a floatArray", 4, "floatArray", List{int64_t{1}}},
                    ErrorCase{"float field holding an integer", 4, "float", int64_t{1}},
                    ErrorCase{"charArray holding a text", 2, "charArray", QStringLiteral("ab")},
                    ErrorCase{"array holding no list", 4, "intArray", int64_t{1}}));

TEST(MessageEncoding, IntegerBytesOfCoverIntToList) {
  // 0x0102 in three bytes becomes 02 01 00.
  EXPECT_EQ(ZrMessageManager::coverIntToList(0x0102, 3), (Bytes{0x02, 0x01, 0x00}));
  // INT64_MIN fills eight bytes ending in 0x80, and the ninth byte extends the sign as 0xFF. A
  // length of 0 gives nothing.
  EXPECT_EQ(ZrMessageManager::coverIntToList(INT64_MIN, 9), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}));
  EXPECT_TRUE(ZrMessageManager::coverIntToList(5, 0).empty());
}

TEST(MessageEncoding, FieldAndStateHaveTheirTextForms) {
  EXPECT_EQ(ZrMapDataEle(4, "int", 258).toString(), QStringLiteral("length: 4 --- type: int --- value: 258"));
  EXPECT_EQ(toString(ZrMIDIMessageState::init), QStringLiteral("ZrMIDIMessageState.init"));
}

}  // namespace

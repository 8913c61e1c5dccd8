/*
 * Tests the helpers in ZrBaseDefine that read and write raw bytes. They cover little-endian signed
 * integers of one to eight bytes, single-precision floats and lists of them, lists of signed
 * groups, a zero-terminated printable text field, one-byte lists and path escaping. The
 * parameterised suites run tables of cases through gtest's TestWithParam, and each PrintTo
 * overload gives a failing case a short label. Reads that would run past the input, or that ask
 * for an impossible width, must throw std::out_of_range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/ZrBaseDefine.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct IntCase {
  Bytes bytes;
  // Count of bytes read from the front of `bytes`. Any bytes after them are ignored.
  int n;
  int64_t expected;
};

// gtest finds this overload by argument-dependent lookup in this namespace. It labels a case by
// size and width instead of dumping the raw vector.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.bytes.size() << " bytes read as " << c.n; }

class ReadInt : public testing::TestWithParam<IntCase> {};

TEST_P(ReadInt, IsTheSignExtendedLittleEndianValue) {
  const IntCase& c = GetParam();
  // Example: {0x00, 0x80} with n = 2 reads 0x8000. The top bit of the last byte read is set, so
  // the value sign-extends to -32768. {0xFF, 0x00} reads 0x00FF, which stays 255.
  EXPECT_EQ(CoverCharListToInt(c.bytes, c.n), c.expected);
}

// The five-byte case with n = 4 reads 0x00000102, which is 258, and never touches the trailing
// 0x99. The three-byte case extends the sign from bit 23, so 0xFFFFFF becomes -1.
INSTANTIATE_TEST_SUITE_P(
    ByteReaders, ReadInt,
    testing::Values(IntCase{{0xFF}, 1, -1}, IntCase{{0x7F}, 1, 127}, IntCase{{0xFF, 0x00}, 2, 255},
                    IntCase{{0x00, 0x80}, 2, -32768}, IntCase{{0x00, 0x00, 0x00, 0x80}, 4, -2147483648LL},
                    IntCase{{0x02, 0x01, 0x00, 0x00, 0x99}, 4, 258},  // bytes beyond n are not read
                    IntCase{{0xFF, 0xFF, 0xFF}, 3, -1}, IntCase{{0x01, 0, 0, 0, 0, 0, 0, 0}, 8, 1},
                    IntCase{{0, 0, 0, 0, 0, 0, 0, 0x80}, 8, INT64_MIN},
                    IntCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 8, INT64_MAX}));

TEST(ByteReaders, FloatReadsSinglePrecisionAndAllOnesAsMinusOne) {
  EXPECT_EQ(CoverCharListToFloat(Bytes{0x00, 0x00, 0x80, 0x3F}), 1.0);
  // 0xFFFFFFFF is a NaN pattern in IEEE single precision, yet it must come back as -1.0.
  EXPECT_EQ(CoverCharListToFloat(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), -1.0);
  EXPECT_EQ(CoverCharListToFloat(Bytes{0x00, 0x00, 0x00, 0xC0}), -2.0);
  // 0xFFC00000 is a different NaN pattern, so it passes through as NaN.
  EXPECT_TRUE(std::isnan(CoverCharListToFloat(Bytes{0x00, 0x00, 0xC0, 0xFF})));
}

TEST(ByteReaders, FloatListReadsConsecutiveGroups) {
  const Bytes bytes{0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40};
  // The second argument counts groups of four bytes. Three groups use all twelve bytes, one group
  // reads only the first four, and zero gives an empty list whatever the input.
  EXPECT_EQ(CoverCharListToFloatList(bytes, 3), (std::vector<double>{1.0, -1.0, 2.0}));
  EXPECT_EQ(CoverCharListToFloatList(bytes, 1), (std::vector<double>{1.0}));
  EXPECT_TRUE(CoverCharListToFloatList(bytes, 0).empty());
}

TEST(ByteReaders, SignedListReadsWholeGroups) {
  // The second argument is the group width. With width 2, 0xFFFF gives -1 and 0x0001 gives 1. With
  // width 1, 0x80 gives -128. Empty input gives an empty list.
  EXPECT_EQ(CoverIntListToSigned(Bytes{0xFF, 0xFF, 0x01, 0x00}, 2), (std::vector<int64_t>{-1, 1}));
  EXPECT_EQ(CoverIntListToSigned(Bytes{0x80, 0x7F}, 1), (std::vector<int64_t>{-128, 127}));
  EXPECT_TRUE(CoverIntListToSigned(Bytes{}, 4).empty());
}

TEST(ByteReaders, ShortOrMalformedPayloadsAreRefused) {
  // The refusals are: fewer bytes than n, a width of zero, a width over eight even when nine bytes
  // are present, a float from three bytes, two float groups from seven bytes, and three bytes that
  // cannot split into two-byte groups.
  EXPECT_THROW(CoverCharListToInt(Bytes{0x01, 0x02}, 4), std::out_of_range);
  EXPECT_THROW(CoverCharListToInt(Bytes{0x01}, 0), std::out_of_range);
  EXPECT_THROW(CoverCharListToInt(Bytes(9, 0), 9), std::out_of_range);
  EXPECT_THROW(CoverCharListToFloat(Bytes{0x00, 0x00, 0x80}), std::out_of_range);
  EXPECT_THROW(CoverCharListToFloatList(Bytes(7, 0), 2), std::out_of_range);
  EXPECT_THROW(CoverIntListToSigned(Bytes{1, 2, 3}, 2), std::out_of_range);
}

TEST(ByteReaders, OneByteListKeepsTheLowByte) {
  // Only the low eight bits are kept, so 0x1A5 becomes 0xA5 and -1 becomes 0xFF.
  EXPECT_EQ(CoverIntToList1(0x1A5), (Bytes{0xA5}));
  EXPECT_EQ(CoverIntToList1(-1), (Bytes{0xFF}));
}

struct TextCase {
  Bytes bytes;
  const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << '"' << c.expected << '"'; }

class ReadText : public testing::TestWithParam<TextCase> {};

TEST_P(ReadText, ReadsOnlyAZeroTerminatedPrintableField) {
  // The expected text is built as Latin-1, so 0x7F in the sixth case stays one character.
  EXPECT_EQ(getDataString(GetParam().bytes), QString::fromLatin1(GetParam().expected));
}

// Text before the first zero is kept and anything after it is ignored. A missing terminator, a
// leading zero, or any byte outside 0x20 through 0x7F before the terminator (0x0A, 0x80) gives an
// empty string for the whole field.
INSTANTIATE_TEST_SUITE_P(ByteReaders, ReadText,
                         testing::Values(TextCase{{0x41, 0x42, 0x00, 0x43}, "AB"},
                                         TextCase{{0x41, 0x42, 0x43}, ""},
                                         TextCase{{0x00, 0x41, 0x42}, ""},
                                         TextCase{{0x41, 0x0A, 0x00}, ""},
                                         TextCase{{0x41, 0x80, 0x00}, ""},
                                         TextCase{{0x20, 0x7F, 0x00, 0xFF}, " \x7F"},
                                         TextCase{{}, ""}));

TEST(ByteReaders, PathEscapingCodesTheUnsafeCharactersOnly) {
  // Parentheses and the slash are percent-coded. Spaces and an existing '%' are left alone, so
  // "100%" comes back unchanged.
  EXPECT_EQ(strPathToUrlPath(QStringLiteral("Lead (A/B) 100%")), QStringLiteral("Lead %28A%2FB%29 100%"));
  // Each character of the coded set appears once, in order, with its two-digit hex code.
  EXPECT_EQ(strPathToUrlPath(QStringLiteral("*\"/:?\\<>|$()")),
            QStringLiteral("%2A%22%2F%3A%3F%5C%3C%3E%7C%24%28%29"));
}

}  // namespace

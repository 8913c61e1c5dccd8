// The ".prst" layers undone: Base64, UTF-8, the JSON byte list and the
// decompression seam, with the texts each layer refuses.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "../support/CaseName.h"
#include "model/ZrPrstDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stands in for LZO: hands the bytes back, or refuses a list starting 0xEE.
Bytes passThrough(std::span<const uint8_t> bytes) {
  // 0xEE is 238, so the NotLzoData case [238,1] ends here, and the empty result stands for a
  // refused decompression.
  if (!bytes.empty() && bytes[0] == 0xEE) return {};
  return {bytes.begin(), bytes.end()};
}

// A .prst text is the Base64 of a JSON byte list, so tests write the JSON and wrap it here.
QByteArray base64(const QByteArray& text) { return text.toBase64(); }

TEST(PrstDecoder, UndoesEveryLayer) {
  // [17,0,255] crosses every layer: Base64 back to JSON text, parsed to three bytes, handed back
  // unchanged by passThrough. The 255 shows that the top of the byte range is accepted.
  const auto result = ZrPrstDecoder::decodeText(base64("[17,0,255]"), passThrough);
  ASSERT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_EQ(result.blockList, (Bytes{17, 0, 255}));
}

TEST(PrstDecoder, IgnoresLineEndsAfterTheText) {
  // Only line ends after the text are accepted; the Base64Layer cases refuse a line break inside
  // the text or a blank before it.
  EXPECT_TRUE(ZrPrstDecoder::decodeText(base64("[1]") + "\r\n\n", passThrough).ok());
}

struct Base64Case {
  const char* what;
  const char* text;
  // nullopt means the text is refused; an empty QByteArray is a successful decode of empty text.
  std::optional<QByteArray> decoded;
};

class Base64Layer : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64Layer, DecodesPaddedStandardBase64Only) {
  EXPECT_EQ(ZrPrstDecoder::decodeBase64(GetParam().text), GetParam().decoded);
}

// '+/+/' gives sextets 62, 63, 62, 63, which are the bits 11111011 11111111 10111111, hence 0xfb
// 0xff 0xbf. Empty text decodes to an empty array here, yet decodeText still refuses an empty file
// at a later layer.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Layer,
    ::testing::Values(Base64Case{"Empty", "", QByteArray()}, Base64Case{"NoPadding", "TWFu", QByteArray("Man")},
                      Base64Case{"OnePad", "TWE=", QByteArray("Ma")}, Base64Case{"TwoPads", "TQ==", QByteArray("M")},
                      Base64Case{"AllSixtyFourSymbols", "+/+/", QByteArray("\xfb\xff\xbf")},
                      Base64Case{"MissingPadding", "TWE", std::nullopt},
                      Base64Case{"PadInsideTheText", "TQ==TWFu", std::nullopt},
                      Base64Case{"PadBeforeAData", "TQ=u", std::nullopt}, Base64Case{"ThreePads", "T===", std::nullopt},
                      Base64Case{"UrlAlphabet", "-_-_", std::nullopt},
                      Base64Case{"LineBreakInside", "TW\nFu", std::nullopt},
                      Base64Case{"BlankAround", " TWFu", std::nullopt}),
    zr::test::CaseName());

struct RefusedPrst {
  const char* what;
  QByteArray fileText;
};

class RefusedPrstText : public ::testing::TestWithParam<RefusedPrst> {};

TEST_P(RefusedPrstText, SaysWhatFailed) {
  const auto result = ZrPrstDecoder::decodeText(GetParam().fileText, passThrough);
  EXPECT_FALSE(result.ok());
  // Each refusal must carry a non-empty message and no bytes, whichever layer refused.
  EXPECT_FALSE(result.error.isEmpty());
  EXPECT_TRUE(result.blockList.empty());
}

// [1.0] is refused even though its value is whole, and [238,1] passes every layer except the
// decompressor.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPrstText,
    ::testing::Values(RefusedPrst{"NotBase64", "[1,2]"}, RefusedPrst{"EmptyFile", ""}, RefusedPrst{"NotUtf8", base64("[1,\xff]")},
                      RefusedPrst{"NotJson", base64("[1,2")}, RefusedPrst{"NotAnArray", base64("{\"a\":1}")},
                      RefusedPrst{"EmptyArray", base64("[]")}, RefusedPrst{"AFraction", base64("[1.0]")},
                      RefusedPrst{"AText", base64("[\"1\"]")}, RefusedPrst{"ANegativeByte", base64("[-1]")},
                      RefusedPrst{"AByteAbove255", base64("[256]")}, RefusedPrst{"NestedArray", base64("[[1]]")},
                      RefusedPrst{"NotLzoData", base64("[238,1]")}),
    zr::test::CaseName());

TEST(PrstDecoder, RefusesAFileOverItsLimitUnreadAndAMissingFile) {
  QTemporaryDir dir;
  const QString big = dir.filePath("big.prst");
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(ZrPrstDecoder::kMaxFileSize + 1, 'A'));
  file.close();
  int decompressions = 0;
  // Counts decompressor calls so the test can show that neither the oversized file nor the missing
  // one reaches decompression.
  const auto counting = [&](std::span<const uint8_t> bytes) {
    ++decompressions;
    return passThrough(bytes);
  };
  // The file holds kMaxFileSize + 1 bytes, and the error text is expected to quote the limit as
  // 300000.
  EXPECT_TRUE(ZrPrstDecoder::decodeFile(big, counting).error.contains("300000"));
  EXPECT_FALSE(ZrPrstDecoder::decodeFile(dir.filePath("missing.prst"), counting).ok());
  EXPECT_EQ(decompressions, 0);

  // The largest valid file is well inside the limit.
  QByteArray largest = "[255";
  for (int i = 1; i < 50'000; ++i) largest += ",255";
  largest += "]";
  const QString at = dir.filePath("largest.prst");
  QFile out(at);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(base64(largest));
  out.close();
  // '[255' plus 49,999 copies of ',255' plus ']' is 4 + 199,996 + 1 = 200,001 bytes of JSON.
  // Base64 turns each 3 bytes into 4, so 66,667 groups give 266,668 bytes.
  EXPECT_EQ(QFileInfo(at).size(), 266'668);
  // All 50,000 entries come back, so a file of this size is read and not refused.
  EXPECT_EQ(ZrPrstDecoder::decodeFile(at, counting).blockList.size(), 50'000u);
}

}  // namespace

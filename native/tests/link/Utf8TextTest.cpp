// The checked conversion of outside bytes into text: well-formed UTF-8 is
// kept as it is, every ill-formed byte and every NUL becomes U+FFFD, and
// JUCE then reads exactly the text that was checked.

#include <gtest/gtest.h>

#include <string>

#include "link/Utf8Text.h"

namespace zr {
namespace {

using namespace std::string_literals;

const std::string kBad = "\xEF\xBF\xBD";

struct Case {
  const char* what;
  std::string bytes;
  std::string checked;
};

class Utf8Text : public ::testing::TestWithParam<Case> {};

TEST_P(Utf8Text, KeepsWellFormedTextAndReplacesEveryIllFormedByte) {
  const Case& c = GetParam();
  EXPECT_EQ(checkedUtf8(c.bytes), c.checked);
  EXPECT_EQ(isCheckedUtf8(c.bytes), c.bytes == c.checked);
  const juce::String text = textFromOutside(std::string_view(c.bytes));
  EXPECT_EQ(text.toStdString(), c.checked);
  // JUCE counts what it holds: every character is one the check let through.
  EXPECT_EQ(text.length(), juce::String::fromUTF8(c.checked.data(), static_cast<int>(c.checked.size())).length());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Text,
    ::testing::Values(Case{"Empty", "", ""}, Case{"Ascii", "{\"a\":1}", "{\"a\":1}"},
                      Case{"TwoThreeAndFourBytes", "\xC3\xA9\xE3\x83\x97\xF0\x9F\x8E\xB8", "\xC3\xA9\xE3\x83\x97\xF0\x9F\x8E\xB8"},
                      Case{"LeadF0AtTheEnd", "{\xF0", "{" + kBad},
                      Case{"LeadE0AtTheEnd", "{\xE0", "{" + kBad}, Case{"LeadC0", "{\xC0", "{" + kBad},
                      Case{"StrayContinuation", "{\x80}", "{" + kBad + "}"},
                      Case{"LeadWithoutItsLastByte", "\xE3\x83x", kBad + kBad + "x"},
                      Case{"OverlongSlash", "\xC0\xAF", kBad + kBad}, Case{"OverlongThreeBytes", "\xE0\x80\xAF", kBad + kBad + kBad},
                      Case{"Surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
                      Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
                      Case{"LeadF5", "\xF5\x80", kBad + kBad}, Case{"ByteFF", "a\xFF" "b", "a" + kBad + "b"},
                      Case{"NulInside", "a\0b"s, "a" + kBad + "b"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.what; });

TEST(Utf8TextPointer, ANullPointerIsEmptyAndTheTextEndsAtItsNul) {
  EXPECT_TRUE(textFromOutside(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_EQ(textFromOutside("ab\xF0").toStdString(), "ab" + kBad);
}

}  // namespace
}  // namespace zr

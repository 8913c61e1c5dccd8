// Value display by key: the rules' cases, the mended low and high cut
// reading, a generated round trip for every key, and "Mute" by language.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/NumberText.h"
#include "model/ValueDisplay.h"
#include "model/ValueDisplayKeys.h"

namespace {

// Every case below runs in this locale, so words such as "Off", "Center" and "Mute" are the
// English ones. The Mute test passes other locales itself.
constexpr QStringView kEnglish = u"en_US";

// One display case: a key, a value, a precision and the exact text expected. A precision of -1
// leaves the digits to the rule: key 191 shows 1000 as "1.0s" with -1 but as "1s" with 0.
struct Shown {
  const char* key;
  double value;
  int precision;
  const char* text;
};

// Key 022 shows "Off" below 20 and "20Hz" from 20. Key 191 rounds before choosing its unit, so
// 999.6 becomes "1000ms", not "1.0s". The lowercase "valtostr_022" finds no rule and shows the
// bare number, so keys match only with exact case.
TEST(ValueShown, AsItsKeySays) {
  const Shown cases[] = {
      Shown{"ValToStr_022", 19, -1, "Off"}, Shown{"ValToStr_022", 20, -1, "20Hz"},
      Shown{"ValToStr_023", 20001, -1, "Off"}, Shown{"ValToStr_152", 0.09, -1, "Off"},
      Shown{"ValToStr_152", 0.1, 2, "0.10Hz"}, Shown{"ValToStr_191", 999, -1, "999ms"},
      Shown{"ValToStr_191", 1000, -1, "1.0s"}, Shown{"ValToStr_191", 1000, 0, "1s"},
      Shown{"ValToStr_191", 999.6, -1, "1000ms"}, Shown{"ValToStr_191", 1500, -1, "1.5s"},
      Shown{"ValToStr_207", 1500, -1, "1500"}, Shown{"ValToStr_117", -20, -1, "L-20"},
      Shown{"ValToStr_117", 0, -1, "Center"}, Shown{"ValToStr_117", 35, -1, "R35"},
      Shown{"ValToStr_116", -60.5, 1, "-60.5dB"}, Shown{"ValToStr_047", 0, -1, "1"},
      Shown{"ValToStr_047", 3.9, -1, "4"}, Shown{"ValToStr_043", 0.7, -1, "Off"}, Shown{"ValToStr_043", 1, -1, "1"},
      Shown{"ValToStr_076", 2.9, -1, "Square"}, Shown{"ValToStr_203", 9, -1, "9"}, Shown{"ValToStr_209", 0, -1, "20Hz"},
      Shown{"ValToStr_209", 1000, -1, "20000Hz"}, Shown{"ValToStr_209", 500, -1, "2013Hz"},
      Shown{"ValToStr_208", 0, -1, "0.1"}, Shown{"ValToStr_208", 50, 3, "1.0"}, Shown{"ValToStr_208", 100, -1, "10.0"},
      Shown{"ValToStr_212", 0, -1, "1.0"}, Shown{"ValToStr_212", 50, -1, "8.0"}, Shown{"ValToStr_212", 100, -1, "64.0"},
      Shown{"ValToStr_211", 100, -1, "20000Hz"}, Shown{"ValToStr_999", 3.14159, 2, "3.14"},
      Shown{"valtostr_022", 19, -1, "19"}, Shown{"ValToStr_088", 5, -1, "5 cents"},
      Shown{"ValToStr_030", 50, -1, "50%"}, Shown{"ValToStr_164", 90, -1, "90°"},
      Shown{"ValToStr_059", 20.1, -1, "Limit"}, Shown{"ValToStr_060", 4, -1, "4:1"},
      Shown{"ValToStr_072", 250, 1, "250.0Hz"},
      // A label index outside its list, and values that are no numbers.
      Shown{"ValToStr_000", 2, -1, "2"}, Shown{"ValToStr_000", -0.5, -1, "Off"}, Shown{"ValToStr_000", -1, -1, "-1"},
      Shown{"ValToStr_076", std::numeric_limits<double>::quiet_NaN(), 1, "NaN"},
      Shown{"ValToStr_040", -std::numeric_limits<double>::infinity(), 0, "-Infinityms"}};
  // Many entries share a key, so a failure names both the key and the value.
  for (const Shown& c : cases) {
    EXPECT_EQ(getControlsConversionValue(QString::fromLatin1(c.key), c.value, c.precision, kEnglish).toStdString(),
              c.text)
        << c.key << " " << c.value;
  }
}

// The reverse direction: a key and a typed text, with the number that reading the text must give.
struct Read {
  const char* key;
  const char* text;
  double value;
};

// Each "Off" reads back as the value that shows it: 19 for 022, 20001 for 023 and 0.09 for 152.
// Key 047 shows 0 as "1", so " +3 " reads as 2; the padding and plus sign are accepted. Text 047
// cannot read gives -1, while 999 and 211 give 0. "50%x" still reads as 50, and "square" in lower
// case reads as 0.
TEST(ValueRead, AsItsKeySays) {
  const Read cases[] = {
      Read{"ValToStr_022", "Off", 19}, Read{"ValToStr_022", "120", 120},
      // The low and high cut fields read their own display text back.
      Read{"ValToStr_022", "120Hz", 120}, Read{"ValToStr_023", "8000Hz", 8000}, Read{"ValToStr_023", "Off", 20001},
      Read{"ValToStr_152", "0.5Hz", 0.5}, Read{"ValToStr_152", "Off", 0.09}, Read{"ValToStr_191", "250ms", 250},
      Read{"ValToStr_191", "2.5s", 2500}, Read{"ValToStr_191", "40", 40}, Read{"ValToStr_207", "2.5s", 2500},
      Read{"ValToStr_117", "Center", 0}, Read{"ValToStr_117", "L-20", -20}, Read{"ValToStr_117", "R35", 35},
      Read{"ValToStr_116", "-60.5dB", -60.5}, Read{"ValToStr_047", "1", 0}, Read{"ValToStr_047", "abc", -1},
      Read{"ValToStr_047", "2.5", -1}, Read{"ValToStr_047", " +3 ", 2}, Read{"ValToStr_043", "Off", 0},
      Read{"ValToStr_043", "3", 3}, Read{"ValToStr_076", "Square", 2}, Read{"ValToStr_076", "square", 0},
      Read{"ValToStr_076", "4", 4}, Read{"ValToStr_203", "C2", -24}, Read{"ValToStr_203", "A4", 9},
      Read{"ValToStr_203", "C6", 24}, Read{"ValToStr_201", "Scale", 1}, Read{"ValToStr_204", "uni", 0},
      Read{"ValToStr_209", "10Hz", std::log(1 - 10.0 / 19980 * (std::exp(4.4) - 1)) / 0.0044},
      Read{"ValToStr_211", "abc", 0}, Read{"ValToStr_999", "3.14", 3.14}, Read{"ValToStr_999", "abc", 0},
      Read{"ValToStr_030", "50%", 50}, Read{"ValToStr_030", "50%x", 50}, Read{"ValToStr_030", "50", 50},
      Read{"ValToStr_164", "90°", 90}, Read{"ValToStr_088", "5 cents", 5}, Read{"ValToStr_059", "Limit", 20.1},
      Read{"ValToStr_059", "4:1", 4}, Read{"ValToStr_040", "12ms", 12}, Read{"ValToStr_040", "0x12", 0}};
  // The 209 case is built from log and exp, so an exact compare could fail on the last bits.
  // EXPECT_DOUBLE_EQ allows a few ulps.
  for (const Read& c : cases) {
    EXPECT_DOUBLE_EQ(getControlsConversionValueNumber(QString::fromLatin1(c.key), QString::fromUtf8(c.text), kEnglish),
                     c.value)
        << c.key << " " << c.text;
  }
}

// The 209 curve's top, 20000Hz, reads back as 1000. Then 10Hz, below the shown low end of 20Hz,
// reads as about -9.34, outside the 0..1000 range, so reading does not clamp.
TEST(ValueRead, TheHertzCurveReadsItsTopBack) {
  EXPECT_NEAR(getControlsConversionValueNumber(u"ValToStr_209", u"20000Hz", kEnglish), 1000, 1e-9);
  EXPECT_NEAR(getControlsConversionValueNumber(u"ValToStr_209", u"10Hz", kEnglish), -9.34, 0.01);
}

// A rule counts as shown unless it only parses time, or it is a label list whose labels are not
// shown.
TEST(ValueDisplayKeys, TheTablesKnow155KeysOf143TheDisplayShows) {
  int shown = 0;
  for (const ValueDisplayRule& rule : valueDisplayRules()) {
    const bool readOnly = rule.kind == ValueDisplayRule::Kind::timeParseOnly ||
                          (rule.kind == ValueDisplayRule::Kind::labels && !rule.labelsShown);
    shown += readOnly ? 0 : 1;
  }
  EXPECT_EQ(valueDisplayRules().size(), 155u);
  EXPECT_EQ(shown, 143);
  // These label counts pin the sizes of the two longest lists the tests use.
  EXPECT_EQ(valueDisplayRule(u"ValToStr_173")->labels.size(), 31);
  EXPECT_EQ(valueDisplayRule(u"ValToStr_203")->labels.size(), 49);
  // Key 017 is absent from the table. "ValToStr_0222" also finds nothing, so lookup needs the
  // whole key, not a prefix.
  EXPECT_EQ(valueDisplayRule(u"ValToStr_017"), nullptr);
  EXPECT_EQ(valueDisplayRule(u"ValToStr_0222"), nullptr);
}

TEST(ValueDisplayKeys, MuteIsShownAndReadInTheWindowsLanguage) {
  const std::pair<QStringView, QString> languages[] = {
      {u"en_US", QStringLiteral("Mute")}, {u"zh_CN", QStringLiteral("静音")}, {u"ja_JP", QStringLiteral("ミュート")}};
  for (const auto& [locale, word] : languages) {
    // -61 shows as the locale's word, and that word reads back as -61 in the same locale.
    EXPECT_EQ(getControlsConversionValue(u"ValToStr_116", -61, -1, locale), word);
    EXPECT_EQ(getControlsConversionValueNumber(u"ValToStr_116", word, locale), -61);
  }
  // The English word typed in a Chinese window is not the marker.
  EXPECT_EQ(getControlsConversionValueNumber(u"ValToStr_116", u"Mute", u"zh_CN"), 0);
}

// Values of each key to show and read back.
std::vector<std::pair<double, int>> samplesOf(const ValueDisplayRule& rule) {
  using Kind = ValueDisplayRule::Kind;
  // Picks, for each kind, values the display should give back: the rule's own marker value for a
  // marker, and each index plus offset for labels. A curve gets 0, the midpoint and the top,
  // k/rate.
  switch (rule.kind) {
    case Kind::unit:
      return {{12.5, 1}, {-3, -1}, {0, 0}};
    case Kind::marker:
      return {{rule.markerValue, -1}, {5.5, 1}, {120, -1}};
    case Kind::pan:
      return {{-20, -1}, {0, -1}, {35, -1}, {-0.5, 1}};
    case Kind::offAtZero:
      return {{0, -1}, {7, -1}, {2.5, 1}};
    case Kind::plusOne:
      return {{0, -1}, {3, -1}};
    case Kind::time:
    case Kind::timeParseOnly:
      return {{250, -1}, {1500, -1}, {12.5, 1}};
    case Kind::labels: {
      std::vector<std::pair<double, int>> values;
      // Label values start at the rule's offset, so index 0 stands for offset itself.
      for (qsizetype i = 0; i < rule.labels.size(); ++i) values.push_back({static_cast<double>(i + rule.offset), -1});
      return values;
    }
    case Kind::curve:
      return {{0, -1}, {rule.k / rule.rate / 2, -1}, {rule.k / rule.rate, -1}};
  }
  // Reached only by a kind the switch does not name; such a rule gets no samples and tests
  // nothing.
  return {};
}

// Round trip for every rule: show each sample, read the text back, and expect the sample again.
TEST(EveryKey, ShowsAnInRangeValueThatReadsBackAsIt) {
  for (const ValueDisplayRule& rule : valueDisplayRules()) {
    SCOPED_TRACE(rule.key.toStdString());
    for (const auto& [value, precision] : samplesOf(rule)) {
      const QString text = getControlsConversionValue(rule.key, value, precision, kEnglish);
      const double read = getControlsConversionValueNumber(rule.key, text, kEnglish);
      // Curve values are shown rounded, so they may come back off by up to one hundredth of the
      // curve's range, k/rate.
      if (rule.kind == ValueDisplayRule::Kind::curve) {
        // Shown rounded on the curve: reading gives the value within the
        // display's resolution.
        EXPECT_NEAR(read, value, rule.k / rule.rate / 100) << text.toStdString();
      } else {
        // Every other kind must return the exact value, so the chosen precision must keep all its
        // digits, as 12.5 with precision 1.
        EXPECT_EQ(read, value) << text.toStdString();
      }
    }
    // Every label reads as its own value.
    for (qsizetype i = 0; i < rule.labels.size(); ++i) {
      // Reading a label on its own must give its index plus offset, even for rules whose labels
      // are never shown.
      EXPECT_EQ(getControlsConversionValueNumber(rule.key, rule.labels[i], kEnglish),
                static_cast<double>(i + rule.offset))
          << rule.labels[i].toStdString();
    }
  }
}

}  // namespace

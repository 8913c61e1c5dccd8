/*
 * Tests Preferences, the settings store kept in an INI file. It checks the defaults of an empty
 * file and values written by one instance and read back by a new one on the same file. It checks
 * that setting a language without a country clears the country, and that values which do not parse
 * or are out of range fall back to their defaults. The fixture writes raw strings through
 * QSettings to put such values into the file.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "runtime/Preferences.h"

using zr::Preferences;

namespace {

struct PreferencesFixture : ::testing::Test {
  QTemporaryDir dir;
  QString file() const { return dir.filePath("preferences.ini"); }

  // Writes one key directly, going around the checks in Preferences. The QSettings object is
  // destroyed at the end of the call, which writes the value to the file before a Preferences
  // opens it.
  void storeRaw(const char* key, const QString& value) {
    QSettings raw(file(), QSettings::IniFormat);
    raw.setValue(key, value);
  }
};

}  // namespace

TEST_F(PreferencesFixture, EmptyStoreGivesEveryDefault) {
  Preferences prefs(file());
  EXPECT_EQ(prefs.windowWidth(), 1400.0);
  EXPECT_EQ(prefs.windowHeight(), 740.0);
  EXPECT_TRUE(prefs.firstInstallation());
  EXPECT_FALSE(prefs.softwareLanguage().has_value());
  EXPECT_FALSE(prefs.softwareLanguageCountry().has_value());
  EXPECT_EQ(prefs.fontSize(), 1);
}

TEST_F(PreferencesFixture, StoredValuesAreReadBackByTheNextStart) {
  {
    Preferences prefs(file());
    prefs.setWindowSize(1600.5, 900);
    prefs.setFirstInstallation(false);
    prefs.setSoftwareLanguage(QStringLiteral("zh"), QStringLiteral("CN"));
    // sync writes the values to the file before this instance goes out of scope, so the raw write
    // and the new instance below build on them.
    prefs.sync();
  }
  // The font size is stored as the string "2" to show that a numeric string is read back as the
  // integer 2.
  storeRaw(zr::PreferenceKey::kFontSize, QStringLiteral("2"));
  Preferences prefs(file());
  EXPECT_EQ(prefs.windowWidth(), 1600.5);
  EXPECT_EQ(prefs.windowHeight(), 900.0);
  EXPECT_FALSE(prefs.firstInstallation());
  EXPECT_EQ(prefs.softwareLanguage().value_or(""), "zh");
  EXPECT_EQ(prefs.softwareLanguageCountry().value_or(""), "CN");
  EXPECT_EQ(prefs.fontSize(), 2);
}

TEST_F(PreferencesFixture, LanguageWithoutCountryLeavesTheCountryAbsent) {
  Preferences prefs(file());
  prefs.setSoftwareLanguage(QStringLiteral("ja"), QStringLiteral("JP"));
  // An empty country removes the stored "JP" rather than keeping it.
  prefs.setSoftwareLanguage(QStringLiteral("en"), QString());
  EXPECT_EQ(prefs.softwareLanguage().value_or(""), "en");
  EXPECT_FALSE(prefs.softwareLanguageCountry().has_value());
}

TEST_F(PreferencesFixture, UnreadableValuesGiveTheDefaults) {
  struct Case {
    const char* key;
    const char* stored;
  };
  // Each case stores one bad value: a non-number, a negative or infinite width, an empty height, a
  // non-boolean flag, and a fractional or non-numeric font size. Every getter is checked each
  // time, so a bad value under one key must not disturb the defaults of the others.
  const Case cases[] = {
      {zr::PreferenceKey::kWindowWidth, "wide"},  {zr::PreferenceKey::kWindowWidth, "-5"},
      {zr::PreferenceKey::kWindowWidth, "inf"},   {zr::PreferenceKey::kWindowHeight, ""},
      {zr::PreferenceKey::kFirstInstallation, "maybe"}, {zr::PreferenceKey::kFontSize, "1.5"},
      {zr::PreferenceKey::kFontSize, "big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    // Removing the file makes each case start from an empty store holding only its one bad key.
    QFile::remove(file());
    storeRaw(c.key, QString::fromUtf8(c.stored));
    Preferences prefs(file());
    EXPECT_EQ(prefs.windowWidth(), 1400.0);
    EXPECT_EQ(prefs.windowHeight(), 740.0);
    EXPECT_TRUE(prefs.firstInstallation());
    EXPECT_EQ(prefs.fontSize(), 1);
  }
}

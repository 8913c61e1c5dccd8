/*
 * Pins the contents of the translation tables that ZrLocalizations::keys() returns and the
 * fallback rules of zrTr. The table helper gives a locale's table, or a shared empty one when the
 * locale has none, and keySet turns any table into a set of its keys. Most tests compare those key
 * sets across the zh_CN, en_US and ja_JP tables; others check chosen texts against given strings
 * and run zrTr over locale and key pairs.
 */
#include "common/l10n/localizations.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The key is kept exactly as the tables hold it, including the missing blanks in "button.Browse"
// and "file.Wait", because lookups compare keys exactly.
const QString kRecoveryHelp =
    u"1. Turn the power off while keeping USB connection and power jack connected.\n"
    u"2. Hold the footswitch \"BANK -\" and \"BANK +\" along with the MENU knob; and turn the power on.\n"
    u"3. Launch software and click \"Update\" button.Browse and choose your firmware file."
    u"Wait till it is finished, restart your device"_s;

// Returns a reference, so the fallback for an unknown locale is a function-local static that
// outlives the call.
const ZrLocalizations::Table& table(const char16_t* locale) {
  static const ZrLocalizations::Table empty;
  const auto& tables = ZrLocalizations::keys();
  const auto it = tables.constFind(QString::fromUtf16(locale));
  return it == tables.cend() ? empty : it.value();
}

// Builds a set from the key range, dropping order; it works on any Qt map with keyBegin and
// keyEnd, including the outer table of tables.
template <typename Map>
QSet<QString> keySet(const Map& t) {
  return {t.keyBegin(), t.keyEnd()};
}

// Keys the application adds to the three tables beyond the ones it started
// with (209, 212 and 224 entries).
const QSet<QString> kAddedKeys{u"No data found"_s, u"Factory Reset"_s, u"Firmware update failed. Please try again."_s,
                                u"The effect list could not be loaded. Please reinstall the software."_s,
                                u"The file cannot be read. Please try again."_s,
                                u"%1 preset files could not be written."_s, u"Volume"_s,
                                u"1 preset file could not be written."_s, u"%1 presets"_s,
                                u"The edits were not saved: the device now plays another preset."_s,
                                u"The web page could not be opened. You can copy its address:"_s};

// Addresses are gathered from the Japanese table because it holds every key of the other two.
QSet<QString> webAddressKeys() {
  QSet<QString> out;
  for (const QString& k : keySet(table(u"ja_JP"))) {
    if (k.startsWith(u"https://")) out.insert(k);
  }
  return out;
}

TEST(ZrLocalizationsTables, HoldThreeLocalesOfTheirSizes) {
  EXPECT_EQ(keySet(ZrLocalizations::keys()), QSet<QString>({u"zh_CN"_s, u"en_US"_s, u"ja_JP"_s}));
  // Each size is the starting count plus the eleven added keys, e.g. Chinese 209 + 11 = 220 and
  // English 212 + 11 + 1 = 224.
  EXPECT_EQ(table(u"zh_CN").size(), 209 + kAddedKeys.size());
  // English also gives "Version:" its text, with the blank before the number.
  EXPECT_EQ(table(u"en_US").size(), 212 + kAddedKeys.size() + 1);
  EXPECT_EQ(table(u"ja_JP").size(), 224 + kAddedKeys.size());
}

TEST(ZrLocalizationsTables, AddedKeysAreInEveryTable) {
  for (const QString& key : kAddedKeys) {
    for (const char16_t* locale : {u"zh_CN", u"en_US", u"ja_JP"}) {
      EXPECT_TRUE(table(locale).contains(key)) << key.toStdString() << " in " << QString::fromUtf16(locale).toStdString();
    }
  }
}

TEST(ZrLocalizationsTables, JapaneseHoldsEveryKeyOfTheOtherTables) {
  const QSet<QString> ja = keySet(table(u"ja_JP"));
  // QSet::contains with a set tests for a subset, so every Chinese and every English key must also
  // be a Japanese key.
  EXPECT_TRUE(ja.contains(keySet(table(u"zh_CN"))));
  EXPECT_TRUE(ja.contains(keySet(table(u"en_US"))));
}

TEST(ZrLocalizationsTables, EnglishLacksExactlyTheSearchWebAndCloneKeys) {
  QSet<QString> expected{
      u"Search"_s,
      u"Import Clone"_s,
      u"Rename Clone"_s,
      u"Delete Clone"_s,
      u"This operation will overwrite the currently selected Clone file. Do you want to continue?"_s,
      u"Clone file name"_s,
      u"Clone file number"_s,
      u"Are you sure to clear the selected Clone?"_s,
  };
  // Web addresses are keys English lacks as well, so they join the expected difference.
  expected.unite(webAddressKeys());
  // subtract works on a temporary copy, leaving the tables untouched; equality means a key missing
  // from English but not listed fails as surely as a listed one that is present.
  EXPECT_EQ(keySet(table(u"ja_JP")).subtract(keySet(table(u"en_US"))), expected);
}

TEST(ZrLocalizationsTables, ChineseLacksExactlyTheParameterHeadingsAndStyleNames) {
  const QSet<QString> expected{u"Module"_s, u"Effect"_s, u"Para"_s, u"Min"_s,   u"Max"_s,
                               u"Rock"_s,   u"Metal"_s,  u"Pop"_s,  u"Blues"_s, u"Country"_s,
                               u"Jazz"_s,   u"Fusion"_s, u"Folk"_s, u"Funk"_s,  u"Acoustic"_s};
  EXPECT_EQ(keySet(table(u"ja_JP")).subtract(keySet(table(u"zh_CN"))), expected);
}

// The English texts that mend their key's spelling or spacing; the keys stay
// as the code and the other tables know them.
const QHash<QString, QString> kMendedEnglish{
    {u"Importing presetes, please wait..."_s, u"Importing presets, please wait..."_s},
    // Shown joined to the number before it: "Max. 16 characters".
    {u"characters"_s, u" characters"_s},
    {u"Version:"_s, u"Version: "_s},
    {u"Reset footswitch settings.Are you sure to continue?"_s,
     u"Reset footswitch settings. Are you sure to continue?"_s},
    {u"The selected locations are already more than the preset files your selected."_s,
     u"The selected locations are already more than the preset files you selected."_s},
    {u"The selected locations are already more than the IR files your selected."_s,
     u"The selected locations are already more than the IR files you selected."_s},
    {u"The audio file name you selected contains unsupported characters. please try again."_s,
     u"The audio file name you selected contains unsupported characters. Please try again."_s},
    // A full-width question mark in the key.
    {u"Cannot update the firmware\uFF1F"_s, u"Cannot update the firmware?"_s},
    {kRecoveryHelp, QString(kRecoveryHelp)
                        .replace(u"button.Browse"_s, u"button. Browse"_s)
                        .replace(u"file.Wait"_s, u"file. Wait"_s)},
};

TEST(ZrLocalizationsTables, EnglishShowsEveryKeyAsWrittenSaveTheMendedSlips) {
  const ZrLocalizations::Table& en = table(u"en_US");
  for (auto it = en.cbegin(); it != en.cend(); ++it)
    EXPECT_EQ(it.value(), kMendedEnglish.value(it.key(), it.key())) << it.key().toStdString();
  // Keeps kMendedEnglish from naming keys English no longer holds, which the first loop alone
  // would not notice.
  for (auto it = kMendedEnglish.cbegin(); it != kMendedEnglish.cend(); ++it)
    EXPECT_TRUE(en.contains(it.key())) << it.key().toStdString();
}

TEST(ZrLocalizationsTables, ChineseAndJapaneseTextsAreNeverEmpty) {
  for (const char16_t* locale : {u"zh_CN", u"ja_JP"}) {
    const ZrLocalizations::Table& t = table(locale);
    for (auto it = t.cbegin(); it != t.cend(); ++it)
      EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
  }
}

TEST(ZrLocalizationsTables, KeysKeepTheirBlanksPunctuationAndSpelling) {
  const QSet<QString> ja = keySet(table(u"ja_JP"));
  for (
      const QString& key : {
          u"Footswitch "_s,
          u"Footswitch"_s,
          u"Target "_s,
          u"Max. "_s,
          u" file error, will it continue?"_s,
          u"Cannot update the firmware\uFF1F"_s,
          u"Importing presetes, please wait..."_s,
          u"Reset footswitch settings.Are you sure to continue?"_s,
          u"Wrong preset file. Please check the preset file type or make sure this file is compatible with your device. "_s,
          kRecoveryHelp,
      }) {
    EXPECT_TRUE(ja.contains(key)) << '"' << key.toStdString() << '"';
  }
  // The tidied forms of these keys must be absent, so changing a key in a table fails here.
  EXPECT_FALSE(ja.contains(u"Target"_s));
  EXPECT_FALSE(ja.contains(u"Cannot update the firmware?"_s));
  // Keys that differ only by a trailing blank map to different Chinese texts, so lookups must not
  // trim.
  EXPECT_NE(table(u"zh_CN").value(u"Footswitch "_s), table(u"zh_CN").value(u"Footswitch"_s));
}

TEST(ZrLocalizationsTables, RecoveryHelpIsOneThreeLineKeyInEveryTable) {
  // Two newlines make three lines; each table's text must keep that three-line shape.
  EXPECT_EQ(kRecoveryHelp.count(u'\n'), 2);
  for (const char16_t* locale : {u"zh_CN", u"en_US", u"ja_JP"}) {
    const ZrLocalizations::Table& t = table(locale);
    ASSERT_TRUE(t.contains(kRecoveryHelp)) << QString::fromUtf16(locale).toStdString();
    EXPECT_EQ(t.value(kRecoveryHelp).count(u'\n'), 2);
  }
}

TEST(ZrLocalizationsTables, WebAddressesMapToOtherAddressesInChineseAndJapanese) {
  const QSet<QString> web = webAddressKeys();
  // The test expects exactly three address keys; English has none of them, while Chinese and
  // Japanese each map them to a different https address.
  ASSERT_EQ(web.size(), 3);
  for (const QString& key : web) {
    EXPECT_FALSE(table(u"en_US").contains(key));
    for (const char16_t* locale : {u"zh_CN", u"ja_JP"}) {
      const QString address = table(locale).value(key);
      EXPECT_TRUE(address.startsWith(u"https://")) << address.toStdString();
      EXPECT_NE(address, key);
    }
  }
}

struct GivenEntry {
  QString key;
  std::optional<QString> zh;  // nullopt: the Chinese table lacks the key
  QString ja;
};

TEST(ZrLocalizationsTables, HoldTheGivenChineseAndJapaneseTexts) {
  const GivenEntry entries[] = {
      {u"_en"_s, u"_cn"_s, u"_jp"_s},
      {u"OK"_s, u"确定"_s, u"OK"_s},
      {u"Max. "_s, u"请输入1-"_s, u"Max. "_s},
      {u"characters"_s, u"个字符或者数字"_s, u"文字数"_s},
      {u"Footswitch "_s, u"踩钉模式"_s, u"フットスイッチ"_s},
      {u"Footswitch"_s, u"踩钉"_s, u"フットスイッチ"_s},
      {u"A.GT"_s, u"原声吉他"_s, u"A.GT"_s},
      {u"Dry"_s, u"干音"_s, u"ドライ信号"_s},
      {u"Mute"_s, u"静音"_s, u"ミュート"_s},
      {u"English"_s, u"English"_s, u"English"_s},
      {u"中文"_s, u"中文"_s, u"中文"_s},
      {u"日本語"_s, u"日本語"_s, u"日本語"_s},
      {u"Search"_s, u"搜索"_s, u"検索"_s},
      {u"Module"_s, std::nullopt, u"モジュール"_s},
      {u"No Device Connected"_s, u"无设备连接"_s, u"デバイスが接続されていません"_s},
      {u"Data transfer timeout. Please try again."_s, u"数据传输超时，请重试。"_s,
       u"データ転送がタイムアウトしました。もう一度お試しください。"_s},
      {u"Factory Reset"_s, u"恢复出厂设置"_s, u"工場出荷時の設定に戻す"_s},
      {u"The effects chain supports up to 12 modules"_s, u"效果链最大支持12个模块"_s,
       u"最大12個のモジュールまで対応"_s},
  };
  for (const GivenEntry& e : entries) {
    SCOPED_TRACE(e.key.toStdString());
    const ZrLocalizations::Table& zh = table(u"zh_CN");
    // When zh is nullopt the key must be absent from Chinese, not merely mapped to some text.
    if (e.zh)
      EXPECT_EQ(zh.value(e.key), *e.zh);
    else
      EXPECT_FALSE(zh.contains(e.key));
    // Every listed Japanese text is non-empty, so a match here also proves the key is present.
    EXPECT_EQ(table(u"ja_JP").value(e.key), e.ja);
  }
}

struct LookupCase {
  const char16_t* locale;
  QString key;
  QString shown;
};

TEST(ZrTr, FallsBackFromLocaleToLanguageToEnglishToTheKey) {
  const LookupCase cases[] = {
      // The locale's own table.
      {u"zh_CN", u"Search"_s, u"搜索"_s},
      {u"zh_CN", u"OK"_s, u"确定"_s},
      {u"ja_JP", u"OK"_s, u"OK"_s},
      {u"zh_CN", u"_en"_s, u"_cn"_s},
      {u"en_US", u"_en"_s, u"_en"_s},
      {u"ja_JP", u"_en"_s, u"_jp"_s},
      // Missing from Chinese: the English entry.
      {u"zh_CN", u"Module"_s, u"Module"_s},
      // Missing from English: the key.
      {u"en_US", u"Search"_s, u"Search"_s},
      // Same language, other or no country.
      {u"zh_TW", u"Search"_s, u"搜索"_s},
      {u"zh", u"OK"_s, u"确定"_s},
      {u"ja", u"Search"_s, u"検索"_s},
      {u"zh-CN", u"OK"_s, u"确定"_s},
      {u"zh_Hans_CN", u"OK"_s, u"确定"_s},
      {u"en_GB", u"Save"_s, u"Save"_s},
      // No table for the language: English, then the key.
      {u"fr_FR", u"Save"_s, u"Save"_s},
      {u"fr_FR", u"Search"_s, u"Search"_s},
      {u"", u"Save"_s, u"Save"_s},
      // In no table at all, such as a preset name.
      {u"zh_CN", u"Clean Lead 01"_s, u"Clean Lead 01"_s},
      {u"ja_JP", u""_s, u""_s},
      // Keys compare exactly.
      {u"zh_CN", u"footswitch"_s, u"footswitch"_s},
      {u"zh_CN", u"Footswitch "_s, u"踩钉模式"_s},
  };
  // For example zh_CN with Module misses Chinese and shows the English entry; fr_FR has no table,
  // so Search passes through English, lacks an entry there and shows the key; zh-CN and zh_Hans_CN
  // reach Chinese by their language part.
  for (const LookupCase& c : cases) {
    EXPECT_EQ(zrTr(c.locale, c.key), c.shown)
        << QString::fromUtf16(c.locale).toStdString() << " / \"" << c.key.toStdString() << '"';
  }
}

TEST(ZrTr, LocaleReadsItsLanguagesTableOrNone) {
  // Tables are compared by pointer: zh_SG must give the very same Chinese table, and a locale
  // without a language part such as _CN gives nullptr.
  EXPECT_EQ(ZrLocalizations::tableFor(u"zh_SG"), ZrLocalizations::tableFor(u"zh_CN"));
  EXPECT_EQ(ZrLocalizations::tableFor(u"de_DE"), nullptr);
  EXPECT_EQ(ZrLocalizations::tableFor(u"_CN"), nullptr);
}

}  // namespace

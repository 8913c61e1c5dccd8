#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The application's translation tables: locale name ("zh_CN", "en_US",
// "ja_JP") -> key -> text shown in that language. A key is, as a rule, the
// English text itself. The tables are data (localizations.json, embedded as
// a Qt resource) parsed once on first use.
//
// Thread safety: the tables are immutable once built and the first build is
// guarded by a function-local static, so every function here may be called
// from any thread.
class ZrLocalizations {
 public:
  using Table = QHash<QString, QString>;

  // Locale every window falls back to when its own table lacks a key.
  static constexpr QStringView kFallbackLocale = u"en_US";

  // All tables by locale name.
  static const QHash<QString, Table>& keys();

  // The table a locale reads from: the one named language_COUNTRY, else one
  // of the same language ("zh_TW" and "zh" read "zh_CN"), else none.
  // Accepts "ll_CC", "ll-CC", "ll_Script_CC" and a bare "ll".
  static const Table* tableFor(QStringView localeName);
  // The name of the table a locale reads from ("zh_CN" for "zh_TW"), or
  // empty.
  static QString tableNameFor(QStringView localeName);
};

// The language code of a locale name: "zh" of "zh_CN", "zh-CN" and "zh".
QStringView zrLocaleLanguage(QStringView localeName);

// Translates a key for display in the given locale: the locale's table (see
// ZrLocalizations::tableFor), then "en_US", then the key unchanged.
//
// Call form for keys written in the code: the key is a u"..." literal (or
// adjacent literals) as the second argument, for example
//     label->setText(zrTr(instance.localeName(), u"Import Preset"));
// A test scans the application's sources for this form and checks that every
// such literal is a key of the complete "ja_JP" table, so keep the literal at
// the call. Keys that come from data (style names, footswitch functions,
// preset names) may be passed as variables; their own tables are checked by
// their own tests.
QString zrTr(QStringView localeName, QStringView key);

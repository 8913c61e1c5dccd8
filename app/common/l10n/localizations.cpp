/*
 * Builds the translation tables once from the embedded JSON resource and answers lookups on them.
 * readTablesResource feeds parseTables, whose result keys() keeps for the process; tableFor picks
 * a table by locale name, tableNameFor maps that choice back to its key, and zrTr tries the chosen
 * table, then the fallback table, then the key itself. Faults in the resource are logged and
 * skipped, so a lookup never fails; it only falls back further.
 */
#include "common/l10n/localizations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <algorithm>

namespace {

bool isLocaleSeparator(QChar c) { return c == u'_' || c == u'-'; }

constexpr auto kTablesResource = ":/l10n/localizations.json";

// Reads the embedded tables. A malformed resource is a build fault: it is
// reported with what failed, and the application then shows keys unchanged.
QHash<QString, ZrLocalizations::Table> parseTables(const QByteArray& json) {
  // Any parse error, or a top-level value that is not an object, yields no tables at all, so every
  // lookup then returns its key.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    qCritical("[L10N] %s: %s at offset %d", kTablesResource, qPrintable(error.errorString()),
              static_cast<int>(error.offset));
    return {};
  }
  QHash<QString, ZrLocalizations::Table> tables;
  const QJsonObject root = doc.object();
  for (auto locale = root.begin(); locale != root.end(); ++locale) {
    if (!locale.value().isObject()) {
      qCritical("[L10N] %s: locale \"%s\" is not an object", kTablesResource, qPrintable(locale.key()));
      continue;
    }
    const QJsonObject entries = locale.value().toObject();
    // A locale object gets its table even when none of its entries are texts, so tableFor can
    // still choose it and zrTr then falls back key by key.
    ZrLocalizations::Table& table = tables[locale.key()];
    table.reserve(entries.size());
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
      // Only the faulty entry is dropped; the locale's other keys still load.
      if (!entry.value().isString()) {
        qCritical("[L10N] %s: \"%s\" of locale \"%s\" is not a text", kTablesResource, qPrintable(entry.key()),
                  qPrintable(locale.key()));
        continue;
      }
      table.insert(entry.key(), entry.value().toString());
    }
  }
  return tables;
}

}  // namespace

static QByteArray readTablesResource() {
  // The resource lives in a static library; initialising it by name keeps
  // the linker from dropping it from executables that use the tables.
  Q_INIT_RESOURCE(localizations);
  QFile file(QString::fromLatin1(kTablesResource));
  if (!file.open(QIODevice::ReadOnly)) {
    qCritical("[L10N] %s: %s", kTablesResource, qPrintable(file.errorString()));
    return {};
  }
  return file.readAll();
}

const QHash<QString, ZrLocalizations::Table>& ZrLocalizations::keys() {
  // Parsed on the first call only; C++ guards a function-local static's initialisation, so
  // concurrent first calls still build it once.
  static const QHash<QString, Table> tables = parseTables(readTablesResource());
  return tables;
}

// Cuts at the first '_' or '-'. With no separator the whole name is the language, and a name that
// starts with a separator gives an empty one.
QStringView zrLocaleLanguage(QStringView localeName) {
  const auto sep = std::find_if(localeName.begin(), localeName.end(), isLocaleSeparator);
  return localeName.first(sep - localeName.begin());
}

const ZrLocalizations::Table* ZrLocalizations::tableFor(QStringView localeName) {
  const QStringView language = zrLocaleLanguage(localeName);
  if (language.isEmpty()) return nullptr;

  const QHash<QString, Table>& tables = keys();
  // Only when a separator exists: the country is the part after the last one, so "zh_Hant_TW" and
  // "zh-TW" both look up "zh_TW".
  if (language.size() < localeName.size()) {
    const auto lastSep = std::find_if(localeName.rbegin(), localeName.rend(), isLocaleSeparator);
    const QStringView country = localeName.last(lastSep - localeName.rbegin());
    const auto exact = tables.constFind(language.toString() + u'_' + country.toString());
    if (exact != tables.cend()) return &exact.value();
  }

  // Same language, other country; sorted so that the choice never depends
  // on hash order should a language ever get two tables.
  QStringList names = tables.keys();
  names.sort();
  const QString prefix = language.toString() + u'_';
  for (const QString& name : std::as_const(names)) {
    // The underscore in the prefix keeps a language from matching a longer code that begins with
    // the same letters.
    if (name.startsWith(prefix)) return &tables.find(name).value();
  }
  return nullptr;
}

QString ZrLocalizations::tableNameFor(QStringView localeName) {
  const Table* table = tableFor(localeName);
  const QHash<QString, Table>& tables = keys();
  // Matches by the table's address, so the name is exactly the key tableFor chose; a null choice
  // matches nothing and gives empty.
  for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
    if (&it.value() == table) return it.key();
  }
  return {};
}

QString zrTr(QStringView localeName, QStringView key) {
  const QString keyText = key.toString();
  if (const ZrLocalizations::Table* table = ZrLocalizations::tableFor(localeName)) {
    const auto found = table->constFind(keyText);
    if (found != table->cend()) return found.value();
  }
  const QHash<QString, ZrLocalizations::Table>& tables = ZrLocalizations::keys();
  const auto fallback = tables.constFind(ZrLocalizations::kFallbackLocale.toString());
  if (fallback != tables.cend()) {
    const auto found = fallback->constFind(keyText);
    if (found != fallback->cend()) return found.value();
  }
  // Reached when neither table holds the key, or when no tables loaded: the key itself is shown.
  return keyText;
}

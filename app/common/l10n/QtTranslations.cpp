#include "common/l10n/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/l10n/localizations.h"
#include "runtime/Instance.h"

namespace zr {

namespace {

// Qt's Widgets, Gui and Core texts. The "qt_<language>" catalogues only name
// this one and the multimedia module's beside it, which the program does
// not use, and refuse to load when one of them is missing.
constexpr auto kCatalogue = "qtbase_%1.qm";

}  // namespace

QString qtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QString qtCatalogueFile(const QString& folder, QStringView table) {
  const QDir dir(folder);
  for (const QStringView locale : {table, zrLocaleLanguage(table)}) {
    const QString path = dir.filePath(QString::fromLatin1(kCatalogue).arg(locale));
    if (QFile::exists(path)) return path;
  }
  return {};
}

QtTranslations::QtTranslations(Instance& instance, QString folder) : folder_(std::move(folder)) {
  follow(instance.locale().value());
  subscription_ = instance.locale().onChanged([this](const QString& locale) { follow(locale); });
}

QtTranslations::~QtTranslations() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::follow(QStringView locale) {
  const QString table = ZrLocalizations::tableNameFor(locale);
  if (table == installed_) return;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_.reset();
  installed_.clear();
  if (table.isEmpty() || table == ZrLocalizations::kFallbackLocale) return;
  if (folder_.isEmpty()) folder_ = qtTranslationsFolder();
  const QString file = qtCatalogueFile(folder_, table);
  if (file.isEmpty()) return;
  // Qt maps the catalogue's file where it can: only the pages looked up
  // are read.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get())) return;
  translator_ = std::move(translator);
  installed_ = table;
}

void installQtTranslations(Instance& instance) { instance.singletons().get<QtTranslations>(); }

}  // namespace zr

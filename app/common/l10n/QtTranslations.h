#pragma once
// Qt's own texts in the program's language: the buttons and labels of Qt's
// standard dialogs (the file picker's "Look in", "Cancel", "Choose"), a text
// field's context menu. Qt reads them from its catalogues
// ("qtbase_<locale>.qm", Debian's qt6-translations-l10n) in its translations
// folder. A language the program has a table for gets Qt's catalogue of that
// table's locale (中文 is "zh_CN": simplified Chinese, whatever Chinese the
// system names); English is Qt's own language; a catalogue that is missing
// or does not read leaves Qt in English.
//
// Threads: GUI thread only (Qt's translations folder is not to be asked on
// a second thread while the QApplication is being made).

#include <QString>
#include <QStringView>

#include <memory>

#include "runtime/Subscription.h"

class QTranslator;

namespace zr {

class Instance;

// Qt's translations folder (QLibraryInfo's TranslationsPath).
QString qtTranslationsFolder();

// The Qt catalogue's file of the table `table` ("ja_JP") in `folder`:
// "qtbase_ja_JP.qm", else "qtbase_ja.qm"; empty when neither is there.
QString qtCatalogueFile(const QString& folder, QStringView table);

// Installs Qt's catalogue of the language a window's instance reads, and
// the catalogue of each language it switches to; removes it when destroyed.
// Qt's translators are the process's: the main window's instance has one
// (installQtTranslations), the settings windows follow it.
class QtTranslations {
 public:
  // `folder`: where the catalogues are; empty: Qt's translations folder,
  // asked when a language first needs a catalogue (English never does).
  explicit QtTranslations(Instance& instance, QString folder = {});
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // The table whose Qt catalogue is installed; empty while Qt's texts are
  // English.
  const QString& installedTable() const { return installed_; }

 private:
  void follow(QStringView locale);

  QString folder_;
  std::unique_ptr<QTranslator> translator_;
  QString installed_;
  Subscription subscription_;
};

// Makes the instance's QtTranslations (once).
void installQtTranslations(Instance& instance);

}  // namespace zr

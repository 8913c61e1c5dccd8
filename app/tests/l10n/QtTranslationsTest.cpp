// Qt's own texts follow a window's language through the catalogue of the
// table the language reads, and stay English where no catalogue reads.

#include "common/l10n/QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../support/TestInstance.h"

namespace zr::test {
namespace {

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "l10n_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QCoreApplication(argc, argv);
  return *app;
}

// A label of Qt's file dialog, as Qt would show it now.
std::string lookIn() { return QCoreApplication::translate("QFileDialog", "Look in:").toStdString(); }

struct Case {
  const char* locale;
  const char* table;  // whose catalogue is installed; empty: none
  const char* lookIn;
};

class QtCatalogueOfTheLanguage : public ::testing::TestWithParam<Case> {};

// Uses the catalogues installed with Qt (qt6-translations-l10n).
TEST_P(QtCatalogueOfTheLanguage, IsInstalledWithTheLanguageAndRemovedAfter) {
  application();
  ASSERT_FALSE(qtCatalogueFile(qtTranslationsFolder(), u"ja_JP").isEmpty())
      << "Qt's catalogues are missing from " << qtTranslationsFolder().toStdString()
      << ": install qt6-translations-l10n (scripts/setup.sh)";
  TestInstance window;
  {
    QtTranslations translations(*window);
    window->locale().set(QString::fromLatin1(GetParam().locale));
    EXPECT_EQ(translations.installedTable(), QString::fromLatin1(GetParam().table));
    EXPECT_EQ(lookIn(), GetParam().lookIn);
  }
  EXPECT_EQ(lookIn(), "Look in:");
}

// The program's Chinese is simplified Chinese, whichever Chinese the system
// names; a language without a table of the program's stays English, even
// where Qt has a catalogue for it.
INSTANTIATE_TEST_SUITE_P(Languages, QtCatalogueOfTheLanguage,
                         ::testing::Values(Case{"zh_CN", "zh_CN", "查找范围："}, Case{"zh_TW", "zh_CN", "查找范围："},
                                           Case{"ja_JP", "ja_JP", "アドレス:"}, Case{"ja", "ja_JP", "アドレス:"},
                                           Case{"en_US", "", "Look in:"}, Case{"de_DE", "", "Look in:"}),
                         [](const auto& info) {
                           QString name = QString::fromLatin1(info.param.locale);
                           return name.remove(QLatin1Char('_')).toStdString();
                         });

// A folder without Chinese and with a damaged Japanese catalogue: English,
// and a switch from a working catalogue to one that does not read leaves
// English too.
TEST(QtTranslations, StayEnglishWhereTheCatalogueIsMissingOrDoesNotRead) {
  application();
  QTemporaryDir folder;
  QFile damaged(folder.filePath(QStringLiteral("qtbase_ja.qm")));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a catalogue");
  damaged.close();
  ASSERT_TRUE(QFile::copy(qtCatalogueFile(qtTranslationsFolder(), u"zh_CN"),
                          folder.filePath(QStringLiteral("qtbase_zh_CN.qm"))));
  QTemporaryDir empty;

  TestInstance window;
  QtTranslations missing(*window, empty.path());
  window->locale().set(QStringLiteral("zh_CN"));
  EXPECT_EQ(missing.installedTable(), QString());
  EXPECT_EQ(lookIn(), "Look in:");

  TestInstance other;
  QtTranslations translations(*other, folder.path());
  other->locale().set(QStringLiteral("zh_CN"));
  EXPECT_EQ(lookIn(), "查找范围：");
  other->locale().set(QStringLiteral("ja_JP"));
  EXPECT_EQ(translations.installedTable(), QString());
  EXPECT_EQ(lookIn(), "Look in:");
}

}  // namespace
}  // namespace zr::test

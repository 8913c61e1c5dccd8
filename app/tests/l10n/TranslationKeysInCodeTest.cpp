#include "KeyLiteralScanner.h"

#include "common/l10n/localizations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every key written at a zrTr() call in the application must be a key of the
// complete table, otherwise Japanese (and Chinese) users see English text.
TEST(TranslationKeysInCode, EveryLiteralKeyIsInTheJapaneseTable) {
  const QDir appDir(QStringLiteral(ZR_APP_SOURCE_DIR));
  ASSERT_TRUE(appDir.exists()) << ZR_APP_SOURCE_DIR;
  const ZrLocalizations::Table& ja = ZrLocalizations::keys().value(QStringLiteral("ja_JP"));
  ASSERT_FALSE(ja.isEmpty());

  const QString testsDir = appDir.absoluteFilePath(QStringLiteral("tests")) + u'/';
  int filesScanned = 0;
  QDirIterator it(appDir.absolutePath(), {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Tests feed keys that are deliberately missing from every table.
    if (path.startsWith(testsDir)) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const KeyLiteralScan scan = findTranslationKeyLiterals(QString::fromUtf8(file.readAll()));
    ++filesScanned;
    EXPECT_TRUE(scan.error.isEmpty()) << path.toStdString() << ": " << scan.error.toStdString();
    for (const KeyLiteral& k : scan.keys) {
      EXPECT_TRUE(ja.contains(k.key)) << path.toStdString() << ":" << k.line << ": key \"" << k.key.toStdString()
                                      << "\" is not in the ja_JP table";
    }
  }
  EXPECT_GT(filesScanned, 0);
}

}  // namespace

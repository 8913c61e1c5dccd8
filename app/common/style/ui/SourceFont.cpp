#include "common/style/ui/SourceFont.h"

#include "common/l10n/localizations.h"

#include <QFontInfo>

#include <cmath>

namespace {

const QString kCjkSc = QStringLiteral("Noto Sans CJK SC");
const QString kCjkJp = QStringLiteral("Noto Sans CJK JP");

}  // namespace

QStringList sourceFontFamilies(QStringView localeName) {
  const QStringView language = zrLocaleLanguage(localeName);
  if (language == u"zh") return {kCjkSc, kCjkJp};
  if (language == u"ja") return {kCjkJp, kCjkSc};
  // A family list takes exact names only, so resolve the platform's generic
  // sans-serif alias to the family it stands for.
  QFont sans;
  sans.setStyleHint(QFont::SansSerif);
  QStringList families{QFontInfo(sans).family(), kCjkSc, kCjkJp};
  families.removeDuplicates();
  return families;
}

QFont sourceFont(QStringView localeName, double pixelSize) {
  QFont font;
  font.setFamilies(sourceFontFamilies(localeName));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  return font;
}

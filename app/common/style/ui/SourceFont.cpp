#include "common/style/ui/SourceFont.h"

#include "common/l10n/localizations.h"

#include <QFontInfo>

#if defined(ZR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#include <cmath>

namespace {

const QString kCjkSc = QStringLiteral("Noto Sans CJK SC");
const QString kCjkJp = QStringLiteral("Noto Sans CJK JP");

QString resolveSansSerifFamily() {
#if defined(ZR_HAVE_FONTCONFIG)
  // Asked of fontconfig itself: QFontInfo would load a whole font engine,
  // with its list of fallback faces, that nothing ever draws with.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  if (pattern != nullptr) {
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
      family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    if (match != nullptr) FcPatternDestroy(match);
    if (!family.isEmpty()) return family;
  }
#endif
  QFont sans;
  sans.setStyleHint(QFont::SansSerif);
  return QFontInfo(sans).family();
}

}  // namespace

const QString& platformSansSerifFamily() {
  static const QString family = resolveSansSerifFamily();
  return family;
}

void loadPlatformFontConfiguration() {
#if defined(ZR_HAVE_FONTCONFIG)
  // The family's match reads the configuration first; Qt then finds it
  // loaded (fontconfig keeps one per process and installs it atomically).
  static_cast<void>(platformSansSerifFamily());
#endif
}

QStringList sourceFontFamilies(QStringView localeName) {
  const QStringView language = zrLocaleLanguage(localeName);
  if (language == u"zh") return {kCjkSc, kCjkJp};
  if (language == u"ja") return {kCjkJp, kCjkSc};
  // A family list takes exact names only, so resolve the platform's generic
  // sans-serif alias to the family it stands for.
  QStringList families{platformSansSerifFamily(), kCjkSc, kCjkJp};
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

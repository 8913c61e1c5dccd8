/*
 * Copies each UTF-16 unit, with a valid surrogate pair kept together as one, and puts a U+200B
 * after it, so "ab" becomes four units.
 */
#include "common/l10n/strings.h"

QString breakWord(QStringView text) {
  QString out;
  out.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    out.append(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) out.append(text[++i]);
    out.append(QChar(0x200B));
  }
  return out;
}

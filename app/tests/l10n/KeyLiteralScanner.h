#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finds the translation keys written in C++ source text: calls of the form
// zrTr(<locale expression>, <one or more adjacent string literals>). Calls
// whose key is not a literal are not reported. Comments are skipped,
// literals are decoded (escapes, adjacent-literal joining, raw strings).
struct KeyLiteral {
  QString key;
  int line = 0;  // 1-based line of the zrTr call
};

struct KeyLiteralScan {
  QList<KeyLiteral> keys;
  QString error;  // non-empty when the source could not be read (for example an unknown escape)
};

KeyLiteralScan findTranslationKeyLiterals(QStringView source);

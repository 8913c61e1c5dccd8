#pragma once

#include <QString>
#include <QStringView>

// The text with U+200B ZERO WIDTH SPACE after every code point, so that a
// long name (preset, model, module label) may wrap at any character. A
// surrogate pair counts as one code point; the empty text stays empty.
QString breakWord(QStringView text);

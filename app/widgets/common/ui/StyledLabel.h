#pragma once
// Text pieces of the toolkit's dialogs and bars: a label in a given font and
// colour, and a text cut to a number of lines.
//
// Threads: GUI thread only.

#include <QColor>
#include <QFont>
#include <QString>

#include "common/style/ui/TextStyle.h"

class QLabel;
class QWidget;

// A transparent label that wraps at word boundaries (and at U+200B), its
// lines balanced (BalancedLabel).
QLabel* styledLabel(const QString& text, const QFont& font, QColor colour, QWidget* parent);

// Sets the colour a label or button writes in.
void setTextColour(QWidget& widget, QColor colour);

// Gives a label or button the whole style: its font and its colour (a font
// alone leaves the palette's text colour, near black on the dark pages).
void applyTextStyle(QWidget& widget, const ZrTextStyle& style, zr::Instance& instance);

// `text` as it fits into `maxLines` lines of `width` pixels, the last kept
// line ending in an ellipsis when something was cut.
QString elideToLines(const QString& text, const QFont& font, int width, int maxLines);

#pragma once
// Text pieces of the toolkit's dialogs and bars: a label in a given font and
// colour.
//
// Threads: GUI thread only.

#include <QColor>
#include <QFont>
#include <QString>

#include "common/style/ui/TextStyle.h"
#include "widgets/common/ui/BalancedLabel.h"

class QWidget;

// A transparent label that wraps between words, its lines balanced
// (BalancedLabel).
BalancedLabel* styledLabel(const QString& text, const QFont& font, QColor colour, QWidget* parent);

// Sets the colour a label or button writes in.
void setTextColour(QWidget& widget, QColor colour);

// Gives a label or button the whole style: its font and its colour (a font
// alone leaves the palette's text colour, near black on the dark pages).
void applyTextStyle(QWidget& widget, const ZrTextStyle& style, zr::Instance& instance);

#pragma once
// A walk over every text a window has on show: what it reads, and whether
// it fits the box that draws it.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QWidget>

#include <map>
#include <set>

class ZrModelManagerCenter;

namespace zr::test {

// Every text a widget on show presents, with where it is. Data shown as
// stored is left out: the preset rows (names, and styles stored
// untranslated) and the catalogue's parameter names.
std::multimap<QString, QString> shownTexts(const QWidget& root);

// The texts that belong to `from` and not to `to`: the translation tables'
// texts of every key whose text in `to` is another one, and the catalogue's
// model descriptions of `from` that `to` words otherwise.
std::set<QString> oldLanguageTexts(QStringView from, QStringView to, const ZrModelManagerCenter& catalogue);

// Every text on show that its box cuts: a label's text wider or taller
// than the label leaves for it, a dropdown's shown text wider or taller
// than its text area, a tab's text wider than its tab, a chain module's two
// name lines below its view; and any of them drawn in part outside a box
// that holds its widget (a scroll area's content excepted).
QStringList cutTexts(const QWidget& root);

// Every text on show laid out badly: a line that ends inside a word (in
// Japanese inside a run of katakana or kanji, or before the kana that end a
// word; in Chinese any two characters may part), a text cut with "…" while
// the widgets beside it leave room to show it whole, and a label whose text
// comes nearer to the value beside it than kTextValueGap to a text (more
// than two spaces, so the two do not read as one phrase) or kValueGap to
// anything else (a switch, a track).
inline constexpr int kTextValueGap = 10;
inline constexpr int kValueGap = 4;
QStringList badlyLaidTexts(const QWidget& root);

}  // namespace zr::test

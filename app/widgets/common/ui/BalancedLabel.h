#pragma once
// A label whose wrapped lines break where a reader expects them. Its plain
// text takes as many lines as a QLabel of its width needs (its size hints
// are a QLabel's), but the breaks are chosen over the whole text instead of
// line by line: after a sentence or clause mark first, then at a space or
// where a Japanese phrase begins (a kana followed by a kanji, katakana or
// Latin word), inside a run of kana or kanji only when nothing else keeps
// the lines, and with the lines about as long as each other. A QLabel fills each line
// and leaves the rest below: a lone last syllable and mark under a Japanese
// question ("か？"), a lone last word under an English one. A text on one
// line, a label that does not wrap and rich text are drawn as by a QLabel.
//
// Threads: GUI thread only.

#include <QFont>
#include <QLabel>
#include <QString>

class QPaintDevice;

class BalancedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit BalancedLabel(const QString& text, QWidget* parent = nullptr);

  // The text as drawn: its lines joined by '\n'; the text itself when it
  // takes one line or is drawn as by a QLabel.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool balances() const;
  // The room QLabel gives its text: the contents less margin and indent.
  QRect textRoom() const;

  // The last lines worked out, for the text, font and width they were for.
  mutable QString brokenFor_;
  mutable QFont brokenFont_;
  mutable int brokenWidth_ = -1;
  mutable QString broken_;
};

// `text` broken into the lines that a QLabel's wrapping at `width` pixels
// in `font` gives (Qt::TextWordWrap), with the breaks chosen as above:
// lines joined by '\n', the space at a break dropped. Empty when the text
// takes fewer than two lines, holds a line break of its own, or cannot be
// laid out so.
QString balancedLines(const QString& text, const QFont& font, const QPaintDevice* device, int width);

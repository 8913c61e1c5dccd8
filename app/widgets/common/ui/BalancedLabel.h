#pragma once
// A label that lays its plain text out by the program's one rule
// (TextLines): made to wrap, its lines break between words only, as evenly
// as those breaks allow, a word wider than the label cut with "…"; on one
// line, it is cut with "…" only where its box is narrower than the text.
//
// Its sizes follow: a wrapping label is as tall as its lines for a width
// (height for width) and asks at least the width of its widest word, so a
// layout that has the room never cuts a word of it; its preferred width is
// a QLabel's. A QLabel instead fills each line up to the last character
// that fits: "パラメー / ター", a lone last syllable and mark under a
// Japanese question ("か？"), a lone last word under an English one.
// Rich text, and a text the user may select, are drawn as by a QLabel.
//
// Threads: GUI thread only.

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <limits>

class BalancedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit BalancedLabel(const QString& text, QWidget* parent = nullptr);

  // At most `lines` lines (made to wrap): the last one kept ends in "…"
  // when the text needs more.
  void setMaxLines(int lines);

  // The text as drawn: its lines joined by '\n'.
  QString shownText() const;
  // The same as lines.
  QStringList shownLines() const;
  // Whether the text as drawn lost part of the text to an ellipsis.
  bool isElided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool laysOut() const;
  // Margin and indent around the room QLabel gives its text.
  QMargins textMargins() const;
  QStringList linesFor(int width) const;

  int maxLines_ = std::numeric_limits<int>::max();
  // The last lines worked out, for the text, font and width they were for.
  mutable QString brokenFor_;
  mutable QFont brokenFont_;
  mutable int brokenWidth_ = -1;
  mutable int brokenMaxLines_ = 0;
  mutable bool brokenWraps_ = false;
  mutable QStringList broken_;
};

#pragma once
// The toolkit's one-line text field: a borderless line edit that
//  - draws its text cursor in the theme's cursor colour (0xFFF4B755, or a
//    colour of its own), blinking while the field has the focus: Qt draws a
//    line edit's cursor in its text colour and has no setting for it;
//  - keeps what the user types within a TextInputRule (typing and pasting
//    alike), while showText() puts a text in as it is; isModified() tells
//    whether the user edited the text since (Qt's own flag is lost when the
//    rule changes an edit);
//  - tells its owner when it loses the keyboard focus, but not when only
//    its window stops being the active one (the user switched to another
//    program) or a popup of its own (the edit menu) takes the keyboard for
//    a moment;
//  - hands Return and the keypad's Enter, and Escape, to its owner when
//    the owner asks for them, keeping the focus either way.
//
// Threads: GUI thread only.

#include <QBasicTimer>
#include <QColor>
#include <QLineEdit>

#include <functional>

#include "widgets/common/input/TextInputRule.h"

class ZrTextField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr QRgb kCursorColour = 0xFFF4B755;
  static constexpr int kCursorWidth = 2;

  explicit ZrTextField(QWidget* parent = nullptr);
  ~ZrTextField() override;

  void setInputRule(TextInputRule rule);
  const TextInputRule& inputRule() const { return rule_; }

  // The program's text, not filtered, with the cursor at its end; a field
  // whose whole text was selected has the new text selected, so that what
  // is typed next still replaces it.
  void showText(const QString& text);

  // Start and end follow the field's layout direction, not the text's (a
  // number in a right-to-left row starts at the right).
  void setTextAlignment(Qt::Alignment alignment);

  void setTextColour(QColor colour);
  void setCursorColour(QColor colour);
  // A line of 1 along the bottom edge (transparent: none).
  void setUnderlineColour(QColor colour);
  QColor cursorColour() const { return cursorColour_; }

  void setOnFocusLost(std::function<void()> onFocusLost) { onFocusLost_ = std::move(onFocusLost); }
  // Return or Enter: `onSubmitted` runs and the key goes no further.
  void setOnSubmitted(std::function<void()> onSubmitted) { onSubmitted_ = std::move(onSubmitted); }
  // Escape: `onEscape` runs; the key goes on to the parent (a dialog that
  // closes on it) unless it answers true.
  void setOnEscape(std::function<bool()> onEscape) { onEscape_ = std::move(onEscape); }

  // Whether the cursor is drawn now (focused, in the "on" half of a blink).
  bool isCursorShown() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class RuleValidator;

  void restartBlink();
  void applyAlignment();

  TextInputRule rule_;
  RuleValidator* validator_ = nullptr;
  // The text before the edit being validated.
  QString lastText_;
  bool programText_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
  QColor cursorColour_ = QColor::fromRgba(kCursorColour);
  QColor underlineColour_ = Qt::transparent;
  std::function<void()> onFocusLost_;
  std::function<void()> onSubmitted_;
  std::function<bool()> onEscape_;
  QBasicTimer blink_;
  bool blinkOn_ = true;
};

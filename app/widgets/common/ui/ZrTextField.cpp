#include "widgets/common/ui/ZrTextField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QValidator>

namespace {

// Qt paints a line edit's cursor with the text's pen; this style makes that
// cursor zero pixels wide so that the field can paint its own.
class HiddenCursorStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QStyle& hiddenCursorStyle() {
  // One immutable style object for every field, owned by the application.
  static QPointer<HiddenCursorStyle> style;
  if (style.isNull()) {
    style = new HiddenCursorStyle;
    style->setParent(qApp);
  }
  return *style;
}

}  // namespace

// The line edit asks its validator after every change, whoever made it; the
// validator applies the field's rule only to the user's edits.
class ZrTextField::RuleValidator final : public QValidator {
 public:
  explicit RuleValidator(ZrTextField& field) : QValidator(&field), field_(field) {}

  State validate(QString& input, int& position) const override {
    if (field_.programText_) return Acceptable;
    input = applyTextInputRule(field_.rule_, field_.lastText_, input, position);
    return Acceptable;
  }

 private:
  ZrTextField& field_;
};

ZrTextField::ZrTextField(QWidget* parent) : QLineEdit(parent), validator_(new RuleValidator(*this)) {
  setFrame(false);
  setTextMargins(0, 0, 0, 0);
  setContentsMargins(0, 0, 0, 0);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setStyle(&hiddenCursorStyle());
  setValidator(validator_);
  applyAlignment();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
  // A window with a style sheet of its own (the main window's, for its
  // menus) would otherwise paint the field's base in the style's white.
  setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  // A line edit whose validator changes an edit sets the text anew, which
  // clears the modified flag: every edit of the user sets it again.
  connect(this, &QLineEdit::textEdited, this, [this] { setModified(true); });
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    lastText_ = text;
    restartBlink();
  });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
}

ZrTextField::~ZrTextField() = default;

void ZrTextField::setInputRule(TextInputRule rule) { rule_ = std::move(rule); }

void ZrTextField::showText(const QString& text) {
  const bool wholeSelected = hasSelectedText() && selectedText().size() == this->text().size();
  programText_ = true;
  setText(text);
  programText_ = false;
  lastText_ = text;
  if (wholeSelected) {
    selectAll();
  } else {
    setCursorPosition(static_cast<int>(text.size()));
  }
}

void ZrTextField::setTextAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  applyAlignment();
}

void ZrTextField::applyAlignment() {
  // Qt turns a line edit's leading alignment by the direction of its text.
  Qt::Alignment horizontal = alignment_ & Qt::AlignHorizontal_Mask;
  if (!(horizontal & Qt::AlignAbsolute) && !(horizontal & Qt::AlignHCenter)) {
    const bool leading = (horizontal & Qt::AlignRight) == 0;
    const bool left = leading != (layoutDirection() == Qt::RightToLeft);
    horizontal = (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
  }
  setAlignment(horizontal | (alignment_ & Qt::AlignVertical_Mask));
}

void ZrTextField::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) applyAlignment();
}

void ZrTextField::setTextColour(QColor colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, colour);
  setPalette(palette);
}

void ZrTextField::setCursorColour(QColor colour) {
  cursorColour_ = colour;
  update();
}

void ZrTextField::setUnderlineColour(QColor colour) {
  underlineColour_ = colour;
  update();
}

bool ZrTextField::isCursorShown() const { return hasFocus() && !isReadOnly() && blinkOn_; }

void ZrTextField::restartBlink() {
  blinkOn_ = true;
  if (!hasFocus()) return;
  const int flash = QApplication::cursorFlashTime();
  if (flash > 0) blink_.start(flash / 2, this);
  update();
}

void ZrTextField::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QLineEdit::timerEvent(event);
    return;
  }
  blinkOn_ = !blinkOn_;
  update();
}

void ZrTextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  restartBlink();
}

void ZrTextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  blink_.stop();
  update();
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  if (onFocusLost_) onFocusLost_();
}

void ZrTextField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onSubmitted_) {
    event->accept();
    onSubmitted_();
    return;
  }
  if (key == Qt::Key_Escape && onEscape_ && onEscape_()) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void ZrTextField::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (underlineColour_.alpha() > 0) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), underlineColour_);
  }
  if (!isCursorShown()) return;
  // cursorRect() is the line edit's cursor area: 5 pixels of room on the
  // left of the cursor's x, the line's height.
  const QRect area = cursorRect();
  QPainter painter(this);
  painter.fillRect(QRect(area.left() + 5 - kCursorWidth / 2, area.top(), kCursorWidth, area.height() - 1),
                   cursorColour_);
}

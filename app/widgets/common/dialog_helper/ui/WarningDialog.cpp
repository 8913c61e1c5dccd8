/*
 * Builds the warning dialog from two parts: a title bar with a bold title and a close icon, and a
 * body with the warning icon, the content, an optional subject line and the button row. Every
 * button goes through closeThen, which closes the route before calling the stored callback. The
 * close icon passes an empty callback, so it only closes. Whether onCancel was given decides both
 * whether a Cancel button exists and whether Return presses confirm.
 */
#include "widgets/common/dialog_helper/ui/WarningDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/StyledLabel.h"

namespace {

constexpr int kWarningWidth = 400;
const QColor kWarningPanelColour(0xFF171717u);
const QColor kBarColour(0xFF2B2C2Eu);
const QColor kWarningTextColour(Qt::white);
const QColor kCancelColour(0xFF9E9E9Eu);
const QColor kConfirmColour(0xFFF4B755u);
constexpr int kTitleSize = 16;  // fixed: does not follow the text-size offset
constexpr int kCloseIconSize = 24;
constexpr int kWarningIconSize = 30;

// Makes a flat text button on the title bar's colour with `colour` for its text; NoFocus keeps it
// out of keyboard focus.
QPushButton* actionButton(const QString& text, const QFont& font, QColor colour, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setFont(font);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  // QColor::name gives #rrggbb, so any alpha in these colours is dropped from the style sheet.
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                       " border-radius: 2px; padding: 8px 16px; }")
                            .arg(kBarColour.name(), colour.name()));
  return button;
}

}  // namespace

WarningDialog::WarningDialog(zr::Instance& instance, const QString& title, const QString& content,
                             std::function<void()> onConfirm, std::function<void()> onCancel,
                             std::optional<QString> confirmTitle, std::optional<QString> subject, QWidget* parent)
    : DialogPanel({.width = kWarningWidth, .background = kWarningPanelColour}, parent),
      onConfirm_(std::move(onConfirm)),
      onCancel_(std::move(onCancel)) {
  // Zero margins let the title bar's colour reach the panel's edges.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildTitleBar(instance, title));
  column->addWidget(buildBody(instance, content, confirmTitle, subject));
}

QWidget* WarningDialog::buildTitleBar(zr::Instance& instance, const QString& title) {
  auto* bar = new QWidget(this);
  // autoFillBackground with the Window role is what paints kBarColour behind the title.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, kBarColour);
  bar->setPalette(palette);

  // Uses kTitleSize directly rather than the instance's text-size scale, so the title stays at 16
  // whatever the text size.
  QFont titleFont = sourceFont(instance.locale().value(), kTitleSize);
  titleFont.setBold(true);
  auto* titleLabel = styledLabel(title, titleFont, kWarningTextColour, bar);
  titleLabel->setObjectName(QStringLiteral("title"));

  auto* close = new ImageButton(
      zr::assetPixmap(instance.assets(), QString::fromLatin1(kCloseImage), QSize(kCloseIconSize, kCloseIconSize)),
      QSize(kCloseIconSize, kCloseIconSize), bar);
  close->setObjectName(QStringLiteral("close"));
  // An empty callback: the close icon neither confirms nor cancels.
  connect(close, &QAbstractButton::clicked, this, [this] { closeThen({}); });
  // Registered so that Escape presses the close icon.
  setCloseButton(close);

  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(0);
  row->addWidget(titleLabel, 1);
  row->addWidget(close, 0, Qt::AlignVCenter);
  return bar;
}

QWidget* WarningDialog::buildBody(zr::Instance& instance, const QString& content,
                                  const std::optional<QString>& confirmTitle, const std::optional<QString>& subject) {
  const QString locale = instance.locale().value();
  const QFont textFont = sourceFont(locale, TextSizeScale::kThemeTextSize);
  auto* body = new QWidget(this);

  auto* icon = new QLabel(body);
  icon->setFixedSize(kWarningIconSize, kWarningIconSize);
  icon->setPixmap(zr::assetPixmap(instance.assets(), QString::fromLatin1(kWarningImage),
                                  QSize(kWarningIconSize, kWarningIconSize)));
  auto* contentLabel = styledLabel(content, textFont, kWarningTextColour, body);
  contentLabel->setObjectName(QStringLiteral("content"));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(contentLabel);
  // Added whenever a subject is given, even an empty one, which still takes its line.
  if (subject) {
    QFont subjectFont = textFont;
    subjectFont.setBold(true);
    auto* subjectLabel = styledLabel(*subject, subjectFont, kConfirmColour, body);
    subjectLabel->setObjectName(QStringLiteral("subject"));
    texts->addWidget(subjectLabel);
  }
  auto* message = new QHBoxLayout;
  message->setSpacing(8);
  message->addWidget(icon, 0, Qt::AlignVCenter);
  message->addLayout(texts, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch(1);
  // Cancel exists only when onCancel_ holds a callable; an empty function gives a confirm-only
  // dialog.
  if (onCancel_) {
    auto* cancel = actionButton(zrTr(locale, u"Cancel"), textFont, kCancelColour, "cancel", body);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeThen(onCancel_); });
    buttons->addWidget(cancel);
  }
  // A given confirmTitle is shown as is; only the default "Continue" is translated.
  auto* confirm = actionButton(confirmTitle.value_or(zrTr(locale, u"Continue")), textFont, kConfirmColour,
                               "confirm", body);
  connect(confirm, &QAbstractButton::clicked, this, [this] { closeThen(onConfirm_); });
  buttons->addWidget(confirm);
  // Return answers only a dialog that offers no choice.
  if (!onCancel_) setConfirmButton(confirm);

  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(24);
  column->addLayout(message);
  column->addLayout(buttons);
  return body;
}

void WarningDialog::closeThen(const std::function<void()>& callback) {
  // The callback may open another dialog: this one is closed by then, and the
  // copy outlives this widget should the callback close the window.
  const std::function<void()> call = callback;
  closeRoute();
  if (call) call();
}

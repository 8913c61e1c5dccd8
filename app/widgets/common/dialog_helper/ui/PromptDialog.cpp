/*
 * Builds the one-button prompt: a title row with a close cross, a divider, the message, and an OK
 * button aligned right. OK calls a copy of onOk and then closes the route. The cross, and a left
 * click released inside the panel, close without calling onOk. The panel's own press and release
 * handlers accept every mouse event, so clicks on it do not pass to the layer behind.
 */
#include "widgets/common/dialog_helper/ui/PromptDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/BalancedLabel.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/StyledLabel.h"

namespace {

constexpr int kPromptWidth = 400;
constexpr int kPadding = 20;
const QColor kPromptPanelColour(0xFF181818u);
const QColor kBorderColour(0xFF1D1E1Fu);
const QColor kTitleColour(0xFFCCCCCCu);
const QColor kPromptDividerColour(0xFF666666u);
const QColor kMessageColour(0xFFCECECEu);
const QColor kOkColour(0xFFF4B755u);
constexpr int kCrossSize = 20;
const QSize kOkSize(80, 40);

}  // namespace

PromptDialog::PromptDialog(zr::Instance& instance, const QString& title, const QString& message,
                           std::function<void()> onOk, QWidget* parent)
    : DialogPanel({.width = kPromptWidth, .background = kPromptPanelColour, .radius = 4, .border = kBorderColour, .borderWidth = 1},
                  parent),
      onOk_(std::move(onOk)) {
  const QString locale = instance.locale().value();
  const TextSizeScale& sizes = instance.textSizeScale();

  const QFont titleFont = sourceFont(locale, sizes.size(TextSizeScale::Step::s16));
  auto* titleLabel = styledLabel(title, titleFont, kTitleColour, this);
  titleLabel->setMaxLines(kTitleMaxLines);
  titleLabel->setObjectName(QStringLiteral("title"));
  auto* close = new ImageButton(crossIcon(kCrossSize, kTitleColour), QSize(kCrossSize, kCrossSize), this);
  close->setObjectName(QStringLiteral("close"));
  // The cross closes the route without calling onOk.
  connect(close, &QAbstractButton::clicked, this, [this] { closeRoute(); });

  auto* messageLabel = styledLabel(message, sourceFont(locale, sizes.size(TextSizeScale::Step::s14)), kMessageColour, this);
  messageLabel->setObjectName(QStringLiteral("message"));

  auto* ok = new ImageButton(zr::assetPixmap(instance.assets(), QString::fromLatin1(kOkBackgroundImage), kOkSize),
                             kOkSize, this);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setText(zrTr(locale, u"OK"));
  ok->setFont(sourceFont(locale, sizes.size(TextSizeScale::Step::s14)));
  setTextColour(*ok, kOkColour);
  connect(ok, &QAbstractButton::clicked, this, [this] {
    // The callback may open another dialog; closing by identity keeps it.
    const std::function<void()> onOk = onOk_;
    if (onOk) onOk();
    // Closed after the callback here, whereas WarningDialog closes first and then calls back.
    closeRoute();
  });
  // Makes OK the button that Return and Enter press.
  setConfirmButton(ok);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(0);
  titleRow->addWidget(titleLabel, 1);
  titleRow->addWidget(close, 0, Qt::AlignVCenter);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(0);
  column->addLayout(titleRow);
  column->addSpacing(20);
  column->addWidget(dividerLine(kPromptDividerColour, this));
  column->addSpacing(20);
  column->addWidget(messageLabel);
  column->addSpacing(30);
  column->addWidget(ok, 0, Qt::AlignRight);
}

void PromptDialog::mousePressEvent(QMouseEvent* event) {
  // Only a left press arms the tap; any other press stores false, so its release does nothing.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void PromptDialog::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A tap needs a left press on the panel and a left release inside its rect; pressing inside and
  // releasing outside does not close.
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on every release, so the next tap needs a new press.
  pressed_ = false;
  if (tap) closeRoute();
}

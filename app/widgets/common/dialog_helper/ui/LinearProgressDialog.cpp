/*
 * Builds the progress panel and keeps it in step with two observables. Each progress change stores
 * the share, moves the bar and schedules a finish check; each message change replaces the label's
 * text. The check runs from a zero-delay timer and calls onFinish only while the dialog is open
 * and the stored share is at least 1.
 */
#include "widgets/common/dialog_helper/ui/LinearProgressDialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/dialog_helper/ui/LinearProgressBar.h"

namespace {

constexpr int kWidth = 450;
const QColor kPanelColour(0xFF181818u);
const QColor kTextColour(0xFFCCCCCCu);
const QColor kDividerColour(0xFF666666u);
const QColor kTrackColour(0xFF3A3B43u);
const QColor kFillColour(0xFFF4B755u);
constexpr int kBarHeight = 12;

}  // namespace

LinearProgressDialog::LinearProgressDialog(zr::Instance& instance, const QString& title,
                                           zr::Observable<double>& progress, zr::Observable<QString>& message,
                                           std::function<void()> onFinish, QWidget* parent)
    : DialogPanel({.width = kWidth, .background = kPanelColour, .radius = 4}, parent),
      instance_(instance),
      onFinish_(std::move(onFinish)),
      progress_(progress.value()) {
  const QString locale = instance.locale().value();
  auto* titleLabel =
      styledLabel(title, sourceFont(locale, instance.textSizeScale().size(TextSizeScale::Step::s16)), kTextColour, this);
  titleLabel->setObjectName(QStringLiteral("title"));
  bar_ = new LinearProgressBar(kBarHeight, kTrackColour, kFillColour, this);
  bar_->setValue(progress_);
  message_ = styledLabel(message.value(), sourceFont(locale, TextSizeScale::kThemeTextSize), kTextColour, this);
  message_->setObjectName(QStringLiteral("message"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  column->addWidget(titleLabel);
  column->addSpacing(20);
  column->addWidget(dividerLine(kDividerColour, this));
  column->addSpacing(20);
  column->addWidget(bar_);
  column->addSpacing(8);
  column->addWidget(message_);

  // Subscriptions are members, so they end with the dialog.
  progressChanges_ = progress.onChanged([this](const double& value) {
    progress_ = value;
    bar_->setValue(value);
    scheduleFinishCheck();
  });
  messageChanges_ = message.onChanged([this](const QString& text) { message_->setText(text); });
  // Checked once at open as well, so a share already at 1 finishes without any change.
  scheduleFinishCheck();
}

double LinearProgressDialog::shownProgress() const { return bar_->value(); }

QString LinearProgressDialog::shownMessage() const { return message_->text(); }

void LinearProgressDialog::scheduleFinishCheck() {
  // Not from the change itself: the caller that moved the share finishes its
  // own step before onFinish closes anything.
  finishCheck_ = instance_.timers().zeroDelay([this] {
    if (!isOpen() || progress_ < 1.0 || !onFinish_) return;
    // Copied before the call, so the callback keeps running even if it closes and destroys this
    // dialog.
    const std::function<void()> onFinish = onFinish_;
    onFinish();
  });
}

#include "widgets/common/dialog_helper/ui/LoadingDialog.h"

#include <algorithm>

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include "common/style/TextSizeScale.h"
#include "common/style/ui/SourceFont.h"
#include "runtime/Instance.h"
#include "widgets/common/ui/StyledLabel.h"
#include "widgets/common/dialog_helper/ui/FadingCircleSpinner.h"

namespace {

const QColor kLoadingTextColour(0xB3FFFFFFu);

}  // namespace

LoadingDialog::LoadingDialog(zr::Instance& instance, const QString& text, QWidget* parent) : QWidget(parent) {
  qInfo().noquote() << "object LoadingDialog";
  const QFont font = sourceFont(instance.locale().value(), instance.textSizeScale().size(TextSizeScale::Step::s26));
  // The box draws nothing, so a text wider than it ("Loading data..." at
  // 26) widens it and stays on one line rather than breaking in two.
  const QFontMetrics metrics(font);
  setFixedSize(std::max(kWidth, metrics.horizontalAdvance(text) + metrics.averageCharWidth()), kHeight);

  auto* spinner = new FadingCircleSpinner(instance, FadingCircleSpinner::kLoadingSize,
                                          QColor::fromRgba(FadingCircleSpinner::kLoadingColour), this);
  text_ = styledLabel(text, font, kLoadingTextColour, this);
  text_->setWordWrap(false);
  text_->setAlignment(Qt::AlignCenter);
  // An empty text still takes its line, so the spinner sits where it does
  // with a text.
  text_->setMinimumHeight(metrics.height());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);
  column->addStretch(1);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addWidget(text_);
  column->addStretch(1);
}

QString LoadingDialog::text() const { return text_->text(); }

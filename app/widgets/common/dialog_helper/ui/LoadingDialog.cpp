/*
 * Builds the loading box: a column with stretch above and below the spinner and its one-line text,
 * so both sit at the vertical middle, and a fixed size no narrower than kWidth. addSpinnerAndText
 * is static, so another wait view can lay out the same spinner and label in its own column.
 */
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
constexpr int kSpinnerToText = 20;

}  // namespace

LoadingDialog::LoadingDialog(zr::Instance& instance, const QString& text, QWidget* parent) : QWidget(parent) {
  qInfo().noquote() << "object LoadingDialog";
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  text_ = addSpinnerAndText(instance, text, *column);
  column->addStretch(1);
  // The box draws nothing, so a text wider than it ("Loading data..." at
  // 26) widens it and stays on one line rather than breaking in two.
  const QFontMetrics metrics(text_->font());
  // Width is the text's advance plus one average character of slack, or kWidth if that is larger:
  // a 300-pixel text gives about 300 plus a character, while a 100-pixel one keeps 180.
  setFixedSize(std::max(kWidth, metrics.horizontalAdvance(text) + metrics.averageCharWidth()), kHeight);
}

QLabel* LoadingDialog::addSpinnerAndText(zr::Instance& instance, const QString& text, QVBoxLayout& column) {
  const QFont font = sourceFont(instance.locale().value(), instance.textSizeScale().size(TextSizeScale::Step::s26));
  auto* spinner = new FadingCircleSpinner(instance, FadingCircleSpinner::kLoadingSize,
                                          QColor::fromRgba(FadingCircleSpinner::kLoadingColour));
  // Made without a parent; adding it to the column below puts it under the column's widget.
  auto* label = styledLabel(text, font, kLoadingTextColour, nullptr);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignCenter);
  // One line of minimum height keeps an empty text from collapsing, so the spinner does not move.
  label->setMinimumHeight(QFontMetrics(font).height());
  column.addWidget(spinner, 0, Qt::AlignHCenter);
  column.addSpacing(kSpinnerToText);
  column.addWidget(label);
  return label;
}

QString LoadingDialog::text() const { return text_->text(); }

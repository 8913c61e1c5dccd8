/*
 * Builds the connected-device page as one column: the app bar, a one-pixel accent divider, then a
 * work row with the fixed preset list column, a separator and the right column. The right column
 * stacks the strip and the chain editor at fixed heights, and the model editor gets the rest.
 */
#include "pages/main_window/ZrAppLayoutPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/main_window/ZrAppBar.h"
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"

namespace {

// Without autoFillBackground the palette's Window colour is never painted; fromRgba keeps the
// constant's alpha byte.
QWidget* filledBox(QRgb colour, const QString& name, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(name);
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(colour));
  box->setPalette(palette);
  return box;
}

}  // namespace

ZrAppLayoutPage::ZrAppLayoutPage(zr::Instance& instance, QWidget* parent) : QWidget(parent) {
  initMainWindowResources();
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new ZrAppBar(instance, this);
  column->addWidget(appBar_);
  divider_ = filledBox(kAccent, QStringLiteral("divider"), this);
  divider_->setFixedHeight(1);
  column->addWidget(divider_);

  auto* work = new QHBoxLayout;
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  listColumn_ = new QWidget(this);
  // 300 wide with 10 of padding on each side leaves the preset list 280.
  listColumn_->setFixedWidth(kListColumnWidth);
  auto* listLayout = new QVBoxLayout(listColumn_);
  listLayout->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
  presetList_ = new ZrPresetListWidget(instance, listColumn_);
  listLayout->addWidget(presetList_);
  work->addWidget(listColumn_);

  auto* separatorBox = new QVBoxLayout;
  // These margins stop the 2-wide separator 10 short of the row's top and bottom.
  separatorBox->setContentsMargins(0, kSeparatorMargin, 0, kSeparatorMargin);
  separator_ = filledBox(kSeparator, QStringLiteral("separator"), this);
  separator_->setFixedWidth(kSeparatorWidth);
  separatorBox->addWidget(separator_);
  work->addLayout(separatorBox);

  rightColumn_ = new QWidget(this);
  auto* right = new QVBoxLayout(rightColumn_);
  right->setContentsMargins(kRightPadding, kRightPadding, kRightPadding, kRightPadding);
  right->setSpacing(0);
  // The preset strip, the signal-chain editor and the model editor plug in
  // here.
  strip_ = new ZrPresetSettingWidget(instance, rightColumn_);
  strip_->setObjectName(QStringLiteral("ZrPresetSettingWidget"));
  strip_->setFixedHeight(kStripHeight);
  right->addWidget(strip_);
  chain_ = new ZrEffectChainWidget(instance, rightColumn_);
  chain_->setFixedHeight(kChainHeight);
  right->addWidget(chain_);
  modelEditor_ = new ZrAlgorithmModelEdit(instance, rightColumn_);
  // Stretch 1 gives the model editor all height left after the strip (50), the chain (250) and the
  // 8 of padding above and below.
  right->addWidget(modelEditor_, 1);
  work->addWidget(rightColumn_, 1);
  // Stretch 1 gives the work row everything below the 70-high bar and the 1-pixel divider.
  column->addLayout(work, 1);
}

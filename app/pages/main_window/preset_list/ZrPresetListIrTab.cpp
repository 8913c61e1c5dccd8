// The librarian's second tab: the device's 20 user IR slots by number and
// name, with a menu to import an IR file into a slot or rename it.
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/l10n/localizations.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/ui/WheelScrollArea.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "widgets/contextmenu/ui/context_menu_area.h"

namespace {

// One row per user IR slot. Row i is labelled userSlotNumber(i) and named by the catalogue's
// userIRName(i).
constexpr int kIrRows = ZrModelManagerCenter::kUserIRSlots;
constexpr double kIrMenuWidth = 140;
constexpr int kIrMenuEntryWidth = 120;

// A box of `height` filled `fill` with the number (40 wide) and the text.
QWidget* numberedBox(zr::Instance& instance, const QString& objectName, int height, QRgb fill, const QString& number,
                     const QString& text, const ZrTextStyle& style) {
  auto* box = new QWidget;
  box->setObjectName(objectName);
  // A plain QWidget paints a stylesheet background only with this attribute. The selector uses the
  // object name so the fill and radius apply to the box, not to its labels.
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(
      QStringLiteral("#%1 { background: %2; border-radius: 2px; }").arg(objectName, QColor::fromRgba(fill).name()));
  box->setFixedHeight(height);
  auto* row = new QHBoxLayout(box);
  // Text starts 20 in from the left; the number column is 40 wide and the name takes the rest with
  // stretch 1.
  row->setContentsMargins(20, 0, 0, 0);
  row->setSpacing(0);
  auto* numberLabel = new QLabel(number, box);
  auto* textLabel = new QLabel(text, box);
  for (QLabel* label : {numberLabel, textLabel}) {
    label->setFont(style.font(instance));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(style.colour.name()));
  }
  numberLabel->setFixedWidth(40);
  row->addWidget(numberLabel);
  row->addWidget(textLabel, 1);
  return box;
}

}  // namespace

QWidget* ZrPresetListWidget::getMenuItem(const QString& text, const QString& icon, std::function<void()> action) {
  // Built from text and icon only, so the entry is neither greyed nor destructive; every entry is
  // at least kIrMenuEntryWidth wide.
  QWidget* entry = presetMenuEntry(instance_, {text, icon}, std::move(action));
  entry->setMinimumWidth(kIrMenuEntryWidth);
  return entry;
}

void ZrPresetListWidget::rebuildIrTab() {
  QLayout* layout = irTab_->layout();
  // The previous list is released and rebuilt whole, so slot names are those the catalogue holds
  // at rebuild time.
  zr::releaseLayoutItems(*layout);
  layout->addWidget(getIRListWidget());
}

QWidget* ZrPresetListWidget::getIRListWidget() {
  const QString locale = instance_.locale().value();
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(numberedBox(instance_, QStringLiteral("irHeader"), 32, 0xFF2B2C2E, zrTr(locale, u"No."), zrTr(locale, u"IR Name"),
                                ZrTextStyle{QColor::fromRgba(0xFFCCCCCC), TextSizeScale::Step::s14}));
  column->addSpacing(5);

  auto* scroll = new WheelScrollArea(tab);
  scroll->setObjectName(QStringLiteral("irList"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea#irList { background: transparent; }"));
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: #404040; width: %1px; margin: 0; border-radius: 3px; }"
                     "QScrollBar::handle:vertical { background: #404040; border-radius: 3px; min-height: 20px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
          .arg(kScrollBarThickness));
  scroll->viewport()->setAutoFillBackground(false);
  auto* rows = new QWidget;
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(2);
  // Names are read once per build; a later rename shows only after rebuildIrTab runs again.
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  for (int i = 0; i < kIrRows; ++i) {
    const QString name = catalogue.userIRName(i);
    QWidget* row = numberedBox(instance_, QStringLiteral("irRow%1").arg(i), 30, 0xFF1A1A1A, userSlotNumber(i), name,
                               ZrTextStyle{QColor::fromRgba(0xFFCCCCCC), TextSizeScale::Step::s12});
    QPointer<ZrPresetListWidget> self = this;
    // The menu's entries are built each time it opens, and self is checked because the menu can
    // open after the panel is gone. Each entry captures its slot index i.
    new ContextMenuArea(
        instance_, row,
        [self, i]() -> QList<QWidget*> {
          if (!self) return {};
          return {self->getMenuItem(QStringLiteral("Import IR"), QString::fromLatin1(kImportIcon),
                                    [self, i] {
                                      if (self) self->importIrAt(i);
                                    }),
                  self->getMenuItem(QStringLiteral("Rename IR"), QString::fromLatin1(kRenameIcon), [self, i] {
                    if (self) self->renameIrAt(i);
                  })};
        },
        kIrMenuWidth);
    rowsLayout->addWidget(row);
  }
  rowsLayout->addStretch(1);
  scroll->setWidget(rows);
  rows->setAutoFillBackground(false);  // the page shows between the rows
  column->addWidget(scroll, 1);
  return tab;
}

void ZrPresetListWidget::importIrAt(int slot) {
  // A slot the device said is empty has nothing to overwrite.
  if (instance_.singletons().get<ZrModelManagerCenter>().userIRSlotEmpty(slot)) {
    ZrAlertWidget::getIrManageView(instance_, slot);
    return;
  }
  const QString locale = instance_.locale().value();
  WarningDialogOptions options;
  options.onCancel = [] {};
  // The row whose menu was used, not the one drawn selected.
  options.subject = userSlotTitle(slot, instance_.singletons().get<ZrModelManagerCenter>().userIRName(slot));
  DialogHelper::showWarningDialog(
      instance_, zrTr(locale, u"This operation will overwrite the currently selected IR file. Do you want to continue?"),
      [instance = &instance_, slot] { ZrAlertWidget::getIrManageView(*instance, slot); },
      zrTr(locale, u"Import IR"), std::move(options));
}

void ZrPresetListWidget::renameIrAt(int slot) {
  const QString locale = instance_.locale().value();
  const QString name = instance_.singletons().get<ZrModelManagerCenter>().userIRName(slot);
  QPointer<ZrPresetListWidget> self = this;
  ZrAlertWidget::getIRReName(instance_, zrTr(locale, u"IR file name"), zrTr(locale, u"Rename IR"), name,
                             zrTr(locale, u"IR file number"), userSlotNumber(slot), [self, slot](const QString& newName) {
                               if (!self) return;
                               ZrModelPresetControl* m = self->model();
                               // No toast without a model or when renameUserIr reports failure:
                               // the alert closes silently.
                               if (m == nullptr || !m->renameUserIr(slot, newName)) return;
                               ExToast{zrTr(self->instance_.locale().value(), u"Rename Success")}.showToast(self->instance_);
                             });
}

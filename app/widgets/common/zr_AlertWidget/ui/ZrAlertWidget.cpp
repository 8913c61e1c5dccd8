/*
 * Provides the static entry points that build each alert sheet and hand it to AlertSheet::show,
 * returning the route that call gives back. The IR and clone views delegate to openSlotImport
 * instead. The preset import first assembles its row texts from whichever preset source is
 * available.
 */
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/ControllerRegistry.h"
#include "runtime/Instance.h"
#include "widgets/common/zr_AlertWidget/ImportPresetRows.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

zr::Route* ZrAlertWidget::getProgressAlert(zr::Instance& instance, const QString& title, const QString& message,
                                           zr::Observable<double>& progress) {
  // Passes the fixed message and no observable, so the message line never changes.
  return AlertSheet::show(instance, new ProgressSheet(instance, title, message, nullptr, progress), false);
}

zr::Route* ZrAlertWidget::getProgressAlert(zr::Instance& instance, const QString& title,
                                           zr::Observable<QString>& message, zr::Observable<double>& progress) {
  // Passes an empty fixed message and the observable, whose updates the sheet's message line
  // follows.
  return AlertSheet::show(instance, new ProgressSheet(instance, title, {}, &message, progress), false);
}

zr::Route* ZrAlertWidget::showPresetSaveWindow(zr::Instance& instance, const QString& title, const QString& name,
                                               int index, std::function<void(int, const QString&)> onSave,
                                               std::function<void(int)> onSlot) {
  // The name sheets pass true where the progress alerts pass false.
  return AlertSheet::show(instance,
                          new PresetSaveSheet(instance, title, name, index, std::move(onSave), std::move(onSlot)), true);
}

zr::Route* ZrAlertWidget::showReNameAlert(zr::Instance& instance, const QString& numberLabel, const QString& title,
                                          const QString& name, const QString& style,
                                          std::function<void(const QString&, const QString&)> onOk) {
  return AlertSheet::show(instance, new PresetRenameSheet(instance, numberLabel, title, name, style, std::move(onOk)),
                          true);
}

zr::Route* ZrAlertWidget::getIRReName(zr::Instance& instance, const QString& nameLabel, const QString& title,
                                      const QString& name, const QString& numberLabel, const QString& number,
                                      std::function<void(const QString&)> onOk) {
  return AlertSheet::show(
      instance, new IrRenameSheet(instance, nameLabel, title, name, numberLabel, number, std::move(onOk)), true);
}

zr::Future<zr::Done> ZrAlertWidget::getIrManageView(zr::Instance& instance, std::optional<int> index) {
  // false selects the IR flow; the clone view below passes true to the same function.
  return openSlotImport(instance, false, index);
}

zr::Future<zr::Done> ZrAlertWidget::getCloneManageView(zr::Instance& instance, std::optional<int> index) {
  return openSlotImport(instance, true, index);
}

zr::Route* ZrAlertWidget::getImprtAlert(zr::Instance& instance, const std::vector<int>& preselected,
                                        const QStringList& paths,
                                        std::function<void(const std::vector<int>&)> onImport) {
  QStringList names;
  // A registered ImportPresetRows controller takes precedence over the preset model. With neither
  // present, names stays empty and the sheet shows no rows.
  if (instance.controllers().isRegistered<ImportPresetRows>()) {
    names = instance.controllers().find<ImportPresetRows>().presetNames();
  } else if (const ZrModelPresetControl* model = instance.singletons().find<ZrModelPresetControl>()) {
    for (const auto& preset : model->presetList) names << preset.name;
  }
  QStringList rows;
  // Each row is the preset number text for its index, five spaces, then the preset's name, in list
  // order, so a row's index is its preset index.
  for (int i = 0; i < names.size(); ++i) rows << getPresetNumberWithIndex(i) + QStringLiteral("     ") + names[i];
  // The file count is the number of paths; the preset kind of ImportAlertSheet applies the same
  // tick and import rules as the IR and clone alerts.
  return AlertSheet::show(instance,
                          new ImportAlertSheet(instance, ImportAlertSheet::Kind::preset, rows,
                                               static_cast<int>(paths.size()), preselected, std::move(onImport)),
                          true);
}

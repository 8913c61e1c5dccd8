#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/common/zr_AlertWidget/ui/ImportPresetSheet.h"

#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPresetControl.h"
#include "runtime/Instance.h"

zr::Route* ZrAlertWidget::getProgressAlert(zr::Instance& instance, const QString& title, const QString& message,
                                           zr::Observable<double>& progress) {
  return AlertSheet::show(instance, new ProgressSheet(instance, title, message, nullptr, progress), false);
}

zr::Route* ZrAlertWidget::getProgressAlert(zr::Instance& instance, const QString& title,
                                           zr::Observable<QString>& message, zr::Observable<double>& progress) {
  return AlertSheet::show(instance, new ProgressSheet(instance, title, {}, &message, progress), false);
}

zr::Route* ZrAlertWidget::showPresetSaveWindow(zr::Instance& instance, const QString& title, const QString& name,
                                               int index, std::function<void(int, const QString&)> onSave) {
  return AlertSheet::show(instance, new PresetSaveSheet(instance, title, name, index, std::move(onSave)), true);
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

zr::Route* ZrAlertWidget::getImprtAlert(zr::Instance& instance, const std::vector<int>& preselected,
                                        const QStringList& paths, std::function<void(std::vector<int>)> onImport) {
  std::vector<QString> rows;
  const ZrModelPresetControl* model = instance.singletons().find<ZrModelPresetControl>();
  const int count = model ? static_cast<int>(model->presetList.size()) : 0;
  for (int i = 0; i < count; ++i) {
    rows.push_back(getPresetNumberWithIndex(i) + QStringLiteral("     ") +
                   model->presetList[static_cast<std::size_t>(i)].name);
  }
  auto* sheet = new ImportPresetSheet(instance, std::move(rows), preselected, static_cast<int>(paths.size()),
                                      std::move(onImport));
  return AlertSheet::show(instance, sheet, true);
}

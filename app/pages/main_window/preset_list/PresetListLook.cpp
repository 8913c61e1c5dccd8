/*
 * Helpers shared by the preset librarian's panel and rows. They register the compiled-in pictures,
 * tint an icon to one colour, and find the list controller and the data model. They also open the
 * rename alert. presetDataModel goes through presetListController, so the model is handed out only
 * while the controller is registered. renamePresetAt finds the row by its pick when the alert
 * opens and finds the model again when the alert answers.
 */
#include "pages/main_window/preset_list/PresetListLook.h"

#include <QPainter>

#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

// The pictures are compiled into the library; a static build must ask for
// them explicitly (outside any namespace). The delete icon is the toasts'.
static void initLibrarianResources() {
  Q_INIT_RESOURCE(main_window);
  Q_INIT_RESOURCE(toasat);
}

void initMainWindowResources() { initLibrarianResources(); }

QPixmap tintedIcon(const zr::AssetLoader& assets, const QString& name, int side, QColor colour) {
  QPixmap picture = zr::assetPixmap(assets, name, QSize(side, side));
  // A null pixmap is returned as it is, since there is nothing to paint on.
  if (picture.isNull()) return picture;
  QPainter painter(&picture);
  // SourceIn keeps each pixel's alpha and takes the fill's colour, so transparent pixels stay
  // transparent and every visible pixel becomes `colour`.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(picture.rect(), colour);
  return picture;
}

PresetListSourceController* presetListController(zr::Instance& instance) {
  zr::ControllerRegistry& registry = instance.controllers();
  if (!registry.isRegistered<PresetListSourceController>()) return nullptr;
  return &registry.find<PresetListSourceController>();
}

ZrModelPresetControl* presetDataModel(zr::Instance& instance) {
  // Only while connected: the controller goes with the device, and so does
  // the model's content.
  if (!presetListController(instance)) return nullptr;
  return &instance.singletons().get<ZrModelPresetControl>();
}

void renamePresetAt(zr::Instance& instance, ZrPresetPick preset, std::function<void(const QString& name)> onNamed) {
  ZrModelPresetControl* model = presetDataModel(instance);
  // With no model, or a pick that no longer names a row, no alert opens.
  const std::optional<int> index = model ? model->rowOf(preset) : std::nullopt;
  if (!index) return;
  const ZrPresetListModel& row = model->presetList[static_cast<std::size_t>(*index)];
  ZrAlertWidget::showReNameAlert(
      instance, getPresetNumberWithIndex(*index), zrTr(instance.locale().value(), u"Rename"), row.name, row.style,
      [&instance, preset, onNamed](const QString& name, const QString& style) {
        // onNamed runs before the model check, so the caller sees the new name even when the model
        // is already gone.
        if (onNamed) onNamed(name);
        ZrModelPresetControl* model = presetDataModel(instance);
        if (!model) return;
        model->presetRename(preset, name);
        model->editPresetStyle(preset, style);
      });
}

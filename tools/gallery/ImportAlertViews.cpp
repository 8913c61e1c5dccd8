// The import alerts over an empty page, slid in: Import IR with a file
// still without a slot (Import greyed) and with every file placed, Import
// Clone, and Import Preset scrolled to its first chosen row.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "model/ZrCommonHelpers.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

namespace {

QStringList slotNames(const QString& stem, int count, const QStringList& named) {
  QStringList names = named;
  for (int i = static_cast<int>(names.size()); i < count; ++i) names << QStringLiteral("%1 %2").arg(stem).arg(i + 1);
  return names;
}

void showAlert(GalleryStage& stage, ImportAlertSheet::Kind kind, const QStringList& rows, int files,
               const std::vector<int>& preselected) {
  stage.instance().locale().set(QStringLiteral("en_US"));
  stage.showEmptyPage();
  AlertSheet::show(stage.instance(), new ImportAlertSheet(stage.instance(), kind, rows, files, preselected, {}), true);
  stage.run(500);
}

const QStringList kIrNames{"4x12 V30", "2x12 Blue", "1x12 Alnico", "Bass 8x10", "Acoustic Body"};

void irAlert(GalleryStage& stage) {
  showAlert(stage, ImportAlertSheet::Kind::ir, slotNames("User IR", 20, kIrNames), 3, {2});
}

void irAlertReady(GalleryStage& stage) {
  showAlert(stage, ImportAlertSheet::Kind::ir, slotNames("User IR", 20, kIrNames), 3, {2, 5, 6});
}

void cloneAlert(GalleryStage& stage) {
  showAlert(stage, ImportAlertSheet::Kind::clone, slotNames("User Clone", 10, {"Plexi Crunch", "Tweed Edge"}), 2, {});
}

void presetAlert(GalleryStage& stage) {
  QStringList rows;
  const QStringList names{"Crunch Lead", "Clean Verb", "Fuzz Wall", "Funk Chop", "Ambient Pad"};
  for (int i = 0; i < 240; ++i)
    rows << getPresetNumberWithIndex(i) + QStringLiteral("     ") + names[i % names.size()];
  showAlert(stage, ImportAlertSheet::Kind::preset, rows, 2, {17});
}

}  // namespace

std::vector<GalleryView> importAlertViews() {
  return {
      {"toolkit-alert-ir", false, "", irAlert},
      {"toolkit-alert-ir-ready", false, "", irAlertReady},
      {"toolkit-alert-clone", false, "", cloneAlert},
      {"toolkit-alert-preset", false, "", presetAlert},
  };
}

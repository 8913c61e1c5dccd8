// The import alerts over an empty page, slid in: Import IR with a file
// still without a slot (Import greyed) and with every file placed, Import
// Clone, and Import Preset scrolled to its first chosen row.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelManagerCenter.h"
#include "runtime/Instance.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

namespace {

// The user slots as the device lists them: the named ones first, the rest
// empty; the alert's rows as the import shows them.
QStringList slotLabels(GalleryStage& stage, bool clone, const QStringList& named) {
  ZrModelManagerCenter& catalogue = stage.instance().singletons().get<ZrModelManagerCenter>();
  const int count = clone ? ZrModelManagerCenter::kUserCloneSlots : ZrModelManagerCenter::kUserIRSlots;
  if (clone) {
    catalogue.userCloneList.clear();
    for (int i = 0; i < count; ++i) catalogue.userCloneList.push_back({named.value(i)});
  } else {
    catalogue.userIRList.clear();
    for (int i = 0; i < count; ++i) catalogue.userIRList.push_back({named.value(i)});
  }
  return ImportAlertSheet::userSlotLabels(catalogue, clone);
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
  showAlert(stage, ImportAlertSheet::Kind::ir, slotLabels(stage, false, kIrNames), 3, {2});
}

void irAlertReady(GalleryStage& stage) {
  showAlert(stage, ImportAlertSheet::Kind::ir, slotLabels(stage, false, kIrNames), 3, {2, 5, 6});
}

void cloneAlert(GalleryStage& stage) {
  showAlert(stage, ImportAlertSheet::Kind::clone, slotLabels(stage, true, {"Plexi Crunch", "Tweed Edge"}), 2, {});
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

// The toolkit's alert sheets over an empty page, slid in: progress, save as
// (also with its slot menu open) and the renames of a preset, an IR and a
// clone, the name sheets also in Chinese and Japanese.

#include <memory>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "runtime/Observable.h"
#include "runtime/ui/Navigator.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"

namespace {

// Sets the instance's locale first and only then shows the empty page, so the page and the sheet
// built over it both read the chosen locale.
void onPage(GalleryStage& stage, const QString& locale) {
  stage.instance().locale().set(locale);
  stage.showEmptyPage();
}

void progress(GalleryStage& stage) {
  onPage(stage, "en_US");
  // The observable is made shared and handed to stage.keep instead of living in this stack frame,
  // because the alert is given *share and stays on screen after this function returns.
  auto share = std::make_shared<zr::Observable<double>>(0.0);
  stage.keep(share);
  ZrAlertWidget::getProgressAlert(stage.instance(), tr(stage, u"Import Preset"),
                                  tr(stage, u"Importing presetes, please wait..."), *share);
  // Set only after the alert is built, so the captured bar shows a value pushed through the
  // observable rather than its starting 0.0.
  share->set(62);
  // Gives the sheet its 500 to finish sliding in before the view is taken; every sheet step here
  // ends the same way.
  stage.run(500);
}

void save(GalleryStage& stage, const QString& locale, bool menuOpen) {
  onPage(stage, locale);
  // The returned route is used only in the open-menu case, where the slot field is looked up
  // inside its content.
  zr::Route* route =
      ZrAlertWidget::showPresetSaveWindow(stage.instance(), tr(stage, u"Save As"), "Crunch Lead", 17, {});
  stage.run(500);
  if (menuOpen) {
    // The slot field is found by its object name "slot" after the sheet has settled; the second
    // run lets the opened menu appear as well.
    route->content()->findChild<DropdownSearchField*>(QStringLiteral("slot"))->openMenu();
    stage.run(500);
  }
}

void renamePreset(GalleryStage& stage, const QString& locale) {
  onPage(stage, locale);
  ZrAlertWidget::showReNameAlert(stage.instance(), getPresetNumberWithIndex(17), tr(stage, u"Rename"), "Crunch Lead",
                                 "Rock", {});
  stage.run(500);
}

// A user IR or, with `clone`, a user clone slot's rename.
void renameSlot(GalleryStage& stage, const QString& locale, bool clone) {
  onPage(stage, locale);
  if (clone) {
    ZrAlertWidget::getIRReName(stage.instance(), tr(stage, u"Clone file name"), tr(stage, u"Rename Clone"),
                               "Plexi Crunch", tr(stage, u"Clone file number"), "01", {});
  } else {
    ZrAlertWidget::getIRReName(stage.instance(), tr(stage, u"IR file name"), tr(stage, u"Rename IR"), "4x12 V30",
                               tr(stage, u"IR file number"), "3", {});
  }
  stage.run(500);
}

}  // namespace

// Each entry pairs a view name with the step that builds it. The locale and option variants bind
// their arguments in lambdas, while progress takes only the stage and is passed directly.
std::vector<GalleryView> sheetViews() {
  return {
      {"toolkit-sheet-progress", false, "", progress},
      {"toolkit-sheet-save", false, "", [](GalleryStage& stage) { save(stage, "en_US", false); }},
      {"toolkit-sheet-save-open", false, "", [](GalleryStage& stage) { save(stage, "en_US", true); }},
      {"toolkit-sheet-save-zh", false, "", [](GalleryStage& stage) { save(stage, "zh_CN", false); }},
      {"toolkit-sheet-save-ja", false, "", [](GalleryStage& stage) { save(stage, "ja_JP", false); }},
      {"toolkit-sheet-rename", false, "", [](GalleryStage& stage) { renamePreset(stage, "en_US"); }},
      {"toolkit-sheet-rename-zh", false, "", [](GalleryStage& stage) { renamePreset(stage, "zh_CN"); }},
      {"toolkit-sheet-rename-ja", false, "", [](GalleryStage& stage) { renamePreset(stage, "ja_JP"); }},
      {"toolkit-sheet-rename-ir", false, "", [](GalleryStage& stage) { renameSlot(stage, "en_US", false); }},
      {"toolkit-sheet-rename-ir-zh", false, "", [](GalleryStage& stage) { renameSlot(stage, "zh_CN", false); }},
      {"toolkit-sheet-rename-ir-ja", false, "", [](GalleryStage& stage) { renameSlot(stage, "ja_JP", false); }},
      {"toolkit-sheet-rename-clone", false, "", [](GalleryStage& stage) { renameSlot(stage, "en_US", true); }},
      {"toolkit-sheet-rename-clone-zh", false, "", [](GalleryStage& stage) { renameSlot(stage, "zh_CN", true); }},
      {"toolkit-sheet-rename-clone-ja", false, "", [](GalleryStage& stage) { renameSlot(stage, "ja_JP", true); }},
  };
}

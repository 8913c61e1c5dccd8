// The IR and clone imports' warnings as the running import shows them, in English.

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/Task/CLONE_ImportTask.h"
#include "common/Task/IR_ImportTask.h"
#include "common/Task/ImportDialogs.h"
#include "common/Task/ui/ImportDialogsUi.h"
#include "common/l10n/localizations.h"

namespace {

// A file that is not a WAV file: the import stops at it and asks.
void irFileError(GalleryStage& stage) {
  stage.showEmptyPage();
  zr::installImportDialogs(stage.instance());
  IR_ImportTask::create(stage.instance(), {3}, {QStringLiteral("Cab 4x12 V30.wav")}, {{1, 2, 3}},
                        {QStringLiteral("Cab 4x12 V30.wav")})
      ->importIR();
  stage.run(300);
}

// The warning after the device left four copies of a record unanswered.
void irTimeout(GalleryStage& stage) {
  stage.showEmptyPage();
  zr::installImportDialogs(stage.instance());
  const QString locale = stage.instance().locale().value();
  zr::ImportWarning warning;
  warning.content = zrTr(locale, u"Data transfer timeout. Please try again.");
  warning.title = zrTr(locale, u"Import IR");
  warning.confirmTitle = zrTr(locale, u"OK");
  warning.onConfirm = [] {};
  zr::ImportDialogs::of(stage.instance()).warn(std::move(warning));
  stage.run(300);
}

// A model the capture cannot turn into a clone (here: no device to capture for).
void cloneFileError(GalleryStage& stage) {
  stage.showEmptyPage();
  zr::installImportDialogs(stage.instance());
  CLONE_ImportTask::create(stage.instance(), {2}, {QStringLiteral("/models/Plexi Crunch.nam")},
                           {QStringLiteral("Plexi Crunch.nam")})
      ->importCLONE();
  stage.run(300);
}

}  // namespace

std::vector<GalleryView> importViews() {
  return {
      {"import-ir-file-error", false, "", irFileError},
      {"import-ir-timeout", false, "", irTimeout},
      {"import-clone-file-error", false, "", cloneFileError},
  };
}

// The toolkit's dialogs and toasts over an empty page, in English.

#include <memory>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "common/l10n/localizations.h"
#include "runtime/Observable.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"

namespace {

// Read from the instance at each call; each view text goes through zrTr with it.
QString locale(GalleryStage& stage) { return stage.instance().locale().value(); }

void warning(GalleryStage& stage) {
  stage.showEmptyPage();
  // The confirm action does nothing; only the confirm button's title is set in the options.
  DialogHelper::showWarningDialog(stage.instance(), zrTr(locale(stage), u"Data transfer timeout. Please try again."),
                                  [] {}, zrTr(locale(stage), u"Warning"),
                                  {.confirmTitle = zrTr(locale(stage), u"OK")});
}

void warningWithCancel(GalleryStage& stage) {
  stage.showEmptyPage();
  // Unlike the plain warning, this one sets onCancel and no confirm title.
  DialogHelper::showWarningDialog(stage.instance(), zrTr(locale(stage), u"Are you sure to overwrite the selected preset?"),
                                  [] {}, zrTr(locale(stage), u"Paste"), {.onCancel = [] {}});
}

void loading(GalleryStage& stage) {
  stage.showEmptyPage();
  DialogHelper::showLoading(stage.instance(), zrTr(locale(stage), u"Loading data..."));
  stage.run(500);  // the spinner a little way into its turn
}

void progress(GalleryStage& stage) {
  stage.showEmptyPage();
  // The dialog is passed both observables; the stage keeps them so they outlive this function for
  // as long as the dialog can read them.
  auto share = std::make_shared<zr::Observable<double>>(0.0);
  auto message = std::make_shared<zr::Observable<QString>>();
  stage.keep(share);
  stage.keep(message);
  DialogHelper::linearProgressDialog(stage.instance(), *share, *message,
                                     zrTr(locale(stage), u"Updating, please keep the device connected and do not shut down"));
  // Set after the dialog opens, so it shows the change; the 16 ms run is one stage step to let the
  // dialog repaint.
  share->set(0.456);
  message->set(QStringLiteral("45.6%"));
  stage.run(16);
}

void prompt(GalleryStage& stage) {
  stage.showEmptyPage();
  DialogHelper::textPromptDialog(
      stage.instance(), [] {},
      zrTr(locale(stage), u"The selected locations are already more than the preset files your selected."),
      zrTr(locale(stage), u"Warning"));
}

// A toast at the top of its rise (one second in).
void toast(GalleryStage& stage, const QString& text, ToastMessageType type) {
  stage.showEmptyPage();
  // The 1000 ms run that follows catches the toast one second into its rise.
  Toast::showToast(stage.instance(), text, type);
  stage.run(1000);
}

}  // namespace

// Every view here passes false and an empty device name, and each starts from its own empty page.
std::vector<GalleryView> dialogViews() {
  return {
      {"dialog-warning", false, "", warning},
      {"dialog-warning-cancel", false, "", warningWithCancel},
      {"dialog-loading", false, "", loading},
      {"dialog-progress", false, "", progress},
      {"dialog-prompt", false, "", prompt},
      {"toast-success", false, "",
       [](GalleryStage& stage) { toast(stage, zrTr(locale(stage), u"Copy Success"), ToastMessageType::success); }},
      {"toast-warning", false, "",
       [](GalleryStage& stage) { toast(stage, zrTr(locale(stage), u"System Overload"), ToastMessageType::warning); }},
      {"toast-delete", false, "",
       [](GalleryStage& stage) {
         toast(stage, zrTr(locale(stage), u"Delete Preset Finished!"), ToastMessageType::delete_);
       }},
  };
}

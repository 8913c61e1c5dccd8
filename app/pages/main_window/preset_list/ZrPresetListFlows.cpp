// The preset flows of the librarian panel: delete, paste, export and import.
#include <QDebug>
#include <QFileInfo>

#include <algorithm>

#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrPrstDecoder.h"
#include "model/preset_batch/ZrModelUploadCenter.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "runtime/Instance.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

// Shown in four places: when a picked file fails the import checks, when no picked file decodes,
// when the only usable files need IR files and the user cancels, and when the device rejects an
// operate job.
constexpr const char16_t* kWrongFile =
    u"Wrong preset file. Please check the preset file type or make sure this file is compatible with your device. ";
constexpr const char16_t* kTimeout = u"Data transfer timeout. Please try again.";
// warnUnwrittenExport fills %1 with the failed-write count for two or more; a count of one gets
// its own singular sentence.
constexpr const char16_t* kWritesFailed = u"%1 preset files could not be written.";

// Asks with "Cancel" (which does nothing) and "Continue".
void confirm(zr::Instance& instance, const char16_t* title, const char16_t* message, std::function<void()> onContinue) {
  const QString locale = instance.locale().value();
  WarningDialogOptions options;
  // Cancel gets an empty handler, so it only dismisses; onContinue runs only from Continue, and
  // cancelling drops the whole flow that asked.
  options.onCancel = [] {};
  DialogHelper::showWarningDialog(instance, zrTr(locale, message), std::move(onContinue), zrTr(locale, title),
                                  std::move(options));
}

}  // namespace

QString ZrPresetListWidget::subjectOf(const std::vector<ZrPresetPick>& presets) const {
  const QString locale = instance_.locale().value();
  const ZrModelPresetControl* m = model();
  // A name is given only for exactly one preset still found in the model. For example, a pick at
  // row 5 gives getPresetNumberWithIndex(5), a space, then that row's name. Several presets, a
  // preset no longer listed, or no model give a count such as "3 presets".
  const std::optional<int> row = presets.size() == 1 && m ? m->rowOf(presets.front()) : std::nullopt;
  if (!row) return zrTr(locale, u"%1 presets").arg(presets.size());
  return getPresetNumberWithIndex(*row) + QLatin1Char(' ') + m->presetList[static_cast<std::size_t>(*row)].name;
}

// Whichever way the dialog ends (cancel, close or continue), done unmarks the rows and redraws. On
// continue, done runs before onContinue, so the operation starts with the rows already drawn
// unmarked.
void ZrPresetListWidget::askAbout(const std::vector<ZrPresetPick>& presets, const char16_t* title,
                                  const char16_t* message, std::function<void()> onContinue) {
  const QString locale = instance_.locale().value();
  QPointer<ZrPresetListWidget> self = this;
  // The rows asked about are the rows drawn marked until the question goes.
  const auto done = [self] {
    // The empty check lets done run more than once, through more than one handler, while clearing
    // and redrawing only once.
    if (!self || self->asked_.empty()) return;
    self->asked_.clear();
    self->rebuild();
  };
  WarningDialogOptions options;
  options.onCancel = done;
  options.onClose = done;
  options.subject = subjectOf(presets);
  // Set before rebuild so the redraw already draws these rows marked while the dialog is up.
  asked_ = presets;
  rebuild();
  DialogHelper::showWarningDialog(
      instance_, zrTr(locale, message),
      [done, onContinue = std::move(onContinue)] {
        done();
        onContinue();
      },
      zrTr(locale, title), std::move(options));
}

// Removes the route only while it is still active, but always clears the pointer. It can be called
// on an empty or already closed route, and the next open starts from null.
void ZrPresetListWidget::closeRoute(QPointer<zr::Route>& route) {
  if (route && route->isActive()) route->remove();
  route.clear();
}

void ZrPresetListWidget::openProgress(const QString& title, const QString& message) {
  // Reset before the alert opens, and any earlier progress alert is closed, so one progress alert
  // is open at a time and it starts from zero.
  progress_.set(0.0);
  closeRoute(progressRoute_);
  progressRoute_ = ZrAlertWidget::getProgressAlert(instance_, title, message, progress_);
}

// ---- delete -------------------------------------------------------------------------------------

void ZrPresetListWidget::deletePreset(int index) { deletePresets(picksAt({index})); }

void ZrPresetListWidget::deletePresets(const std::vector<ZrPresetPick>& presets) {
  // An empty selection asks nothing and sends nothing.
  if (presets.empty()) return;
  QPointer<ZrPresetListWidget> self = this;
  askAbout(presets, u"Delete", u"Are you sure to clear the selected preset?", [self, presets] {
    if (!self) return;
    ZrPresetListWidget& panel = *self;
    if (ZrModelPresetControl* m = panel.model()) {
      for (const ZrPresetPick& preset : presets) {
        // Styles are cleared in the model before the device answers, so the rows draw blank at
        // once. A pick whose row can no longer be found is skipped here but still goes to the
        // delete job. onOperatePublished reloads the list on a timeout or rejection.
        if (const std::optional<int> p = m->rowOf(preset)) m->presetList[static_cast<std::size_t>(*p)].style.clear();
      }
    }
    // Deleted, they are no longer chosen for anything else.
    panel.untick(presets);
    if (PresetListSourceController* c = panel.controller()) c->listModels.refresh();
    // Kept in deleteJob_ so onOperatePublished can tell this job's publications from the import
    // job's by address.
    panel.deleteJob_ = ZrModelUploadCenter::of(panel.instance_).addOperateTask(presets, ZrModelOperate::kDeleteCmd);
    panel.deleteJob_->startOperate();
    const QString locale = panel.instance_.locale().value();
    panel.openProgress(zrTr(locale, u"Delete"), zrTr(locale, u"Deleting presets, please wait..."));
  });
}

// ---- paste --------------------------------------------------------------------------------------

void ZrPresetListWidget::pastePerset(int position) { pastePerset(model() ? model()->pickAt(position) : ZrPresetPick{}); }

void ZrPresetListWidget::pastePerset(ZrPresetPick target) {
  ZrModelPresetControl* model = this->model();
  if (!model) return;
  // The copied preset as shown now, with the one pasted over.
  const ZrPresetPick source = model->pickAt(model->copyPresetIndex);
  QPointer<ZrPresetListWidget> self = this;
  // Target and source are captured as picks, not rows, so they still name the same presets if the
  // list moves while the question is open.
  askAbout({target}, u"Paste", u"Are you sure to overwrite the selected preset?", [self, target, source] {
    if (!self) return;
    ZrModelPresetControl* m = self->model();
    if (!m) return;
    // Told only once the paste went out: nothing copied any more, nothing
    // sent, or a paste given up has no success to tell.
    m->copyPreset(target, source, [self](std::optional<int> row) {
      if (!self || !row) return;
      if (PresetListSourceController* c = self->controller()) c->listModels.refresh();
      ExToast{zrTr(self->instance_.locale().value(), u"Paste Success")}.showToast(self->instance_);
      // The preset played when the paste went out is read again: it may be
      // the one pasted over.
      const ZrModelPresetControl* pasted = self->model();
      const ZrPresetPick played = pasted ? pasted->playingPick() : ZrPresetPick{};
      // The read waits kPasteReadDelayMs and its handle is kept in pasteRead_. The timer checks
      // self again, since the panel may be gone when it fires.
      self->pasteRead_ = self->instance_.timers().oneShot(kPasteReadDelayMs, [self, played] {
        if (ZrModelPresetControl* model = self ? self->model() : nullptr) model->readPreset(played);
      });
    });
    // Issued right after the copy request and before its answer: the list models are pointed at
    // presetList again and redrawn, and the callback refreshes once more on success.
    if (PresetListSourceController* c = self->controller()) {
      c->listModels.set(&m->presetList);
      c->listModels.refresh();
    }
  });
}

// ---- export -------------------------------------------------------------------------------------

void ZrPresetListWidget::startExport(const std::vector<int>& positions) { exportPresets(picksAt(positions)); }

void ZrPresetListWidget::exportPresets(const std::vector<ZrPresetPick>& presets) {
  ZrModelPresetControl* m = model();
  if (!m || presets.empty()) return;
  // Only a current preset whose edited flag is exactly 1 triggers the save question. Without a
  // current preset, or with any other flag value, export starts at once.
  if (!m->currentPreset || m->currentPreset->edited != 1) {
    startExportSon(presets);
    return;
  }
  // The edits saved are those of the preset shown as current while the
  // user is asked.
  const ZrPresetPick played = controller() ? controller()->shownCurrent() : m->pickAt(m->currentPresetIndex);
  QPointer<ZrPresetListWidget> self = this;
  confirm(instance_, u"Save", u"Previous preset has been changed, do you want to save the preset?",
          [self, presets, played] {
            if (!self) return;
            // If the current preset has gone by the time the user continues, nothing is saved, but
            // the export still starts.
            if (ZrModelPresetControl* model = self->model(); model && model->currentPreset)
              model->saveEditedPreset(played);
            self->startExportSon(presets);
          });
}

void ZrPresetListWidget::startExportSon(const std::vector<ZrPresetPick>& presets) {
  // The spinner stays up while the folder picker is open and is closed when the picker answers,
  // before the job is created.
  closeRoute(loadingRoute_);
  loadingRoute_ = DialogHelper::showLoading(instance_);
  QPointer<ZrPresetListWidget> self = this;
  instance_.filePicker().pickFolder(zrTr(instance_.locale().value(), u"Export Preset"),
                                    [self, presets](const QString& folder) {
                                      if (!self) return;
                                      closeRoute(self->loadingRoute_);
                                      // An empty folder means the pick was cancelled, so no job is
                                      // created and no progress alert opens.
                                      if (folder.isEmpty()) return;
                                      self->exportJob_ = ZrModelUploadCenter::of(self->instance_).addUploadTask(presets);
                                      self->exportJob_->savePath = folder;
                                      self->exportJob_->startGetPresets();
                                      const QString locale = self->instance_.locale().value();
                                      self->openProgress(zrTr(locale, u"Export Preset"),
                                                         zrTr(locale, u"Exporting presets, please wait..."));
                                    });
}

void ZrPresetListWidget::onExportPublished(const ZrModelExport& published) {
  // Publications from any other export job are ignored by comparing addresses with exportJob_.
  if (&published != exportJob_.get()) return;
  ZrModelExport& job = *exportJob_;
  const QString locale = instance_.locale().value();
  // Checked in this order: timeout, given up, all done, otherwise progress. On completion, failed
  // writes win over success. For example, failedWrites 2 opens "2 preset files could not be
  // written." With no failures, the toast appears only if some file was written.
  if (job.state == ZrModelExport::kTimedOut) {
    progress_.set(0.0);
    ExToast{zrTr(locale, kTimeout)}.showWarningToast(instance_);
    closeRoute(progressRoute_);
  } else if (job.state == ZrModelExport::kGivenUp) {
    // The list's gate has told the user.
    progress_.set(0.0);
    closeRoute(progressRoute_);
  } else if (job.checkExportAllDone()) {
    progress_.set(0.0);
    closeRoute(progressRoute_);
    if (job.failedWrites > 0) {
      warnUnwrittenExport(job.failedWrites);
    } else if (!job.noFileWritten) {
      ExToast{zrTr(locale, u"Export Finished.")}.showToast(instance_);
    }
  } else {
    progress_.set(job.progressPercent());
  }
}

void ZrPresetListWidget::warnUnwrittenExport(int count) {
  const QString locale = instance_.locale().value();
  const QString text =
      count == 1 ? zrTr(locale, u"1 preset file could not be written.") : zrTr(locale, kWritesFailed).arg(count);
  WarningDialogOptions options;
  options.confirmTitle = zrTr(locale, u"OK");
  // An empty continue action: the dialog only informs and offers OK.
  DialogHelper::showWarningDialog(instance_, text, {}, zrTr(locale, u"Export Preset"), std::move(options));
}

// ---- import -------------------------------------------------------------------------------------

void ZrPresetListWidget::importPreset() { importPreset(picksAt(selectedRows_)); }

void ZrPresetListWidget::importPreset(const std::vector<ZrPresetPick>& proposed) {
  QPointer<ZrPresetListWidget> self = this;
  // proposed comes from selectedRows_ when the menu opened and becomes the import sheet's
  // preselection. An empty path list ends the flow quietly.
  importPresetPaths([self, proposed](const QStringList& paths) {
    if (self && !paths.isEmpty()) self->classifyImport(paths, proposed);
  });
}

void ZrPresetListWidget::importPresetPaths(std::function<void(const QStringList&)> done) {
  closeRoute(loadingRoute_);
  loadingRoute_ = DialogHelper::showLoading(instance_);
  QPointer<ZrPresetListWidget> self = this;
  zr::FilePicker::Request request;
  request.title = zrTr(instance_.locale().value(), u"Import Preset");
  request.extensions = {QStringLiteral("prst")};
  request.multiple = true;
  instance_.filePicker().pickFiles(request, [self, done = std::move(done)](const QStringList& chosen) {
    if (!self) return;
    // The spinner stays up through the checks, which read every file.
    if (chosen.isEmpty()) {
      closeRoute(self->loadingRoute_);
      done({});
      return;
    }
    for (const QString& path : chosen) {
      const QString name = QFileInfo(path).fileName();
      // Only a name with a dot whose last section is exactly "prst" passes. "a.b.prst" passes,
      // "A.PRST" fails because the comparison is case-sensitive, and "prst" alone fails.
      const bool prst = name.contains(QLatin1Char('.')) && name.section(QLatin1Char('.'), -1) == QLatin1String("prst");
      // Older-format files pass the check but cannot be imported: refused
      // here, before anything is overwritten.
      if (!prst || ZrModelPreset::checkFilePathisOldPresetVersion(path) != -1 ||
          !ZrModelPreset::checkData(self->instance_, path)) {
        closeRoute(self->loadingRoute_);
        const QString locale = self->instance_.locale().value();
        DialogHelper::textPromptDialog(self->instance_, {}, zrTr(locale, kWrongFile), zrTr(locale, u"Warning"));
        done({});
        return;
      }
    }
    closeRoute(self->loadingRoute_);
    QStringList kept;
    for (const QString& path : chosen) {
      // Dot-prefixed names are dropped only after passing the checks. A selection made only of
      // such files reaches done empty, and the flow ends silently.
      if (!QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) kept << path;
    }
    done(kept);
  });
}

QString ZrPresetListWidget::thirdPartyIrImportText(const QString& locale) {
  // Two sentences of the tables: a Latin full stop wants a space after it,
  // the Chinese and Japanese marks do not.
  const QString found =
      zrTr(locale, u"The presets you selected contain 3rd party IR files, which won't be imported with the presets.");
  const QString needed =
      zrTr(locale, u"You need to import the IR files manually after importing presets, or the unit may be muted.");
  // For example, an English first sentence ending in "." gets a space before the second. A table
  // ending in another mark is joined directly.
  return found.endsWith(QLatin1Char('.')) ? found + QLatin1Char(' ') + needed : found + needed;
}

void ZrPresetListWidget::classifyImport(const QStringList& paths, const std::vector<ZrPresetPick>& proposed) {
  const QString locale = instance_.locale().value();
  // Too many files are refused outright before any file is decoded.
  if (paths.size() > kMaxImportFiles) {
    DialogHelper::textPromptDialog(instance_, {}, zrTr(locale, u"The number of files imported into preset cannot exceed 240"),
                                   zrTr(locale, u"Warning"));
    return;
  }
  QStringList good;
  QStringList irList;
  for (const QString& path : paths) {
    // checkFilePath returns -2 for a preset using an IR in a user slot, 0 or more for usable, and
    // -1 for unreadable. Unreadable files are dropped silently unless nothing else remains.
    const int v = checkFilePath(path);
    if (v == -2) irList << path;
    if (v >= 0) good << path;
  }
  if (good.isEmpty() && irList.isEmpty()) {
    WarningDialogOptions options;
    options.confirmTitle = zrTr(locale, u"OK");
    DialogHelper::showWarningDialog(instance_, zrTr(locale, kWrongFile), {}, zrTr(locale, u"Import Preset"),
                                    std::move(options));
    return;
  }
  if (irList.isEmpty()) {
    importFilePaths(good, proposed);
    return;
  }
  // For example, with good a.prst, IR-using b.prst and unreadable c.prst, the files are sorted by
  // path. Continue imports a and b, while Cancel imports only a. If every usable file needs IR
  // files, Cancel shows the wrong-file toast instead.
  QStringList full = good + irList;
  std::sort(full.begin(), full.end());
  QPointer<ZrPresetListWidget> self = this;
  WarningDialogOptions options;
  options.onCancel = [self, good, proposed] {
    if (!self) return;
    if (!good.isEmpty()) {
      self->importFilePaths(good, proposed);
    } else {
      ExToast{zrTr(self->instance_.locale().value(), kWrongFile)}.showWarningToast(self->instance_);
    }
  };
  DialogHelper::showWarningDialog(
      instance_, thirdPartyIrImportText(locale),
      [self, full, proposed] {
        if (self) self->importFilePaths(full, proposed);
      },
      zrTr(locale, u"Import Preset"), std::move(options));
}

int ZrPresetListWidget::checkFilePath(const QString& path) const {
  // -1 when the file does not decode or its blocks do not read.
  const ZrPrstDecoder::Result decoded = ZrPrstDecoder::decodeFile(path, ZrPrstDecoder::instanceDecompressor(instance_));
  if (!decoded.ok()) return -1;
  // Read apart from the current preset: a checked file never moves the
  // current preset's addressing.
  const ZrModelPresetControl* m = model();
  // The preset is built from the model's dimensions, or defaults without a model, so the slot
  // count used below matches the device when one is known.
  ZrModelPreset preset(m ? m->presetDimensions() : ZrPresetDimensions{});
  if (!preset.readData(decoded.blockList)) return -1;
  // A preset with no effect slot algorithm counts as usable with no IR.
  if (!preset.slot.effectSlotAlgro) return 0;
  return userSlotUse(*preset.slot.effectSlotAlgro, preset.dimensions.presetSlotCount).ir ? -2 : 0;
}

void ZrPresetListWidget::importFilePaths(const QStringList& paths, const std::vector<ZrPresetPick>& proposed) {
  QPointer<ZrPresetListWidget> self = this;
  // Any open location sheet is closed first, so one import sheet is open at a time.
  closeRoute(locationRoute_);
  // The sheet lists the presets as they are shown now: a row chosen there
  // names the preset it showed, wherever the list has it by then.
  ZrModelPresetControl* m = model();
  std::vector<ZrPresetPick> shown;
  if (m) {
    // shown is a snapshot of the rows' numbers now. The sheet answers with row positions into this
    // snapshot, and a position outside it becomes an empty pick.
    for (const ZrPresetListModel& row : m->presetList) shown.push_back(ZrPresetPick{row.number});
  }
  std::vector<int> preselected;
  for (const ZrPresetPick& preset : proposed) {
    // Proposed presets no longer found in the list are simply not preselected.
    if (const std::optional<int> row = rowOfPick(preset)) preselected.push_back(*row);
  }
  locationRoute_ = ZrAlertWidget::getImprtAlert(
      instance_, preselected, paths, [self, paths, shown](const std::vector<int>& locations) {
        if (!self) return;
        std::vector<ZrPresetPick> presets;
        for (const int location : locations) {
          presets.push_back(location >= 0 && location < static_cast<int>(shown.size())
                                ? shown[static_cast<std::size_t>(location)]
                                : ZrPresetPick{});
        }
        const QString locale = self->instance_.locale().value();
        self->openProgress(zrTr(locale, u"Importing presetes, please wait..."), zrTr(locale, u"Import Preset Tip"));
        // The import starts kImportDelayMs after the progress alert opens. The timer handle is
        // kept in importDelay_, and self is checked again when it fires.
        self->importDelay_ = self->instance_.timers().oneShot(kImportDelayMs, [self, presets, paths] {
          if (self) self->startImport(presets, paths);
        });
      });
  // Runs as soon as the sheet opens, not when a location is chosen, so the proposed rows are
  // unticked even if the sheet is dismissed.
  untick(proposed);
}

void ZrPresetListWidget::startImport(const std::vector<ZrPresetPick>& presets, const QStringList& paths) {
  importJob_ = ZrModelUploadCenter::of(instance_).addOperateTask(presets, ZrModelOperate::kImportCmd);
  // The paths go to the job in the order they arrived here, alongside the picks from the sheet.
  importJob_->presetFiles = std::vector<QString>(paths.begin(), paths.end());
  importJob_->startOperate();
}

// ---- import and delete publications ---------------------------------------------------------------

void ZrPresetListWidget::onOperatePublished(const ZrModelOperate& published) {
  // One handler serves both jobs. An address match decides which job this is, and any other job is
  // ignored.
  const bool isImport = &published == importJob_.get();
  if (!isImport && &published != deleteJob_.get()) return;
  ZrModelOperate& job = isImport ? *importJob_ : *deleteJob_;
  ZrModelPresetControl* m = model();
  const QString locale = instance_.locale().value();
  // The engine renamed the confirmed rows.
  if (PresetListSourceController* c = controller()) c->listModels.refresh();
  if (job.state == ZrModelOperate::kGivenUp) {
    // Its row held another preset once the list was known again: the
    // list's gate has told the user, and the rows are the device's.
    progress_.set(0.0);
    closeRoute(progressRoute_);
    // Only an import has a location sheet to close.
    if (isImport) closeRoute(locationRoute_);
  } else if (job.state == ZrModelOperate::kTimedOut || job.state == ZrModelOperate::kRejected) {
    progress_.set(0.0);
    closeRoute(progressRoute_);
    // A timeout shows the timeout toast and a rejection shows the wrong-file toast. Either way the
    // whole list is read again, because rows were renamed or blanked ahead of the device's answer.
    ExToast{zrTr(locale, job.state == ZrModelOperate::kTimedOut ? kTimeout : kWrongFile)}.showWarningToast(instance_);
    // Rows named or blanked ahead of the device's answer: read them again.
    if (m) m->startLoadPresetList();
  } else if (job.checkAllDone()) {
    progress_.set(0.0);
    closeRoute(progressRoute_);
    // A finished import closes the sheet and asks the device for the current preset, with no
    // toast. A finished delete shows the delete toast.
    if (isImport) {
      qInfo().noquote() << "checkAllDone";
      closeRoute(locationRoute_);
      if (m) m->requestCurretPerset();
    } else {
      ExToast{zrTr(locale, u"Delete Preset Finished!")}.showDeleteToast(instance_);
    }
  } else {
    progress_.set(job.progressPercent());
  }
}

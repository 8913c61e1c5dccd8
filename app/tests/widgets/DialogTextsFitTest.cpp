// Every sheet and dialog of the toolkit, opened as the application opens it
// in each of its languages, cuts none of its texts: the walk over a window
// that the language switch uses, over the dialog once it has slid in.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../support/ShownTexts.h"
#include "WindowFixture.h"
#include "common/l10n/localizations.h"
#include "model/ZrCommonHelpers.h"
#include "runtime/Observable.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/DialogHelper.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

struct DialogTextsFit : WindowFixture {
  QString tr(const char16_t* key) const { return zrTr(instance.locale().value(), key); }

  // What the progress sheet (0 to 100) and the progress dialog (0 to 1)
  // follow.
  zr::Observable<double> percent{45.0};
  zr::Observable<double> share{0.45};
  zr::Observable<QString> message{QStringLiteral("45%")};
};

// The rows of an import alert: the slots holding a name, then the empty ones
// by their numbers.
QStringList slotRows(const QStringList& named, int count) {
  QStringList rows = named;
  for (int slot = static_cast<int>(named.size()); slot < count; ++slot) rows << QString::asprintf("%02d", slot + 1);
  return rows;
}

zr::Route* importAlert(DialogTextsFit& t, ImportAlertSheet::Kind kind, QStringList rows, int files) {
  return AlertSheet::show(t.instance, new ImportAlertSheet(t.instance, kind, std::move(rows), files, {0}, {}), true);
}

struct OpenedDialog {
  const char* name;
  std::function<zr::Route*(DialogTextsFit&)> open;
};

const std::vector<OpenedDialog> kEveryDialog{
    {"Rename preset",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::showReNameAlert(t.instance, getPresetNumberWithIndex(17), t.tr(u"Rename"), "Crunch Lead",
                                             "Rock", {});
     }},
    {"Rename IR",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getIRReName(t.instance, t.tr(u"IR file name"), t.tr(u"Rename IR"), "4x12 V30",
                                         t.tr(u"IR file number"), "03", {});
     }},
    {"Rename Clone",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getIRReName(t.instance, t.tr(u"Clone file name"), t.tr(u"Rename Clone"), "Plexi Crunch",
                                         t.tr(u"Clone file number"), "01", {});
     }},
    {"Save As",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::showPresetSaveWindow(t.instance, t.tr(u"Save As"), "Crunch Lead", 17, {});
     }},
    {"progress sheet",
     [](DialogTextsFit& t) {
       return ZrAlertWidget::getProgressAlert(t.instance, t.tr(u"Import Preset"),
                                              t.tr(u"Importing presetes, please wait..."), t.percent);
     }},
    {"Import IR location",
     [](DialogTextsFit& t) {
       return importAlert(t, ImportAlertSheet::Kind::ir, slotRows({"4x12 V30", "2x12 Blue"}, 20), 3);
     }},
    {"Import Clone location",
     [](DialogTextsFit& t) {
       return importAlert(t, ImportAlertSheet::Kind::clone, slotRows({"Plexi Crunch"}, 10), 2);
     }},
    {"Import Preset location",
     [](DialogTextsFit& t) {
       QStringList rows;
       for (int i = 0; i < 240; ++i) rows << getPresetNumberWithIndex(i) + QStringLiteral("     Crunch Lead");
       return importAlert(t, ImportAlertSheet::Kind::preset, rows, 2);
     }},
    {"warning",
     [](DialogTextsFit& t) {
       return DialogHelper::showWarningDialog(t.instance, t.tr(u"Data transfer timeout. Please try again."), {},
                                              t.tr(u"Warning"), {.confirmTitle = t.tr(u"OK")});
     }},
    {"warning with Cancel",
     [](DialogTextsFit& t) {
       return DialogHelper::showWarningDialog(
           t.instance, t.tr(u"Previous preset has been changed, do you want to save the preset?"), {}, t.tr(u"Save"),
           {.onCancel = [] {}});
     }},
    {"text prompt",
     [](DialogTextsFit& t) {
       return DialogHelper::textPromptDialog(
           t.instance, {},
           t.tr(u"Wrong preset file. Please check the preset file type or make sure this file is compatible with "
                u"your device. "),
           t.tr(u"Warning"));
     }},
    {"progress dialog",
     [](DialogTextsFit& t) {
       return DialogHelper::linearProgressDialog(
           t.instance, t.share, t.message, t.tr(u"Updating, please keep the device connected and do not shut down"));
     }},
    {"loading dialog",
     [](DialogTextsFit& t) { return DialogHelper::showLoading(t.instance, t.tr(u"Loading data...")); }},
};

TEST_F(DialogTextsFit, EverySheetAndDialogCutsNoTextInAnyLanguage) {
  for (const char* locale : {"en_US", "zh_CN", "ja_JP"}) {
    instance.locale().set(QString::fromLatin1(locale));
    for (const OpenedDialog& dialog : kEveryDialog) {
      SCOPED_TRACE(std::string(dialog.name) + ", " + locale);
      zr::Route* route = dialog.open(*this);
      clock.advance(AlertSheet::kSlideMs);
      ASSERT_FALSE(zr::test::shownTexts(*route->content()).empty()) << "the walk must see the dialog's texts";
      const QStringList cut = zr::test::cutTexts(navigator);
      EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
      route->remove();
    }
  }
  EXPECT_EQ(navigator.routeCount(), 1);
}

}  // namespace

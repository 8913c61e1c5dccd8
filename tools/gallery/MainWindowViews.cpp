// The main window while a device is connected, as the program shows it on
// the native library's virtual device: the connection page finds it, loads
// the device's state and shows the main page with the preset librarian. The librarian's states are reached as a user reaches them.

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include "GalleryStage.h"
#include "GalleryViews.h"
#include "SharedViewSteps.h"
#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "main/main.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "runtime/DialogSeam.h"
#include "runtime/Instance.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"
#include "widgets/ui/toggle_button.h"
#include "services/ui/ServiceRegistrant.h"
#include "widgets/common/ui/ZrTextField.h"

ZrPresetListWidget* showConnected(GalleryStage& stage, QSize size) {
  zr::Instance& instance = stage.instance();
  // The program opens at the size it stored last.
  instance.preferences().setWindowSize(size.width(), size.height());
  instance.preferences().setFirstInstallation(false);
  registerMainWindowServices(instance, stage.window());
  QWidget* root = zrMain(instance);
  stage.host(root);
  stage.window().resize(size);
  ZrPresetListWidget* list = nullptr;
  for (int i = 0; i < 150 && !(list = root->findChild<ZrPresetListWidget*>()); ++i) stage.run(100);
  stage.run(500);
  return list;
}

namespace {

// The device reports unsaved edits of its current preset.
void markModified(GalleryStage& stage) {
  ZrModelPresetControl& model = stage.instance().singletons().get<ZrModelPresetControl>();
  if (model.currentPreset) model.currentPreset->edited = 1;
  stage.instance().eventBus().fire(ZrMessageNoticeEvent(ZrModelPresetControl::kEditedType));
  stage.run(100);
}

void click(QWidget* widget, QPointF at, Qt::MouseButton button) {
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

void rightClick(QWidget* row, QPointF at) { click(row, at, Qt::RightButton); }

// Ticks `rows` in manage mode.
void tick(GalleryStage& stage, ZrPresetListWidget& list, std::initializer_list<int> rows) {
  stage.instance().controllers().find<PresetListSourceController>().manageMode.set(true);
  for (int p : rows) list.onRowTap(p, Qt::NoModifier);
  stage.run(100);
}

void showIrTab(GalleryStage& stage) {
  stage.instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
  stage.run(100);
}

GalleryView connected(const char* name, std::function<void(GalleryStage&, ZrPresetListWidget&)> then,
                      QSize size = {GalleryStage::kWidth, GalleryStage::kHeight}) {
  return {QString::fromLatin1(name), true, QStringLiteral("virtual"), [then, size](GalleryStage& stage) {
            ZrPresetListWidget* list = showConnected(stage, size);
            if (list && then) then(stage, *list);
          }};
}

// On a device that makes every move but never echoes it: a row dragged to
// the top, and `then` (another row clicked at once); what waits is held
// under the busy cover while the list is read again, when `underCover`
// runs.
GalleryView readAgain(const char* name, const char* locale,
                      std::function<void(GalleryStage&, ZrPresetListWidget&)> then,
                      std::function<void(GalleryStage&, ZrPresetListWidget&)> underCover = {}) {
  return {QString::fromLatin1(name), true, QStringLiteral("virtual-lost-echoes"),
          [locale, then, underCover](GalleryStage& stage) {
            ZrPresetListWidget* list = showConnected(stage, {GalleryStage::kWidth, GalleryStage::kHeight});
            if (!list) return;
            stage.instance().locale().set(QString::fromLatin1(locale));
            stage.run(100);
            list->onReorder(5, 0);
            stage.run(100);
            then(stage, *list);
            // The move's echo never comes: what was asked after it waits,
            // under the cover, until the list has been read again.
            stage.run(1000);
            if (underCover) underCover(stage, *list);
          }};
}

void clickRow(GalleryStage&, ZrPresetListWidget& list) { list.onRowTap(3, Qt::NoModifier); }

// A question in `locale` as the librarian asks it, its lines balanced.
GalleryView question(const char* name, const char* locale, std::function<void(GalleryStage&, ZrPresetListWidget&)> ask) {
  return connected(name, [locale, ask](GalleryStage& stage, ZrPresetListWidget& list) {
    stage.instance().locale().set(QString::fromLatin1(locale));
    stage.run(100);
    ask(stage, list);
  });
}

// Row 5 copied (its toast gone), then pasted over row 2 from its menu.
void askPaste(GalleryStage& stage, ZrPresetListWidget& list) {
  list.onRowOperate(PsOperate::copyPreset, 5);
  stage.run(2500);
  list.onRowOperate(PsOperate::pastePreset, 2);
  stage.run(400);
}

// Rows 2 to 4 ticked in manage mode, then the toolbar's Delete.
void askDeleteTicked(GalleryStage& stage, ZrPresetListWidget& list) {
  tick(stage, list, {2, 3, 4});
  list.toolbarButton(QStringLiteral("Delete"))->click();
  stage.run(400);
}

// Delete from row 6's menu, while another preset is the current one.
void askDeleteRow(GalleryStage& stage, ZrPresetListWidget& list) {
  list.onRowOperate(PsOperate::DeletePreset, 6);
  stage.run(400);
}

// The played preset edited, then another row clicked.
void askSave(GalleryStage& stage, ZrPresetListWidget& list) {
  markModified(stage);
  list.onRowTap(4, Qt::NoModifier);
  stage.run(400);
}

// A click where the row is drawn, given to whatever the window shows there.
void clickWhereRowIs(GalleryStage& stage, ZrPresetListWidget& list, int row) {
  QWidget* window = &stage.window();
  const QPoint at = list.rowAt(row)->mapTo(window, list.rowAt(row)->nameRect().center());
  if (QWidget* under = window->childAt(at)) click(under, under->mapFrom(window, at), Qt::LeftButton);
}

}  // namespace

std::vector<GalleryView> mainWindowViews() {
  return {
      connected("main-window-connected",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  list.onRowTap(2, Qt::NoModifier);
                  stage.run(600);
                }),
      connected("main-window-2000x1200", {}, QSize(2000, 1200)),
      connected("preset-list-modified", [](GalleryStage& stage, ZrPresetListWidget&) { markModified(stage); }),
      connected("preset-list-search",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  list.searchField()->setText(QStringLiteral("Lead"));
                  stage.run(100);
                }),
      connected("preset-list-manage",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  stage.instance().controllers().find<PresetListSourceController>().manageMode.set(true);
                  for (int p : {1, 3, 4}) list.onRowTap(p, Qt::NoModifier);
                  stage.run(100);
                }),
      connected("preset-list-context-menu",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  list.onRowOperate(PsOperate::copyPreset, 5);
                  stage.run(2500);  // the toast has gone
                  rightClick(list.rowAt(3), list.rowAt(3)->nameRect().center());
                  stage.run(400);
                }),
      connected("preset-list-rename",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  list.rowAt(3)->rename();
                  stage.run(600);
                }),
      connected("preset-list-save-prompt",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  markModified(stage);
                  list.onRowTap(4, Qt::NoModifier);
                  stage.run(400);
                }),
      connected("preset-import-locations",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  tick(stage, list, {3, 4});
                  list.importFilePaths({QStringLiteral("a.prst"), QStringLiteral("b.prst"), QStringLiteral("c.prst")},
                                       list.menuPresetsOn(stage.instance().singletons().get<ZrModelPresetControl>().pickAt(3)));
                  stage.run(600);
                }),
      question("preset-paste-question", "en_US", askPaste),
      question("preset-paste-question-ja", "ja_JP", askPaste),
      question("preset-paste-question-zh", "zh_CN", askPaste),
      question("preset-list-save-prompt-ja", "ja_JP", askSave),
      question("preset-list-save-prompt-zh", "zh_CN", askSave),
      question("preset-delete-confirm", "en_US", askDeleteTicked),
      question("preset-delete-confirm-ja", "ja_JP", askDeleteTicked),
      question("preset-delete-confirm-zh", "zh_CN", askDeleteTicked),
      question("preset-delete-question", "en_US", askDeleteRow),
      question("preset-delete-question-ja", "ja_JP", askDeleteRow),
      question("preset-delete-question-zh", "zh_CN", askDeleteRow),
      connected("preset-batch-progress",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  tick(stage, list, {2, 3, 4});
                  list.progress().set(40.0);
                  ZrAlertWidget::getProgressAlert(stage.instance(), zrTr(stage.instance().locale().value(), u"Delete"),
                                                  zrTr(stage.instance().locale().value(), u"Deleting presets, please wait..."),
                                                  list.progress());
                  stage.run(600);
                }),
      connected("preset-export-ir-question",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  const QString locale = stage.instance().locale().value();
                  list.progress().set(33.0);
                  ZrAlertWidget::getProgressAlert(stage.instance(), zrTr(locale, u"Export Preset"),
                                                  zrTr(locale, u"Exporting presets, please wait..."), list.progress());
                  stage.run(500);
                  // What the export engine asks through the dialogs' seam.
                  stage.instance().singletons().get<zr::DialogSeam>().ask(
                      zrTr(locale, u"Export Preset"),
                      zrTr(locale, u"The presets you selected contain 3rd party IR files, which won't be exported."), {}, {});
                  stage.run(400);
                }),
      connected("preset-export-not-written",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  list.warnUnwrittenExport(1);
                  stage.run(400);
                }),
      connected("preset-export-not-written-ja",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  stage.instance().locale().set(QStringLiteral("ja_JP"));
                  stage.run(100);
                  list.warnUnwrittenExport(2);
                  stage.run(400);
                }),
      readAgain("preset-list-cover", "en_US", clickRow),
      readAgain("preset-list-cover-ja", "ja_JP", clickRow),
      readAgain("preset-list-cover-zh", "zh_CN", clickRow),
      // The save question of a click on an edited preset, open when the
      // cover comes (a second drag waits for the first one's echo): it
      // stays above the cover.
      readAgain("preset-list-cover-question", "en_US",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  markModified(stage);
                  clickRow(stage, list);
                  stage.run(100);
                  list.onReorder(8, 2);
                }),
      // A click under the cover, refused: caught as the box flashes.
      readAgain("preset-list-cover-refused", "en_US", clickRow,
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  clickWhereRowIs(stage, list, 6);
                  stage.run(80);
                }),
      connected("preset-list-ir-tab", [](GalleryStage& stage, ZrPresetListWidget&) { showIrTab(stage); }),
      connected("ir-tab-context-menu",
                [](GalleryStage& stage, ZrPresetListWidget& list) {
                  showIrTab(stage);
                  QWidget* row = list.irTab()->findChild<QWidget*>(QStringLiteral("irRow2"));
                  if (!row) return;
                  rightClick(row, row->rect().center());
                  stage.run(400);
                }),
  };
}

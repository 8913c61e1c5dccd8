#pragma once
// The preset librarian in the main window's left column: the device's 240
// presets, the search field, the style filter, manage mode with its
// toolbar, and the second tab for the user IR slots.
//
// Two selections are kept apart: the selected preset (the controller's
// selectedIndex, the one the device plays, in accent text) and the ticked
// rows (selectedRows, list positions for batch operations, highlighted).
//
// The panel takes its controller and the data model from the instance each
// time it needs them: after a disconnect it shows and sends nothing until
// the connection page discards it.
//
// Keyboard: the list itself holds the focus for the rows (rows are rebuilt
// while a key is held, so none of them could keep it) and hands every key
// event to getRawKeyboardOnKey. While arrow navigation or a switch is under
// way, focus that leaves the list comes back to it, unless it went to a
// text field or a dialog.
//
// Threads: GUI thread of the owning instance only.

#include <QPointer>
#include <QWidget>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/ZrPresetListModel.h"

#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

class QKeyEvent;
class QLabel;
class QStackedWidget;
class QAbstractButton;
class PresetListSourceController;
class ZrModelPresetControl;
class ZrReorderableListView;
class ZrTextField;
class ZrPresetItem;
class ZrModelOperate;
class ZrModelExport;
enum class PsOperate;
template <class T>
class DropdownSearch;
class ZrToggleButton;

namespace zr {
class Instance;
class Route;
}  // namespace zr

class ZrPresetListWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSearchMaxLength = 16;
  static constexpr int kScrollBarThickness = 6;
  static constexpr QRgb kScrollBarColour = 0xFF404040;
  static constexpr qint64 kReadyAfterPresetMs = 200;
  static constexpr qint64 kClickRetryMs = 1000;
  static constexpr qint64 kStepMs = 500;
  static constexpr qint64 kSaveThenStepMs = 500;
  static constexpr const char* kRefreshText = "SavePresetRefresh";

  explicit ZrPresetListWidget(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrPresetListWidget() override;

  // ---- state --------------------------------------------------------------------------
  const std::vector<int>& selectedRows() const { return selectedRows_; }
  bool ctrlHeld() const { return ctrlHeld_; }
  bool shiftHeld() const { return shiftHeld_; }
  bool inputReady() const { return inputReady_; }
  bool navHeld() const { return navHeld_; }
  // Set while the field holds a timer, run out or not.
  bool stepTimerSet() const { return stepTimerSet_; }
  int tabIndex() const { return tabController_; }
  zr::Observable<double>& progress() { return progress_; }

  // ---- parts, for the layout's owner and tests -----------------------------------------
  ZrTextField* searchField() const { return search_; }
  QWidget* manageButton() const { return manageButton_; }
  DropdownSearch<QString>* styleFilter() const { return styleFilter_; }
  ZrReorderableListView* listView() const { return list_; }
  QWidget* toolbar() const { return toolbar_; }
  // Toolbar button by tooltip key ("Import Preset", ... "Delete").
  QAbstractButton* toolbarButton(const QString& key) const;
  // The row built for filtered position `i`, or null.
  ZrPresetItem* rowAt(int filteredPosition) const;

  // ---- what rows and keys do -----------------------------------------------------------
  void onRowTap(int listPosition, Qt::KeyboardModifiers modifiers);
  // A row's menu acts on the presets it was opened on: every ticked row
  // when opened on a ticked row, else that row's preset alone. It ticks
  // nothing.
  std::vector<ZrPresetPick> menuPresetsOn(ZrPresetPick row) const;
  void onRowOperate(PsOperate operation, const std::vector<ZrPresetPick>& presets);
  // The same for the preset at `listPosition` now, as a menu opened there.
  void onRowOperate(PsOperate operation, int listPosition);
  void onReorder(int oldIndex, int newIndex);
  void getRawKeyboardOnKey(QKeyEvent* event);

  // ---- the preset flows (ZrPresetListFlows.cpp) ------------------------------------------
  // Each asks first; the batches run as jobs of the instance's
  // ZrModelUploadCenter under a progress dialog. Every dialog a flow opens
  // is closed by its own route, and the panel closes those still open when
  // it goes (its jobs end with it).
  static constexpr qint64 kImportDelayMs = 400;
  static constexpr qint64 kPasteReadDelayMs = 100;
  static constexpr int kMaxImportFiles = 240;

  // Each flow takes the presets the user chose, as drawn at that moment
  // (a menu opened, a toolbar button), and keeps them through its
  // questions and sheets; the forms that take rows name the presets shown
  // there now, for callers whose call is the moment of choosing.
  // Import: the ticked rows are the proposed locations.
  void importPreset();
  void importPreset(const std::vector<ZrPresetPick>& proposed);
  void startExport(const std::vector<int>& positions);
  void exportPresets(const std::vector<ZrPresetPick>& presets);
  void startExportSon(const std::vector<ZrPresetPick>& presets);
  // The warning of an export that could not write `count` of its files: a
  // dialog the user closes, since a toast would go by (or give way to the
  // next one) before the loss is read.
  void warnUnwrittenExport(int count);
  // A delete carried out clears the ticks of the presets it deleted; a
  // question cancelled or closed leaves everything as it was.
  void deletePresets(const std::vector<ZrPresetPick>& presets);
  // The preset at `index` alone.
  void deletePreset(int index);
  void pastePerset(ZrPresetPick target);
  void pastePerset(int position);
  // The picker's checked choice (empty when cancelled or refused), later.
  void importPresetPaths(std::function<void(const QStringList&)> done);
  // The question of an import whose files use user IR slots, in `locale`.
  static QString thirdPartyIrImportText(const QString& locale);
  // 0 a usable preset file, -2 one that uses a user IR slot, -1 not usable.
  int checkFilePath(const QString& path) const;
  // The location sheet proposes `proposed`; the ticks among them are
  // cleared as it opens.
  void importFilePaths(const QStringList& paths, const std::vector<ZrPresetPick>& proposed);
  void startImport(const std::vector<ZrPresetPick>& presets, const QStringList& paths);

  const std::shared_ptr<ZrModelOperate>& importJob() const { return importJob_; }
  const std::shared_ptr<ZrModelOperate>& deleteJob() const { return deleteJob_; }
  const std::shared_ptr<ZrModelExport>& exportJob() const { return exportJob_; }

  // ---- the user IR tab (ZrPresetListIrTab.cpp) -------------------------------------------
  QWidget* getIRListWidget();
  // `text`: the entry's translation key.
  QWidget* getMenuItem(const QString& text, const QString& icon, std::function<void()> action);
  QWidget* irTab() const { return irTab_; }

  // Builds the list and the bars again from the controller.
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ListScroll;

  PresetListSourceController* controller() const;
  ZrModelPresetControl* model() const;
  std::optional<int> rowOfPick(ZrPresetPick pick) const;
  // The presets shown at `rows` now: what a flow names from the moment the
  // user chose it.
  std::vector<ZrPresetPick> picksAt(const std::vector<int>& rows) const;
  // Follows the data model's list (a new model after a reconnect too).
  void watchList();
  // The list's order changed: the marks stay on their presets and the rows
  // are drawn again at once.
  void followList(const std::vector<int>& numbersBefore);
  QWidget* buildPresetTab();
  QWidget* buildToolbar();
  QWidget* buildRow(int filteredPosition);
  void toggleManage();
  void onToolbar(const QString& key);
  void onNotice(int64_t cmd);
  void onSavePresetRefresh();
  // Shows tab `index` (0 the presets, 1 the user IRs); a keyboard held in
  // the tab left goes to the shown one.
  void showTab(int index);
  void onFocusChanged(QWidget* old, QWidget* now);
  void tick(int listPosition);
  void copyFrom(int listPosition);
  void stepWithPrompt(bool down);
  // Switches to `next`, the preset the arrow's question was asked for;
  // `leaves`: the working copy the question's Cancel let go.
  void commitStep(ZrPresetPick next, std::optional<std::uint64_t> leaves = std::nullopt);
  void clearStepTimer();
  void applyTexts();
  void classifyImport(const QStringList& paths, const std::vector<ZrPresetPick>& proposed);
  // Asks `message` about `presets`, naming them under the question's text
  // and drawing their rows marked while it is open.
  void askAbout(const std::vector<ZrPresetPick>& presets, const char16_t* title, const char16_t* message,
                std::function<void()> onContinue);
  // "02-C Funk Wah" for one preset, "3 presets" for several.
  QString subjectOf(const std::vector<ZrPresetPick>& presets) const;
  // Takes the ticks of `presets` away (they were acted on).
  void untick(const std::vector<ZrPresetPick>& presets);
  void onOperatePublished(const ZrModelOperate& job);
  void onExportPublished(const ZrModelExport& job);
  // Closes `route` if it is still open and forgets it.
  static void closeRoute(QPointer<zr::Route>& route);
  void openProgress(const QString& title, const QString& message);
  void rebuildIrTab();
  void importIrAt(int slot);
  void renameIrAt(int slot);

  zr::Instance& instance_;
  std::vector<int> selectedRows_;
  // The presets a question open acts on (drawn marked).
  std::vector<ZrPresetPick> asked_;
  // The list position of each filtered row, as of the last rebuild.
  std::vector<int> shownPositions_;
  bool ctrlHeld_ = false;
  bool shiftHeld_ = false;
  bool inputReady_ = true;
  bool navHeld_ = false;
  bool stepTimerSet_ = false;
  zr::Timer stepTimer_;
  zr::Timer readyTimer_;
  zr::Timer saveThenStep_;
  zr::Timer firstFrame_;
  QPointer<zr::Route> navPrompt_;
  zr::Observable<double> progress_{0.0};
  int tabController_ = 0;
  std::shared_ptr<ZrModelOperate> importJob_;
  std::shared_ptr<ZrModelOperate> deleteJob_;
  std::shared_ptr<ZrModelExport> exportJob_;
  QPointer<zr::Route> progressRoute_;
  QPointer<zr::Route> locationRoute_;
  QPointer<zr::Route> loadingRoute_;
  zr::Timer importDelay_;
  zr::Timer pasteRead_;
  zr::Timer renamedToast_;
  QWidget* irTab_ = nullptr;

  QStackedWidget* tabs_ = nullptr;
  ZrToggleButton* presetTabButton_ = nullptr;
  ZrToggleButton* irTabButton_ = nullptr;
  ZrTextField* search_ = nullptr;
  QWidget* manageButton_ = nullptr;
  QLabel* manageIcon_ = nullptr;
  QLabel* manageText_ = nullptr;
  QLabel* numberTitle_ = nullptr;
  QLabel* nameTitle_ = nullptr;
  DropdownSearch<QString>* styleFilter_ = nullptr;
  ZrReorderableListView* list_ = nullptr;
  std::unique_ptr<ListScroll> scroll_;
  QWidget* toolbar_ = nullptr;
  std::vector<QAbstractButton*> toolbarButtons_;
  std::vector<zr::Subscription> subscriptions_;
  std::vector<zr::Subscription> controllerSubscriptions_;
  ZrModelPresetControl* watched_ = nullptr;
  zr::Subscription listWatch_;
};

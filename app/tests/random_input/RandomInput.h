#pragma once
// The fixture of the random input over the program's windows (the test and
// its seeds: RandomInputTest.cpp): the main window as the program builds it,
// connected through the real library to its virtual device, and its four
// settings windows. Its parts: the user's gestures and what the test sees
// drawn at each (RandomInput.cpp), the device's faults and the gestures held
// open (RandomInputHolds.cpp), the comparisons with the device
// (RandomInputChecks.cpp).
//
// Threads: the test's (GUI) thread.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "GestureLedger.h"
#include "RandomInputCounts.h"
#include "RandomInputWindows.h"
#include "common/file_select/file_select.h"
#include "common/l10n/localizations.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "runtime/DialogSeam.h"
#include "runtime/FilePicker.h"
#include "runtime/Subscription.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/menu/ZrMenuActions.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {

using Control = ZrModelPresetControl;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;
using Change = zr::virt::Change;

enum class DeviceFaults {
  None,
  // Now and then the next few answers to one kind of request come late:
  // all of them come, so the window must end as the device is.
  Late,
  // Now and then the next few answers to one kind of request come late,
  // go missing or arrive cut short.
  Some,
  // The device makes every move but its echo never comes: the window must
  // find its way back to the device's list by itself.
  LostEchoes,
  // Now and then two answers about the list go missing in a row (a list
  // answer and a move's echo, in either order) or a move never reaches the
  // device, around a drag, a click and a turn of the device's own knob
  // while that click's switch may wait.
  LostListAndEchoes,
};

struct Seed {
  unsigned value;
  DeviceFaults faults;
};

const char* faultsName(DeviceFaults faults);
std::ostream& operator<<(std::ostream& out, const Seed& seed);

// The parts whose news a fault kept from the window.
struct Unknown {
  bool presets = false;
  bool globals = false;
  bool eq = false;
  bool userSlots = false;
};

// The parts a lost or cut answer kept from the window.
Unknown unknownAfter(const std::vector<zr::virt::Reply>& lost);

// What the application knows of the device, for the comparisons.
struct Models {
  std::vector<ZrPresetListModel> presetList;
  int currentPresetIndex = -1;
  std::optional<nlohmann::ordered_json> currentPreset;
  int edited = 0;
  std::string globals;
  std::string eq;
  std::vector<ZrUserIR> irs;
  std::vector<ZrUserClone> clones;
};

// The file pickers of the run: a preset file to import is one of those the
// run wrote or exported into its folder (picked at random; none: cancel),
// an export goes into that folder, and every other pick is cancelled.
struct RandomInputPicker : zr::FilePicker {
  explicit RandomInputPicker(std::mt19937& rng) : rng(rng) {}
  void pickFiles(const Request& request, FilesChosen done) override;
  void pickFolder(const QString& title, FolderChosen done) override;
  // The preset files in the folder.
  QStringList presetFiles() const;

  std::mt19937& rng;
  QTemporaryDir folder;
};

class RandomInput : public ::testing::TestWithParam<Seed> {
 protected:
  RandomInput();
  ~RandomInput() override;

  Control& control() { return h.instance().singletons().get<Control>(); }

  // Time passes for both sides and the window's posted events run, as the
  // event loop would run them.
  // A list the device's answers reorder while time passes keeps the ticks
  // and the copy on the presets the user chose: none lands on another.
  void advance(int ms);

  bool connectAndLoad();
  // From here on, every change of the window's list is heard.
  void watchTheList();

  // The four settings windows, each opened as its menu entry opens it, unless open.
  void openSettingsWindows();

  QPoint randomPointIn(const QWidget& widget) { return randomPointIn(widget.rect()); }
  QPoint randomPointIn(const QRect& area);
  int chance() { return std::uniform_int_distribution<int>(0, 99)(rng); }

  // ---- what the test sees as it makes a gesture, for the ledger ----------------------------------

  ZrPresetListWidget* listPanel() const { return content->findChild<ZrPresetListWidget*>(); }
  ZrPresetSettingWidget* presetStrip() const { return content->findChild<ZrPresetSettingWidget*>(); }

  // The preset the list draws at list position `position`: its row when
  // built, else the list the rows are built from (a row scrolled away).
  int drawnAt(int position);

  std::vector<int> drawnTicks(ZrPresetListWidget& panel);
  // The preset a paste would copy now; -1 when none is copied.
  int copiedPreset();

  std::size_t noteSeen(GestureLedger::Seen seen);
  // A gesture whose menu, question or sheet may follow: it chooses nothing
  // once all of those closed without Continue (or none opened in its event).
  void awaitChoice(std::size_t entry);

  // A pointer going down at `at` in `window`: a row of the list (its menu
  // with the right button), an entry of a row's menu, a toolbar button, or
  // a slot of Save As's sheet. (The buttons of questions and sheets are
  // heard as they click: RouteAnswers.)
  void notePointer(QWidget* window, QPoint at, Qt::MouseButton button);

  // A toolbar button pressed (by the pointer, or by a key while it holds
  // the keyboard): it acts on the ticked rows as drawn now, with the writes
  // of that button.
  bool noteToolbarButton(ZrPresetListWidget& panel, QWidget& w);

  // A slot of Save As's sheet under the pointer: the preset drawn there now.
  void noteSlotChosen(QWidget* window, QPoint at);

  // An arrow key to the list: the current preset, and the one drawn next to
  // it. A key to a row's own widget (its style box) chooses that row; one
  // to a toolbar button may press it.
  void noteKey(QWidget& receiver, Qt::Key key);

  // The preset drawn below (or above) the current one, with wrap, or the
  // first (last) row drawn when the current one is filtered out: its row
  // when built, else the list the rows are built from (a row scrolled
  // away); -1 when no row is drawn.
  int drawnNextTo(ZrPresetListWidget& panel, bool down);

  bool asksToSave(zr::Route& route);

  // Every dialog and popup when first on show, and how each is left: Save
  // As's sheet and a save question with what is drawn as current then
  // (what they will save), Import's location sheet with the rows it lists,
  // any other as a choice a gesture awaits.
  void watchOpenedDialogs();
  // What a new route is to the ledger, and what its answers do there.
  RouteAnswers::OnAnswer noteOpened(zr::Route& route);
  // The gestures whose dialogs have all gone: unanswered, they chose nothing.
  void endChoices();

  // One user action on a random reachable widget.
  void randomEvent();

  // A press, a few moves with time between them (so that hold timers run),
  // and a release somewhere in the same window.
  void drag(QPointer<QWidget> target, QPoint from);

  void wheel(QWidget& target, QPoint at);

  void maybeSpoilAnswers();

  // Now and then, with the list in step, in the seeds that lose answers
  // about the list: two of them go missing in a row (a list answer and a
  // move's echo, in either order) or a move never reaches the device; the
  // user drags a row, clicks another (whose switch may then wait) and turns
  // the device's own knob, as a guitarist would.
  void maybeLoseAnswersAboutTheList();

  // Now and then, in every seed, the unit changes preset by itself (its
  // footswitch), whatever the window is doing.
  void maybeStepOnTheUnit();
  void stepOnTheUnit();

  // Save As, on the slot it offers, through the preset strip's button and
  // its sheet (nothing when the strip cannot be reached).
  void saveAsOnTheOfferedSlot();

  // Opens Save As's sheet by its button; false when the strip cannot be
  // reached or the sheet did not open.
  bool openSaveAs();

  // Chooses a random slot in the open Save As sheet's dropdown.
  void chooseASlot();
  // Clicks a row in view of `field`'s open menu; false when it has none.
  bool clickARowOf(DropdownSearchField& field);

  // How the user leaves a sheet or question held open: Continue as often
  // as the three others together, since it is the one that writes.
  enum class Answer { Continue, Cancel, CloseCross, Escape };
  Answer someAnswer() {
    const int answer = std::uniform_int_distribution<int>(0, 5)(rng);
    return answer < 3 ? Answer::Continue : static_cast<Answer>(answer - 2);
  }

  // Answers the dialog on top (its "Continue" is "confirm", "ok", "save" or
  // "import"), through the pointer or the keyboard as a user would; Escape
  // when the button asked for is not there.
  void answerTopDialog(Answer answer);
  // Answers what is held open with a random answer, counted as `held`'s
  // when `route` is still open on top; returns the answer.
  Answer answerHeld(RandomInputCounts::Held held, zr::Route* route);
  // The dialog or popup on top, or null.
  zr::Route* topRoute();
  // What a gesture just opened on top, counted as opened, held open, then
  // answered.
  void holdTheTopRoute(RandomInputCounts::Held held);

  // While a sheet or question is held open (or a row held by the pointer),
  // 1 to 3 rounds of time pass, each with the unit's own switch to another
  // preset (`unitSteps` in a hundred) or the list read again under it.
  static constexpr int kFewUnitSteps = 10;
  void holdOpen(int unitSteps = 35);

  // Now and then a gesture held open across the unit's own switches and the
  // list read again: Save As's sheet, the arrows' and the click's save
  // questions, a row menu's Delete or Paste question, Import's location
  // sheet, Export (its save question), the Rename sheet, a row's style
  // popup, a row held by the pointer. What is open is closed first, as a
  // user would. Half the time a drag goes first: with lost echoes, its move
  // is read again under what is held.
  void maybeHoldAGesture();
  // In the seeds with faults, now and then the write the held gesture
  // leads to is lost on its way in.
  void maybeLoseTheHeldWrite(RandomInputCounts::Held held);
  // How often (per hundred events) a gesture is held.
  static constexpr int kHoldPercent = 1;

  void holdSaveAs();

  void holdTheArrowsQuestion(ZrPresetListWidget& panel);

  void holdTheClicksQuestion(ZrPresetListWidget& panel);

  // Delete or Paste (of a preset copied first) from a row's menu, half the
  // time with a few rows ticked first (the menu may be opened on one of
  // them or elsewhere).
  void holdARowMenusQuestion(ZrPresetListWidget& panel, RandomInputCounts::Held held);

  // Import from a row's menu (the picker answers with a preset file the run
  // wrote or exported), through a question about user IRs when it comes,
  // to the location sheet held open.
  void holdAnImport(ZrPresetListWidget& panel);

  // Export from a row's menu, half the time of an edited preset: its save
  // question held open.
  void holdAnExport(ZrPresetListWidget& panel);

  // Rename from a row's menu: the Rename sheet held open.
  void holdARenameSheet(ZrPresetListWidget& panel);

  // A row's style popup held open, then a style chosen or the popup left.
  void holdAStylePopup(ZrPresetListWidget& panel);

  // Ticks a few rows now and then, so that a menu may act on them.
  void maybeTickRows(ZrPresetListWidget& panel);

  // The rows' menus are there on the presets tab out of manage mode, where
  // a guitarist goes first.
  void showTheRowMenus(ZrPresetListWidget& panel);

  // A left click on `widget` where the user points at it, as the window
  // system delivers it, then `thenMs` of time; nothing when none of it is
  // shown.
  void leftClick(QWidget& widget, int thenMs);

  // Where the user points on `area` of `widget` (all of it by default): the
  // middle of the part its window shows, in the window's coordinates; none
  // when none is shown (a row half scrolled out of its list shows only
  // part of its name).
  static std::optional<QPoint> shownMiddle(QWidget& widget, QRect area = {});

  // Right-clicks a built row and chooses `entry` in its menu; false when
  // no menu opened or the entry is not there.
  bool chooseFromRowMenu(ZrPresetListWidget& panel, const char* entry);

  // A row pressed by its handle, moved a little, held while the list may be
  // drawn again, then moved and released.
  void holdADrag(ZrPresetListWidget& panel);

  // Edits the preset the device plays on the device itself, when the window
  // knows which it is; whether the window shows it edited now.
  bool makeTheCurrentPresetEdited();

  // The preset the librarian draws as current: its marked row, or, when
  // that row is not built, its selection.
  int drawnCurrent();

  // A built row of the list, by its filtered position; -1 when none is.
  int someBuiltRow(ZrPresetListWidget& panel);

  // Where the user points at a row on show, picked at random: its name, or
  // its drag handle; with the row's `window`. None when no row's part is shown.
  std::optional<QPoint> someRowsName(ZrPresetListWidget& panel, QWidget*& window);
  std::optional<QPoint> someRowsHandle(ZrPresetListWidget& panel, QWidget*& window);

  void dragListRow(ZrPresetListWidget& panel);

  // Clicks a built row's name (with `modifiers`); false when none is built.
  bool clickListRow(ZrPresetListWidget& panel, Qt::KeyboardModifiers modifiers = {});

  // On the preset the device plays, when the window knows which, and while
  // none of the window's messages is on its way: a switch sent would race it.
  void turnTheDevicesKnob();
  // Whether a message the window sent is still on its way to the device.
  bool messageOnItsWay();

  // Closes what the run opened and may leave open: each dialog by its own
  // cancel or close button where its window shows it (a warning by its only
  // button), else, and a popup, by Escape. Dialogs that show progress close
  // themselves.
  void closeOpenDialogs(int rounds = 20);

  Models models();

  // The models shown before the last load against those it read, in every
  // part the window could know.
  void expectSameModels(const Models& shown, const Models& loaded, const Unknown& unknown);

  // Each open settings window holds what the main window holds: Global
  // Settings its globals, Global EQ its EQ, Preset Settings its current
  // preset, and every one its language.
  void expectSettingsWindowsFollowTheMainWindow(const Unknown& unknown);

  // The preset list and the current preset as the device holds them.
  void expectPresetsMatchDevice();

  bool finalLoad();

  QApplication& app = qtTestApp();
  ShownWindows shownWindows;
  std::mt19937 rng{GetParam().value};
  std::shared_ptr<RandomInputPicker> picker = std::make_shared<RandomInputPicker>(rng);
  RealLibraryHarness h{{}, picker};
  zr::virt::VirtualDeviceServer* server = &h.midi.serveDevice(&h.scheduler);
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
  QWidget* content = nullptr;
  // What the test saw at its gestures, from the first load on.
  std::unique_ptr<GestureLedger> ledger;
  RouteAnswers answers;
  RandomInputCounts counts;
  std::size_t saveAsOpening = 0;
  // The gestures whose menu, question or sheet may still follow or be open,
  // each with the routes opened since (the last one takes the new ones).
  struct Choice {
    std::size_t entry;
    int event;
    std::vector<QPointer<zr::Route>> routes;
    bool continued = false;
  };
  std::vector<Choice> choices;
  // The ledger's entry of the last gesture the test made, and its event.
  std::size_t lastSeen = 0;
  int lastSeenEvent = -1;
  int eventIndex = -1;
  zr::Subscription listWatch;
  bool listChanged = false;
};

}  // namespace zr::test

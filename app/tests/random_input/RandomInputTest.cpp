// The program's windows under random input: the main window as the program
// builds it, connected through the real library to its virtual device, and
// its four settings windows, each given a few thousand clicks, drags, wheel
// steps and key presses on whatever is visible and enabled, in virtual time
// so that timers and the device's answers run between them. Some seeds let
// the device answer late (in order, as over its one cable), some also not
// at all or cut short, some lose every move's echo. Now and then a sheet,
// a save question, a row menu's question or a drag is held open while the
// unit steps to another preset by itself and the list is read again.
//
// Each seed must end with nothing crashed, no Qt warning and no uncaught
// error in a task (both fail the test where they happen), no dialog the run
// cannot close, no spinner left open, and no stored preset changed but by
// a gesture that chose it as the test saw the list drawn then (a save
// storing the working copy of the preset drawn as current when its sheet
// or question opened), whatever answers went missing. Once every answer
// still due has
// come, before anything is read again, the main window's models must equal
// the device's state and each settings window's models the main window's,
// wherever no answer went missing or came cut short: the window could not
// know of those, so only a last full load must mend them.
//
// More seeds: ZR_RANDOM_INPUT_SEEDS=<count> adds that many from 1000 on;
// ZR_RANDOM_INPUT_EVENTS=<count> sets the events per seed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "../support/ScriptedPicker.h"
#include "GestureLedger.h"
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
#include "runtime/Subscription.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/menu/ZrMenuActions.h"
#include "widgets/ui/toggle_button.h"

namespace {

using Control = ZrModelPresetControl;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;
using Change = zr::virt::Change;

// What a row's menu or the toolbar may do to the presets they act on (a
// rename sheet sets the style too).
const std::vector<Change> kListWrites{Change::Delete, Change::Copy, Change::Import, Change::Rename, Change::Style};
// A click or a key on a row: its style, or a switch to it.
const std::vector<Change> kRowWrites{Change::Style, Change::Select};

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

const char* faultsName(DeviceFaults faults) {
  switch (faults) {
    case DeviceFaults::None:
      return "";
    case DeviceFaults::Late:
      return "WithLateAnswers";
    case DeviceFaults::Some:
      return "WithFaults";
    case DeviceFaults::LostEchoes:
      return "WithLostMoveEchoes";
    case DeviceFaults::LostListAndEchoes:
      return "WithLostListAndEchoes";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, const Seed& seed) { return out << seed.value << faultsName(seed.faults); }

// Run by default. A seed that once found a fault stays here, with what it found.
const std::vector<Seed> kFixedSeeds{
    // The model editor's category list deleted its dropdown while the row
    // click was still running in it (use after free).
    {1009, DeviceFaults::Some},
    // The main window showed the current preset unedited while the device
    // had it edited: a selection that only followed the device dropped the
    // flag, after a drag that moved the current preset or when a preset the
    // device switched to was edited before its data came (seen with 1000
    // too; it depends on when the device's answers come in).
    {1006, DeviceFaults::None},
    // Answers come late but every one comes: each model is compared with
    // the device before the last load, where a divergence still shows.
    {1002, DeviceFaults::Late},
    // Also: an arrow let go under the click's save question switched to the
    // preset the device played, dropping the edits that question was about
    // (1003 too).
    {1005, DeviceFaults::Late},
    // Style pushes held behind a late answer came after the user had moved
    // rows, and landed on the presets that took their places.
    {1149, DeviceFaults::Late},
    // A move's late echo came while the save question of a click was open,
    // and the list followed the clicked preset without the device switching.
    {1035, DeviceFaults::Late},
    // Every move's echo went missing, and later answers were carried
    // through moves the device had already made: a save question's answer
    // wrote the edited preset into another preset's slot (1047), the window
    // ended on another preset than the device (1003).
    {1047, DeviceFaults::LostEchoes},
    {1003, DeviceFaults::LostEchoes},
    // Two answers about the list lost in a row, or a move that never
    // reached the device: the window ended with another list than the
    // device's when commands went out on a guessed list (1094), or when a
    // move went out between a list read and its answer (1049); and (1049)
    // when a read of a preset the unit had left, held behind a move, went
    // after a newer read and made that preset current again.
    {1094, DeviceFaults::LostListAndEchoes},
    {1049, DeviceFaults::LostListAndEchoes},
};

// What the device does in the extra seeds, in turn from 1000 on.
const std::vector<DeviceFaults> kExtraSeedFaults{DeviceFaults::None, DeviceFaults::Some, DeviceFaults::Late,
                                                 DeviceFaults::LostEchoes, DeviceFaults::LostListAndEchoes};

int environmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::vector<Seed> seeds() {
  std::vector<Seed> out = kFixedSeeds;
  const int extra = environmentNumber("ZR_RANDOM_INPUT_SEEDS", 0);
  for (int i = 0; i < extra; ++i) {
    const unsigned value = 1000u + static_cast<unsigned>(i);
    if (std::none_of(kFixedSeeds.begin(), kFixedSeeds.end(), [value](const Seed& s) { return s.value == value; }))
      out.push_back({value, kExtraSeedFaults[static_cast<std::size_t>(i) % kExtraSeedFaults.size()]});
  }
  return out;
}

// What the device is asked most while the windows are used: the requests a
// fault may spoil.
const std::vector<MessageMatch> kFaultableRequests{
    {Control::kPresetValueAddress, std::nullopt}, {Control::kPresetDataAddress, std::nullopt},
    {Control::kGlobalValueAddress, std::nullopt}, {Control::kGlobalDataAddress, std::nullopt},
    {ZrGlobalEQModel::kValueAddress, std::nullopt}, {ZrGlobalEQModel::kSwitchAddress, std::nullopt},
    {Control::kSaveAddress, std::nullopt},     {Control::kMoveAddress, std::nullopt},
};

// Keys a user presses in these windows; none of them leaves the program.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const std::vector<Key> kKeys{
    {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},      {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Up, Qt::ShiftModifier},      {Qt::Key_Down, Qt::ShiftModifier},    {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Enter, Qt::NoModifier},      {Qt::Key_Escape, Qt::NoModifier},     {Qt::Key_Space, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},     {Qt::Key_Backspace, Qt::NoModifier},  {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},        {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_A, Qt::NoModifier},          {Qt::Key_Z, Qt::ShiftModifier},       {Qt::Key_5, Qt::NoModifier},
    {Qt::Key_Minus, Qt::NoModifier},      {Qt::Key_Period, Qt::NoModifier},     {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},     {Qt::Key_V, Qt::ControlModifier},     {Qt::Key_Z, Qt::ControlModifier},
};

// The windows in the order they were first shown. Qt lists its top-level
// widgets in the order of a set of pointers, which changes from run to run
// with where the heap put them: a seed picking from that list would not
// pick the same widget twice.
class ShownWindows final : public QObject {
 public:
  ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }

  std::vector<QWidget*> windows() {
    std::erase_if(shown_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) note(top);
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& w : shown_) out.push_back(w.data());
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) note(widget);
    }
    return false;
  }

 private:
  void note(QWidget* top) {
    if (std::none_of(shown_.begin(), shown_.end(), [top](const QPointer<QWidget>& w) { return w == top; }))
      shown_.emplace_back(top);
  }

  std::vector<QPointer<QWidget>> shown_;
};

// Runs `onPress` at each press a window gets after its first, as the press
// comes, before any widget hears it: a double click's second press, which
// its first click may have sent elsewhere.
class LaterPresses final : public QObject {
 public:
  LaterPresses(QWidget* window, std::function<void()> onPress)
      : window_(window != nullptr ? window->windowHandle() : nullptr), onPress_(std::move(onPress)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && window_ && watched == window_.data() && presses_++ > 0)
      onPress_();
    return false;
  }

 private:
  QPointer<QWindow> window_;
  std::function<void()> onPress_;
  int presses_ = 0;
};

// Every widget a user could reach now, in every shown window.
std::vector<QPointer<QWidget>> reachableWidgets(ShownWindows& shown) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* top : shown.windows()) {
    if (!top->isVisible() || !top->isEnabled() || top->windowHandle() == nullptr) continue;
    out.emplace_back(top);
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0) out.emplace_back(w);
    }
  }
  return out;
}

// The widget a pointer event at `at` reaches.
QWidget* widgetAt(QWidget& target, QPoint at) {
  QWidget* window = target.window();
  QWidget* under = window->childAt(target.mapTo(window, at));
  return under != nullptr ? under : &target;
}

// Whether a right click at `at` lands on one of Qt's own widgets whose
// context menu runs a modal loop (QMenu::exec): nothing in virtual time
// would ever end it.
bool opensQtsOwnMenu(QWidget& target, QPoint at) {
  QWidget* under = widgetAt(target, at);
  for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
      return true;
  }
  return false;
}

// Every dialog or popup open over a window's page, topmost last.
std::vector<QPointer<zr::Route>> openRoutes(ShownWindows& shown) {
  std::vector<QPointer<zr::Route>> out;
  for (QWidget* top : shown.windows()) {
    for (zr::Navigator* navigator : top->findChildren<zr::Navigator*>()) {
      for (int i = 1; i < navigator->routeCount(); ++i) out.emplace_back(navigator->routeAt(i));
    }
  }
  return out;
}

// What the application holds that an answer may tell it.
enum class Part { Presets, Globals, Eq, UserSlots };

// The part of the models a device's answer brings news of: the edited
// flag, though pushed among the global values, is the current preset's.
Part partOf(const zr::virt::Reply& answer) {
  const uint32_t group = answer.address >> 24;
  const bool editedFlag = answer.address == Control::kGlobalValueAddress && answer.body.size() >= 4 &&
                          zr::virt::readLe32(answer.body, 0) == Control::kEditedType;
  if (editedFlag) return Part::Presets;
  if (group == (Control::kGlobalDataAddress >> 24) || group == (Control::kDrumDataAddress >> 24)) return Part::Globals;
  if (group == (Control::kGlobalEQAddress >> 24)) return Part::Eq;
  if (group == (Control::kUserIRListAddress >> 24) || group == (Control::kUserCloneListAddress >> 24))
    return Part::UserSlots;
  return Part::Presets;
}

// The parts whose news a fault kept from the window.
struct Unknown {
  bool presets = false;
  bool globals = false;
  bool eq = false;
  bool userSlots = false;
};

Unknown unknownAfter(const std::vector<zr::virt::Reply>& lost) {
  Unknown out;
  for (const zr::virt::Reply& answer : lost) {
    // A move's echo only confirms what the window did itself, and a list
    // answer that goes missing is asked for again: without either the
    // window reads the list again, and must then know it all.
    if (answer.address == Control::kMoveAddress) continue;
    if (answer.address == Control::kPresetValueAddress && answer.body.size() >= 4 &&
        zr::virt::readLe32(answer.body, 0) == Control::kPresetList)
      continue;
    switch (partOf(answer)) {
      case Part::Presets:
        out.presets = true;
        break;
      case Part::Globals:
        out.globals = true;
        break;
      case Part::Eq:
        out.eq = true;
        break;
      case Part::UserSlots:
        out.userSlots = true;
        break;
    }
  }
  return out;
}

std::string describe(zr::Route& route) {
  std::string out = "route '" + route.name().toStdString() + "'";
  for (QLabel* label : route.findChildren<QLabel*>())
    if (!label->text().isEmpty()) out += " [" + label->text().toStdString() + "]";
  return out;
}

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

// The list shows an empty style as "-" after reading the list, and as empty
// after a push: both mean no style.
QString listedStyle(const QString& style) { return style == QStringLiteral("-") ? QString() : style; }

// A preset's record as JSON, so that a difference reads as one. A chain
// change's push leaves the added slot's id as it was: only a whole read has it.
nlohmann::ordered_json comparable(ZrModelPreset preset) {
  preset.slot.effectAddedSlotId.reset();
  return preset.toJson();
}

QString fieldText(const zr::virt::Bytes& field) { return getDataString(ZrBytes(field)); }

class RandomInput : public ::testing::TestWithParam<Seed> {
 protected:
  RandomInput() {
    // The run is about the pages, not the first-run tips over them.
    h.instance().preferences().setFirstInstallation(false);
    auto* layout = new QVBoxLayout(&mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    service = zr::test::serveSettingsWindows(h, mainWindow, picker);
    content = zrMain(h.instance());
    layout->addWidget(content);
    mainWindow.resize(1400, 740);
    mainWindow.show();
  }
  ~RandomInput() override {
    service->closeAll();
    delete content;
    h.instance().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  Control& control() { return h.instance().singletons().get<Control>(); }

  // Time passes for both sides and the window's posted events run, as the
  // event loop would run them.
  void advance(int ms) {
    watchOpenedDialogs();
    h.advance(ms);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watchOpenedDialogs();
  }

  bool connectAndLoad() {
    h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs));
    for (int t = 0; t < 10'000 && control().presetList.size() != VirtualDeviceState::kPresetCount; t += 100)
      advance(100);
    return control().presetList.size() == VirtualDeviceState::kPresetCount;
  }

  // The four settings windows, each opened as its menu entry opens it, unless open.
  void openSettingsWindows() {
    auto& manager = ZrMultiWindowManager::of(h.instance());
    for (const WindowKey key : {WindowKey::globalSettings, WindowKey::globalEQ, WindowKey::globalFW,
                                WindowKey::globalAbout}) {
      const auto info = manager.windowInfos().find(key);
      if (info == manager.windowInfos().end() || service->window(info->second.windowId) == nullptr)
        menu_actions::showSettingsWindow(h.instance(), key);
    }
  }

  QPoint randomPointIn(const QWidget& widget) { return randomPointIn(widget.rect()); }
  QPoint randomPointIn(const QRect& area) {
    std::uniform_int_distribution<int> x(area.left(), std::max(area.left(), area.right()));
    std::uniform_int_distribution<int> y(area.top(), std::max(area.top(), area.bottom()));
    return {x(rng), y(rng)};
  }
  int chance() { return std::uniform_int_distribution<int>(0, 99)(rng); }

  // ---- what the test sees as it makes a gesture, for the ledger ----------------------------------

  ZrPresetListWidget* listPanel() const { return content->findChild<ZrPresetListWidget*>(); }
  ZrPresetSettingWidget* presetStrip() const { return content->findChild<ZrPresetSettingWidget*>(); }

  // The preset the list draws at list position `position`: its row when
  // built, else the list the rows are built from (a row scrolled away).
  int drawnAt(int position) {
    if (ZrPresetListWidget* panel = listPanel()) {
      for (int i = 0; i < panel->listView()->itemCount(); ++i) {
        const ZrPresetItem* row = panel->rowAt(i);
        if (row != nullptr && row->props().index == position) return row->props().pick.number;
      }
    }
    return position >= 0 && position < static_cast<int>(control().presetList.size())
               ? control().presetList[static_cast<std::size_t>(position)].number
               : -1;
  }

  std::vector<int> drawnTicks(ZrPresetListWidget& panel) {
    std::vector<int> out;
    for (const int position : panel.selectedRows()) out.push_back(drawnAt(position));
    return out;
  }

  std::size_t noteSeen(zr::test::GestureLedger::Seen seen) {
    seen.gesture = "event " + std::to_string(eventIndex) + ": " + seen.gesture;
    lastSeen = ledger->saw(std::move(seen));
    return lastSeen;
  }

  // "Continue" under `at` in `window`, on a save question seen and still
  // open (one closing hears nothing), and that question's entry; null when
  // there is none.
  QAbstractButton* continueAt(QWidget* window, QPoint at, std::size_t& question) {
    for (QWidget* w = window->childAt(at); w != nullptr && w != window; w = w->parentWidget()) {
      auto* button = qobject_cast<QAbstractButton*>(w);
      if (button == nullptr || w->objectName() != QLatin1String("confirm") || !w->isEnabled()) continue;
      for (const SeenQuestion& seen : seenQuestions) {
        if (!seen.route || !seen.route->isActive() || !seen.route->isAncestorOf(w)) continue;
        question = seen.id;
        return button;
      }
    }
    return nullptr;
  }

  // A pointer going down at `at` in `window`: a row of the list (its menu
  // with the right button), a toolbar button, a slot of Save As's sheet, or
  // "Continue" on a save question. A button answers only a left press let
  // go on it: a right click never presses it, and a drag's press
  // (`letGoThere` false) answers only when its release comes back onto the
  // button, which drag() sees to.
  void notePointer(QWidget* window, QPoint at, Qt::MouseButton button, bool letGoThere = true) {
    if (!ledger || window == nullptr) return;
    noteSlotChosen(window, at);
    if (std::size_t question = 0; continueAt(window, at, question) != nullptr) {
      if (button == Qt::LeftButton && letGoThere) ledger->saveQuestionContinued(question);
      return;
    }
    QWidget* under = window->childAt(at);
    ZrPresetListWidget* panel = listPanel();
    for (QWidget* w = under; w != nullptr && w != window; w = w->parentWidget()) {
      if (panel == nullptr) continue;
      if (auto* row = qobject_cast<ZrPresetItem*>(w)) {
        const int number = row->props().pick.number;
        const int current = drawnCurrent();
        if (button == Qt::RightButton) {
          // A menu acts on the ticked rows when opened on one, else on its row.
          const std::vector<int> ticked = drawnTicks(*panel);
          const bool onTicked = std::find(ticked.begin(), ticked.end(), number) != ticked.end();
          noteSeen({"menu on preset " + std::to_string(number), onTicked ? ticked : std::vector<int>{number},
                    kListWrites, current, current});
        } else {
          noteSeen({"click on preset " + std::to_string(number), {number}, kRowWrites, current, current});
        }
        return;
      }
      if (noteToolbarButton(*panel, *w)) return;
    }
  }

  // A toolbar button pressed (by the pointer, or by a key while it holds
  // the keyboard): it acts on the ticked rows as drawn now.
  bool noteToolbarButton(ZrPresetListWidget& panel, QWidget& w) {
    if (panel.toolbar() == nullptr || w.parentWidget() != panel.toolbar() || !qobject_cast<QAbstractButton*>(&w))
      return false;
    const int current = drawnCurrent();
    noteSeen({"toolbar " + w.objectName().toStdString(), drawnTicks(panel), kListWrites, current, current});
    return true;
  }

  // A slot of Save As's sheet under the pointer: the preset drawn there now.
  void noteSlotChosen(QWidget* window, QPoint at) {
    ZrPresetSettingWidget* strip = presetStrip();
    zr::Route* sheet = strip ? strip->saveDialog() : nullptr;
    if (!ledger || sheet == nullptr || sheet != seenSaveAs) return;
    auto* field = sheet->content()->findChild<DropdownSearchField*>();
    PopupMenuPanel* menu = field ? field->menu() : nullptr;
    auto* rows = menu ? qobject_cast<SelectionWidget*>(menu->content()) : nullptr;
    if (rows == nullptr) return;
    const QPoint inRows = rows->viewport()->mapFromGlobal(window->mapToGlobal(at));
    if (!rows->viewport()->rect().contains(inRows)) return;
    const int slot = rows->rowAt(inRows);
    if (slot >= 0) ledger->slotChosen(saveAsOpening, drawnAt(slot));
  }

  // An arrow key to the list: the current preset, and the one drawn next to
  // it. A key to a row's own widget (its style box) chooses that row; one
  // to a toolbar button may press it.
  void noteKey(QWidget& receiver, Qt::Key key) {
    ZrPresetListWidget* panel = listPanel();
    if (!ledger || panel == nullptr) return;
    if (noteToolbarButton(*panel, receiver)) return;
    for (QWidget* w = &receiver; w != nullptr; w = w->parentWidget()) {
      if (auto* row = qobject_cast<ZrPresetItem*>(w)) {
        const int number = row->props().pick.number;
        const int current = drawnCurrent();
        noteSeen({"key on preset " + std::to_string(number), {number}, kRowWrites, current, current});
        break;
      }
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) return;
    QWidget* list = panel->listView();
    if (&receiver != list && !list->isAncestorOf(&receiver)) return;
    const int current = drawnCurrent();
    const int next = drawnNextTo(*panel, key == Qt::Key_Down);
    noteSeen({"arrow on preset " + std::to_string(current) + " towards preset " + std::to_string(next), {next},
              {Change::Select}, current, current});
  }

  // The preset drawn below (or above) the current one, with wrap, or the
  // first (last) row drawn when the current one is filtered out: its row
  // when built, else the list the rows are built from (a row scrolled
  // away); -1 when no row is drawn.
  int drawnNextTo(ZrPresetListWidget& panel, bool down) {
    const int count = panel.listView()->itemCount();
    if (count == 0 || !h.instance().controllers().isRegistered<PresetListSourceController>()) return -1;
    const PresetListSourceController& c = h.instance().controllers().find<PresetListSourceController>();
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i)
      if (const ZrPresetItem* row = panel.rowAt(i); row != nullptr && row->props().selected) current = i;
    if (current < 0) current = c.getFilteredItemsForListModelsIndex(c.selectedIndex.value());
    const int next = current < 0 ? (down ? 0 : count - 1) : (current + (down ? 1 : count - 1)) % count;
    if (const ZrPresetItem* row = panel.rowAt(next)) return row->props().pick.number;
    return drawnAt(c.getListModelsIndexForFilteredItems(next));
  }

  bool asksToSave(zr::Route& route) {
    const QString question =
        zrTr(h.instance().locale().value(), u"Previous preset has been changed, do you want to save the preset?");
    const QList<QLabel*> labels = route.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&question](QLabel* label) { return label->text() == question; });
  }

  // Save As's sheet and a save question, each when first on show, with
  // what is drawn as current then: what they will save.
  void watchOpenedDialogs() {
    if (!ledger) return;
    ZrPresetSettingWidget* strip = presetStrip();
    zr::Route* sheet = strip ? strip->saveDialog() : nullptr;
    if (sheet != nullptr && sheet != seenSaveAs) {
      seenSaveAs = sheet;
      const int current = drawnCurrent();
      // Saved, the window switches to the slot saved into.
      saveAsOpening = noteSeen({"Save As", {current}, {Change::Select}, current, current});
    }
    // Every question open is remembered, not only the last: with two open
    // at once (the arrows' over the click's), each stays the question it
    // was when first on show.
    std::erase_if(seenQuestions, [](const SeenQuestion& seen) { return seen.route.isNull(); });
    for (const QPointer<zr::Route>& route : openRoutes(shownWindows)) {
      if (!route || !asksToSave(*route) ||
          std::any_of(seenQuestions.begin(), seenQuestions.end(),
                      [&route](const SeenQuestion& seen) { return seen.route == route; }))
        continue;
      seenQuestions.push_back({route, ledger->saveQuestionOpened(drawnCurrent())});
    }
  }

  // One user action on a random reachable widget.
  void randomEvent() {
    const auto widgets = reachableWidgets(shownWindows);
    if (widgets.empty()) return;
    QPointer<QWidget> target = widgets[std::uniform_int_distribution<std::size_t>(0, widgets.size() - 1)(rng)];
    if (!target) return;
    // Where a user can point: the part of the widget its window shows (a
    // row scrolled out of its list shows none).
    const QRect shown = target->visibleRegion().boundingRect();
    if (shown.isEmpty()) return;
    const QPoint at = randomPointIn(shown);
    const int kind = chance();
    QWidget* focus = QApplication::focusWidget();
    QWidget* receiver = kind < 75 ? widgetAt(*target, at) : (focus != nullptr && focus->isVisible() ? focus : target.data());
    // A click stays where the pointer is, in its window: a press that moves
    // the widget (a field that grows, a row that opens) does not move the
    // release with it.
    QWidget* window = target->window();
    const QPoint inWindow = target->mapTo(window, at);
    if (kind < 40) {
      notePointer(window, inWindow, Qt::LeftButton);
      QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    } else if (kind < 45) {
      notePointer(window, inWindow, Qt::LeftButton);
      // Its first click may close a popup over the list, or change what the
      // list draws (a style chosen in the filter's popup rebuilds the rows):
      // the second press reaches what is drawn when it comes, and is noted
      // then.
      const LaterPresses second(window, [this, window, inWindow] { notePointer(window, inWindow, Qt::LeftButton); });
      QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    } else if (kind < 48) {
      if (!opensQtsOwnMenu(*target, at)) {
        notePointer(window, inWindow, Qt::RightButton);
        QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
      }
    } else if (kind < 63) {
      drag(target, at);
    } else if (kind < 75) {
      wheel(*target, at);
    } else {
      const Key& key = kKeys[std::uniform_int_distribution<std::size_t>(0, kKeys.size() - 1)(rng)];
      noteKey(*receiver, key.key);
      QTest::keyClick(receiver, key.key, key.modifiers);
    }
  }

  // A press, a few moves with time between them (so that hold timers run),
  // and a release somewhere in the same window.
  void drag(QPointer<QWidget> target, QPoint from) {
    QPointer<QWidget> window = target->window();
    const QPoint pressAt = target->mapTo(window, from);
    notePointer(window, pressAt, Qt::LeftButton, false);
    // A question's Continue pressed here answers only if let go on it.
    std::size_t pressedQuestion = 0;
    const QPointer<QAbstractButton> pressedContinue = continueAt(window, pressAt, pressedQuestion);
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    const QPoint end = randomPointIn(*window);
    const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 1; i <= steps && window; ++i) {
      advance(std::uniform_int_distribution<int>(10, 300)(rng));
      if (!window) break;
      const QPoint global = target ? target->mapToGlobal(from) : window->mapToGlobal(from);
      const QPoint endGlobal = window->mapToGlobal(end);
      const QPoint step = window->mapFromGlobal(global + (endGlobal - global) * i / steps);
      // The pointer stays over the window, wherever the pressed widget went.
      QTest::mouseMove(window, QPoint(std::clamp(step.x(), 0, window->width() - 1),
                                      std::clamp(step.y(), 0, window->height() - 1)));
    }
    // A release goes where the pointer is, whatever the press did to its
    // widget, inside the window as it is now (the drag may have resized it).
    QWidget* releaseOn = window ? window.data() : &mainWindow;
    const QPoint releaseAt = window ? QPoint(std::clamp(end.x(), 0, window->width() - 1),
                                             std::clamp(end.y(), 0, window->height() - 1))
                                    : QPoint(1, 1);
    noteSlotChosen(releaseOn, releaseAt);
    // The pressed button has the pointer and clicks when let go on itself.
    if (pressedContinue && pressedContinue->isVisible() && pressedContinue->isEnabled() &&
        pressedContinue->rect().contains(pressedContinue->mapFromGlobal(releaseOn->mapToGlobal(releaseAt))))
      ledger->saveQuestionContinued(pressedQuestion);
    QTest::mouseRelease(releaseOn, Qt::LeftButton, {}, releaseAt);
  }

  void wheel(QWidget& target, QPoint at) {
    const int notches = std::uniform_int_distribution<int>(-3, 3)(rng);
    const Qt::KeyboardModifiers modifiers = chance() < 15 ? Qt::ControlModifier : Qt::NoModifier;
    QWheelEvent event(QPointF(at), QPointF(target.mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
  }

  void maybeSpoilAnswers() {
    if ((GetParam().faults != DeviceFaults::Late && GetParam().faults != DeviceFaults::Some) || chance() >= 2) return;
    const MessageMatch request =
        kFaultableRequests[std::uniform_int_distribution<std::size_t>(0, kFaultableRequests.size() - 1)(rng)];
    const int times = std::uniform_int_distribution<int>(1, 3)(rng);
    const int kind = GetParam().faults == DeviceFaults::Late ? 0 : chance();
    if (kind < 40) {
      server->addFault(ScriptedFault::late(request, std::uniform_int_distribution<int>(200, 4000)(rng)).repeated(times));
    } else if (kind < 80) {
      server->addFault(ScriptedFault::silent(request).repeated(times));
    } else {
      server->addFault(ScriptedFault::truncated(request, 4).repeated(times));
    }
  }

  // Now and then, with the list in step, in the seeds that lose answers
  // about the list: two of them go missing in a row (a list answer and a
  // move's echo, in either order) or a move never reaches the device; the
  // user drags a row, clicks another (whose switch may then wait) and turns
  // the device's own knob, as a guitarist would.
  void maybeLoseAnswersAboutTheList() {
    if (GetParam().faults != DeviceFaults::LostListAndEchoes || chance() >= 2) return;
    auto* panel = content->findChild<ZrPresetListWidget*>();
    if (panel == nullptr || !panel->isVisible() || !control().listInStep()) return;
    // A fault of the last round whose message never came (no drag took).
    server->clearFaults();
    const MessageMatch list{Control::kPresetValueAddress, static_cast<uint32_t>(Control::kPresetList)};
    const MessageMatch move{Control::kMoveAddress, std::nullopt};
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
      case 0:
        // The read a flow makes after a timed-out delete, then a drag.
        server->addFault(ScriptedFault::silent(list));
        server->addFault(ScriptedFault::silent(move));
        static_cast<void>(control().startLoadPresetList());
        break;
      case 1:
        // A drag, then the read that its lost echo brings.
        server->addFault(ScriptedFault::silent(move));
        server->addFault(ScriptedFault::silent(list));
        break;
      default:
        server->addFault(ScriptedFault::unheard(move));
        break;
    }
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
    dragListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    clickListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    turnTheDevicesKnob();
    // The guitarist steps to another preset on the unit, between the
    // window's commands and the answers they wait for; the user saves.
    if (chance() < 50) {
      advance(std::uniform_int_distribution<int>(10, 3000)(rng));
      stepOnTheUnit();
    }
    if (chance() < 50) saveAsOnTheOfferedSlot();
  }

  // Now and then, in every seed, the unit changes preset by itself (its
  // footswitch), whatever the window is doing.
  void maybeStepOnTheUnit() {
    if (chance() != 0) return;
    stepOnTheUnit();
    // The device's word of it reaches the window within a tick of the
    // cable, before the user's next gesture. A save answered in the very
    // instant of the step could not know, whatever the window did: the save
    // names only a slot, and the device would store the copy the unit just
    // started into the preset the user saved.
    advance(10);
  }
  void stepOnTheUnit() { server->select(std::uniform_int_distribution<int>(0, VirtualDeviceState::kPresetCount - 1)(rng)); }

  // Save As, on the slot it offers, through the preset strip's button and
  // its sheet (nothing when the strip cannot be reached).
  void saveAsOnTheOfferedSlot() {
    if (!openSaveAs()) return;
    advance(300);
    answerTopDialog(Answer::Continue);
  }

  // Opens Save As's sheet by its button; false when the strip cannot be
  // reached or the sheet did not open.
  bool openSaveAs() {
    ZrPresetSettingWidget* strip = presetStrip();
    if (strip == nullptr || !strip->saveAsButton().isVisible() || !strip->saveAsButton().isEnabled() ||
        strip->saveDialog() != nullptr)
      return false;
    leftClick(strip->saveAsButton(), 10);
    return strip->saveDialog() != nullptr;
  }

  // Chooses a random slot in the open Save As sheet's dropdown.
  void chooseASlot() {
    ZrPresetSettingWidget* strip = presetStrip();
    zr::Route* sheet = strip ? strip->saveDialog() : nullptr;
    auto* field = sheet ? sheet->content()->findChild<DropdownSearchField*>() : nullptr;
    if (field == nullptr) return;
    field->openMenu();
    advance(400);
    PopupMenuPanel* menu = field->menu();
    auto* rows = menu ? qobject_cast<SelectionWidget*>(menu->content()) : nullptr;
    if (rows == nullptr) return;
    // A row in view of the menu.
    const QPoint at = randomPointIn(rows->viewport()->rect());
    QWidget* window = rows->viewport()->window();
    const QPoint inWindow = rows->viewport()->mapTo(window, at);
    notePointer(window, inWindow, Qt::LeftButton);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    advance(400);
  }

  // How the user leaves a sheet or question held open.
  enum class Answer { Continue, Cancel, CloseCross, Escape };
  Answer someAnswer() { return static_cast<Answer>(std::uniform_int_distribution<int>(0, 3)(rng)); }

  // Answers the dialog on top (its "Continue" is "confirm", "ok" or "save"),
  // through the pointer or the keyboard as a user would; Escape when the
  // button asked for is not there.
  void answerTopDialog(Answer answer) {
    const auto routes = openRoutes(shownWindows);
    zr::Route* top = routes.empty() ? nullptr : routes.back().data();
    if (top == nullptr || top->content() == nullptr) return;
    std::vector<const char*> names;
    switch (answer) {
      case Answer::Continue:
        names = {"confirm", "ok", "save"};
        break;
      case Answer::Cancel:
        names = {"cancel"};
        break;
      case Answer::CloseCross:
        names = {"close"};
        break;
      case Answer::Escape:
        break;
    }
    for (const char* name : names) {
      auto* button = top->content()->findChild<QAbstractButton*>(QLatin1String(name));
      if (button == nullptr || !button->isVisible() || !button->isEnabled()) continue;
      leftClick(*button, 10);
      return;
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && focus->isVisible() ? focus : static_cast<QWidget*>(top), Qt::Key_Escape);
    advance(10);
  }

  // While a sheet or question is held open (or a row held by the pointer),
  // time passes, the unit may step to another preset by itself and the
  // list may be read again under it.
  void holdOpen() {
    for (int round = std::uniform_int_distribution<int>(1, 3)(rng); round > 0; --round) {
      advance(std::uniform_int_distribution<int>(10, 3000)(rng));
      const int what = chance();
      if (what < 35) {
        stepOnTheUnit();
      } else if (what < 70 && control().listInStep()) {
        static_cast<void>(control().startLoadPresetList());
      }
    }
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
  }

  // Now and then a gesture held open across the unit's own switches and the
  // list read again: Save As's sheet, the arrows' and the click's save
  // questions, a row menu's question, a row held by the pointer. Half the
  // time a drag goes first: with lost echoes, its move is read again
  // under what is held.
  void maybeHoldAGesture() {
    ZrPresetListWidget* panel = listPanel();
    if (chance() >= 2 || panel == nullptr || !panel->isVisible() || !openRoutes(shownWindows).empty()) return;
    if (chance() < 50) {
      dragListRow(*panel);
      advance(std::uniform_int_distribution<int>(10, 300)(rng));
      if (!openRoutes(shownWindows).empty()) return;
    }
    // A row menu's question twice as often as each other: its Import asks
    // nothing here (no file is chosen), and only its Delete's question can
    // leave a choice behind.
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:
        holdSaveAs();
        break;
      case 1:
        holdTheArrowsQuestion(*panel);
        break;
      case 2:
        holdTheClicksQuestion(*panel);
        break;
      case 3:
      case 4:
        holdARowMenusQuestion(*panel);
        break;
      default:
        holdADrag(*panel);
        break;
    }
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
  }

  void holdSaveAs() {
    if (chance() < 50) makeTheCurrentPresetEdited();
    if (!openSaveAs()) return;
    holdOpen();
    if (chance() < 40) {
      chooseASlot();
      holdOpen();
    }
    answerTopDialog(someAnswer());
  }

  void holdTheArrowsQuestion(ZrPresetListWidget& panel) {
    if (!makeTheCurrentPresetEdited()) return;
    const Qt::Key key = chance() < 50 ? Qt::Key_Down : Qt::Key_Up;
    QWidget* list = panel.listView();
    noteKey(*list, key);
    QTest::keyClick(list, key);
    advance(10);
    if (openRoutes(shownWindows).empty()) return;
    holdOpen();
    answerTopDialog(someAnswer());
  }

  void holdTheClicksQuestion(ZrPresetListWidget& panel) {
    if (!makeTheCurrentPresetEdited()) return;
    clickListRow(panel);
    advance(10);
    if (openRoutes(shownWindows).empty()) return;
    holdOpen();
    answerTopDialog(someAnswer());
  }

  // Delete, Paste (of a preset copied first) or Import from a row's menu,
  // half the time with a few rows ticked first (the menu may be opened on
  // one of them or elsewhere).
  void holdARowMenusQuestion(ZrPresetListWidget& panel) {
    // Delete twice as often: its question is the one a left-over choice
    // would empty a preset through.
    static const std::vector<const char*> kEntries{"Delete", "Delete", "Paste", "Import"};
    showTheRowMenus(panel);
    if (chance() < 50) {
      for (int ticks = std::uniform_int_distribution<int>(1, 3)(rng); ticks > 0; --ticks) {
        if (clickListRow(panel, Qt::ControlModifier)) advance(10);
      }
    }
    const char* entry = kEntries[std::uniform_int_distribution<std::size_t>(0, kEntries.size() - 1)(rng)];
    if (QLatin1String(entry) == QLatin1String("Paste") && !chooseFromRowMenu(panel, "Copy")) return;
    if (!chooseFromRowMenu(panel, entry)) return;
    const std::size_t menu = lastSeen;
    const auto routes = openRoutes(shownWindows);
    if (routes.empty()) return;
    holdOpen();
    const QPointer<zr::Route> question = routes.back();
    const Answer answer = someAnswer();
    answerTopDialog(answer);
    // The question closes (it slides away) before the next gesture.
    for (int waited = 0; waited < 1000 && question && question->isActive(); waited += 50) advance(50);
    if (question && question->isActive()) return;
    // Cancelled or closed, the question takes its menu's choice back.
    if (answer != Answer::Continue) ledger->withdraw(menu);
    // A question not answered with Continue leaves nothing behind for the
    // next menu: most times another row's Delete follows, confirmed.
    if (answer == Answer::Continue || chance() >= 80) return;
    if (!openRoutes(shownWindows).empty() || !chooseFromRowMenu(panel, "Delete")) return;
    if (!openRoutes(shownWindows).empty()) answerTopDialog(Answer::Continue);
  }

  // The rows' menus are there on the presets tab out of manage mode, where
  // a guitarist goes first.
  void showTheRowMenus(ZrPresetListWidget& panel) {
    if (panel.tabIndex() != 0) {
      for (ZrToggleButton* tab : panel.findChildren<ZrToggleButton*>()) {
        if (tab->index() == 0 && tab->isVisible()) leftClick(*tab, 100);
      }
    }
    auto* manage = panel.findChild<QWidget*>(QStringLiteral("manageButton"));
    if (manage != nullptr && manage->isVisible() && h.instance().controllers().isRegistered<PresetListSourceController>() &&
        h.instance().controllers().find<PresetListSourceController>().manageMode.value()) {
      leftClick(*manage, 100);
    }
  }

  // A left click on `widget` where the user points at it, as the window
  // system delivers it, then `thenMs` of time; nothing when none of it is
  // shown.
  void leftClick(QWidget& widget, int thenMs) {
    const std::optional<QPoint> at = shownMiddle(widget);
    if (!at) return;
    QWidget* window = widget.window();
    notePointer(window, *at, Qt::LeftButton);
    QTest::mouseClick(window, Qt::LeftButton, {}, *at);
    advance(thenMs);
  }

  // Where the user points on `area` of `widget` (all of it by default): the
  // middle of the part its window shows, in the window's coordinates; none
  // when none is shown (a row half scrolled out of its list shows only
  // part of its name).
  static std::optional<QPoint> shownMiddle(QWidget& widget, QRect area = {}) {
    const QRect shown = widget.visibleRegion().boundingRect() & (area.isNull() ? widget.rect() : area);
    if (shown.isEmpty()) return std::nullopt;
    return widget.mapTo(widget.window(), shown.center());
  }

  // Right-clicks a built row and chooses `entry` in its menu; false when
  // no menu opened or the entry is not there.
  bool chooseFromRowMenu(ZrPresetListWidget& panel, const char* entry) {
    QWidget* window = nullptr;
    const std::optional<QPoint> at = someRowsName(panel, window);
    if (!at) return false;
    notePointer(window, *at, Qt::RightButton);
    QTest::mouseClick(window, Qt::RightButton, {}, *at);
    advance(static_cast<int>(ContextMenu::kOpeningMs));
    const auto routes = openRoutes(shownWindows);
    auto* menu = routes.empty() || !routes.back() ? nullptr : qobject_cast<ContextMenu*>(routes.back()->content());
    QWidget* item = menu ? menu->findChild<QWidget*>(QLatin1String(entry)) : nullptr;
    if (item == nullptr || !item->isVisible()) {
      if (menu != nullptr) answerTopDialog(Answer::Escape);
      return false;
    }
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    advance(100);
    return true;
  }

  // A row pressed by its handle, moved a little, held while the list may be
  // drawn again, then moved and released.
  void holdADrag(ZrPresetListWidget& panel) {
    QWidget* handleWindow = nullptr;
    const std::optional<QPoint> at = someRowsHandle(panel, handleWindow);
    if (!at) return;
    QPointer<QWidget> window = handleWindow;
    const QPoint start = *at;
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, QPoint(start.x(), std::min(start.y() + 5, window->height() - 1)));
    holdOpen();
    if (!window) return;
    const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
    const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  }

  // Edits the preset the device plays on the device itself, when the window
  // knows which it is; whether the window shows it edited now.
  bool makeTheCurrentPresetEdited() {
    turnTheDevicesKnob();
    advance(200);
    return control().currentPreset && control().currentPreset->edited == 1;
  }

  // The preset the librarian draws as current: its marked row, or, when
  // that row is not built, its selection.
  int drawnCurrent() {
    auto* panel = content->findChild<ZrPresetListWidget*>();
    if (panel == nullptr) return -1;
    for (int i = 0; i < panel->listView()->itemCount(); ++i) {
      const ZrPresetItem* row = panel->rowAt(i);
      if (row != nullptr && row->props().selected) return row->props().pick.number;
    }
    if (!h.instance().controllers().isRegistered<PresetListSourceController>()) return -1;
    return control().pickAt(h.instance().controllers().find<PresetListSourceController>().selectedIndex.value()).number;
  }

  // A built row of the list, by its filtered position; -1 when none is.
  int someBuiltRow(ZrPresetListWidget& panel) {
    // One of the rows on show: a guess among all 240 missed most of the time.
    std::vector<int> shown;
    for (int i = 0; i < panel.listView()->itemCount(); ++i)
      if (panel.rowAt(i) != nullptr && !panel.rowAt(i)->visibleRegion().isEmpty()) shown.push_back(i);
    if (shown.empty()) return -1;
    return shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(rng)];
  }

  // Where the user points at a row on show, picked at random: its name, or
  // its drag handle; with the row's `window`. None when no row's part is shown.
  std::optional<QPoint> someRowsName(ZrPresetListWidget& panel, QWidget*& window) {
    const int i = someBuiltRow(panel);
    ZrPresetItem* row = i < 0 ? nullptr : panel.rowAt(i);
    if (row == nullptr) return std::nullopt;
    window = row->window();
    return shownMiddle(*row, row->nameRect());
  }
  std::optional<QPoint> someRowsHandle(ZrPresetListWidget& panel, QWidget*& window) {
    const int i = someBuiltRow(panel);
    QWidget* handle = i < 0 ? nullptr : panel.listView()->dragHandle(i);
    if (handle == nullptr) return std::nullopt;
    window = handle->window();
    return shownMiddle(*handle);
  }

  void dragListRow(ZrPresetListWidget& panel) {
    QWidget* window = nullptr;
    const std::optional<QPoint> at = someRowsHandle(panel, window);
    if (!at) return;
    const QPoint start = *at;
    const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
    const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  }

  // Clicks a built row's name (with `modifiers`); false when none is built.
  bool clickListRow(ZrPresetListWidget& panel, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* window = nullptr;
    const std::optional<QPoint> at = someRowsName(panel, window);
    if (!at) return false;
    notePointer(window, *at, Qt::LeftButton);
    QTest::mouseClick(window, Qt::LeftButton, modifiers, *at);
    return true;
  }

  // On the preset the device plays, when the window knows which: a switch
  // the window sent may still be on its way, and then the turn would race it.
  void turnTheDevicesKnob() {
    const VirtualDeviceState state = server->snapshot();
    const int playing = control().playingIndex().value_or(-1);
    if (playing < 0 || playing >= static_cast<int>(control().presetList.size()) ||
        control().presetList[static_cast<std::size_t>(playing)].number != state.presetNumber(state.currentIndex()))
      return;
    server->turn(0, std::uniform_int_distribution<int>(0, 3)(rng), std::uniform_real_distribution<float>(0, 1)(rng));
  }

  // Closes what the run opened and may leave open: each dialog by its own
  // cancel or close button (a warning by its only button), a popup by
  // Escape. Dialogs that show progress close themselves.
  void closeOpenDialogs() {
    for (int round = 0; round < 20; ++round) {
      const auto routes = openRoutes(shownWindows);
      if (routes.empty()) return;
      zr::Route* top = routes.back();
      if (top == nullptr) continue;
      QAbstractButton* button = nullptr;
      for (const char* name : {"cancel", "close", "confirm", "ok"}) {
        button = top->content() ? top->content()->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
        if (button != nullptr && button->isVisible() && button->isEnabled()) break;
        button = nullptr;
      }
      if (button != nullptr) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else {
        QTest::keyClick(top, Qt::Key_Escape);
      }
      advance(500);
    }
  }

  Models models() {
    Models m;
    m.presetList = control().presetList;
    m.currentPresetIndex = control().currentPresetIndex;
    if (control().currentPreset) {
      m.currentPreset = comparable(*control().currentPreset);
      m.edited = control().currentPreset->edited;
    }
    m.globals = h.instance().singletons().get<GlobalDataStruct>().toJson().dump();
    m.eq = nlohmann::ordered_json(h.instance().singletons().get<ZrGlobalEQModel>().toJson()).dump();
    const auto& center = h.instance().singletons().get<ZrModelManagerCenter>();
    m.irs = center.userIRList;
    m.clones = center.userCloneList;
    return m;
  }

  // The models shown before the last load against those it read, in every
  // part the window could know.
  void expectSameModels(const Models& shown, const Models& loaded, const Unknown& unknown) {
    if (!unknown.presets) {
      SCOPED_TRACE("presets");
      ASSERT_EQ(shown.presetList.size(), loaded.presetList.size());
      for (std::size_t i = 0; i < shown.presetList.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.presetList[i].name, loaded.presetList[i].name);
        EXPECT_EQ(shown.presetList[i].number, loaded.presetList[i].number);
        EXPECT_EQ(listedStyle(shown.presetList[i].style), listedStyle(loaded.presetList[i].style));
      }
      EXPECT_EQ(shown.currentPresetIndex, loaded.currentPresetIndex);
      EXPECT_EQ(shown.currentPreset, loaded.currentPreset);
      EXPECT_EQ(shown.edited, loaded.edited);
    }
    if (!unknown.globals) {
      EXPECT_EQ(shown.globals, loaded.globals);
    }
    if (!unknown.eq) {
      EXPECT_EQ(shown.eq, loaded.eq);
    }
    if (!unknown.userSlots) {
      EXPECT_EQ(shown.irs, loaded.irs);
      EXPECT_EQ(shown.clones, loaded.clones);
    }
  }

  // Each open settings window holds what the main window holds: Global
  // Settings its globals, Global EQ its EQ, Preset Settings its current
  // preset, and every one its language.
  void expectSettingsWindowsFollowTheMainWindow(const Unknown& unknown) {
    const auto& manager = ZrMultiWindowManager::of(h.instance());
    for (const auto& [key, info] : manager.windowInfos()) {
      QWidget* top = service->window(info.windowId);
      zr::Instance* instance = service->instance(info.windowId);
      if (top == nullptr || instance == nullptr) continue;
      auto* window = top->findChild<ZrGlobalSettingWindow*>();
      ASSERT_NE(window, nullptr);
      SCOPED_TRACE("settings window " + std::to_string(static_cast<int>(key)));
      EXPECT_EQ(instance->locale().value(), h.instance().locale().value());
      if (key == WindowKey::globalSettings && !unknown.globals) {
        ASSERT_TRUE(window->globalData().has_value());
        EXPECT_EQ(window->globalData()->toJson().dump(),
                  h.instance().singletons().get<GlobalDataStruct>().toJson().dump());
      }
      if (key == WindowKey::globalEQ && !unknown.eq) {
        ASSERT_TRUE(window->eqModel().has_value());
        EXPECT_EQ(window->eqModel()->toJson(), h.instance().singletons().get<ZrGlobalEQModel>().toJson());
      }
      if (key == WindowKey::patchSettings && !unknown.presets && control().currentPreset) {
        ASSERT_NE(window->preset(), nullptr);
        EXPECT_EQ(comparable(*window->preset()), comparable(*control().currentPreset));
      }
    }
  }

  // The preset list and the current preset as the device holds them.
  void expectPresetsMatchDevice() {
    const VirtualDeviceState state = server->snapshot();
    ASSERT_EQ(control().presetList.size(), static_cast<std::size_t>(VirtualDeviceState::kPresetCount));
    for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
      SCOPED_TRACE(i);
      const ZrPresetListModel& row = control().presetList[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.name, fieldText(state.storedPreset(i).nameField()));
      EXPECT_EQ(listedStyle(row.style), fieldText(state.storedPreset(i).styleField()));
      EXPECT_EQ(row.number, state.presetNumber(i));
    }
    EXPECT_EQ(control().currentPresetIndex, state.currentIndex());
    ASSERT_NE(control().currentPreset, nullptr);
    ZrModelPreset onDevice;
    ASSERT_TRUE(onDevice.readData(ZrBytes(state.currentPreset().bytes())));
    onDevice.edited = state.edited() ? 1 : 0;
    EXPECT_EQ(comparable(*control().currentPreset), comparable(onDevice));
    EXPECT_EQ(control().currentPreset->edited, onDevice.edited);
  }

  bool finalLoad() {
    const auto run = zrRunLoadSequence(zrDeviceStateSteps(h.instance()));
    for (int t = 0; t < 20'000 && !run.isDone(); t += 100) advance(100);
    return run.isDone() && run.outcome()->ok();
  }

  QApplication& app = qtTestApp();
  ShownWindows shownWindows;
  std::mt19937 rng{GetParam().value};
  std::shared_ptr<zr::test::ScriptedPicker> picker = std::make_shared<zr::test::ScriptedPicker>();  // cancels
  zr::test::RealLibraryHarness h{{}, picker};
  zr::virt::VirtualDeviceServer* server = &h.midi.serveDevice(&h.scheduler);
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
  QWidget* content = nullptr;
  // What the test saw at its gestures, from the first load on.
  std::unique_ptr<zr::test::GestureLedger> ledger;
  QPointer<zr::Route> seenSaveAs;
  std::size_t saveAsOpening = 0;
  // Each save question on show, with its entry in the ledger.
  struct SeenQuestion {
    QPointer<zr::Route> route;
    std::size_t id = 0;
  };
  std::vector<SeenQuestion> seenQuestions;
  // The ledger's entry of the last gesture the test made.
  std::size_t lastSeen = 0;
  int eventIndex = -1;
};

TEST_P(RandomInput, LeavesNoDialogBehindAndTheModelsEqualToTheDevice) {
  std::ostringstream seed;
  seed << "seed " << GetParam();
  SCOPED_TRACE(seed.str());
  const int events = environmentNumber("ZR_RANDOM_INPUT_EVENTS", 1500);

  // Every spinner and busy cover the main window opened, until closed.
  int openSpinners = 0;
  auto& dialogs = h.instance().singletons().get<zr::DialogSeam>();
  const auto counted = [&openSpinners](std::function<zr::DialogSeam::DialogId(const QString&)> show) {
    return [&openSpinners, show = std::move(show)](const QString& text) {
      ++openSpinners;
      return show(text);
    };
  };
  dialogs.onShowLoading = counted(dialogs.onShowLoading);
  dialogs.onShowCover = counted(dialogs.onShowCover);
  dialogs.onDismiss = [&openSpinners, dismiss = dialogs.onDismiss](zr::DialogSeam::DialogId id) {
    --openSpinners;
    dismiss(id);
  };

  ASSERT_TRUE(connectAndLoad());
  // What the test chose at its gestures, held against what the device does.
  ledger = std::make_unique<zr::test::GestureLedger>(*server);
  dialogs.onWarn = [this, warn = dialogs.onWarn](const QString& text) {
    ledger->userWarned();
    warn(text);
  };
  if (GetParam().faults == DeviceFaults::LostEchoes)
    server->addFault(ScriptedFault::silent({Control::kMoveAddress, std::nullopt}).repeated(events));
  openSettingsWindows();
  advance(1000);

  for (int i = 0; i < events; ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    eventIndex = i;
    maybeSpoilAnswers();
    maybeLoseAnswersAboutTheList();
    maybeStepOnTheUnit();
    maybeHoldAGesture();
    {
      // A modal loop would wait for ever in virtual time; real time ends it.
      QTimer watchdog;
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "an event started a modal loop";
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      watchdog.start(10'000);
      randomEvent();
    }
    advance(std::uniform_int_distribution<int>(10, 150)(rng));
    ledger->eventEnded();
    // Windows the run closed come back now and then, so that each keeps being used.
    if (i % 250 == 249) openSettingsWindows();
    if (HasFatalFailure()) return;
  }

  // Every answer still due arrives, every wait ends, and a list read again
  // after a lost answer (twice, after two) has come.
  server->clearFaults();
  advance(GetParam().faults == DeviceFaults::None || GetParam().faults == DeviceFaults::Late ? 15'000 : 60'000);
  closeOpenDialogs();
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "left open: " << describe(*route);
  EXPECT_EQ(openSpinners, 0);

  ASSERT_NE(ZrDeviceManager::of(h.instance()).getCurrentDevice(), nullptr);
  // Whatever answers went missing, the device changed no preset but those
  // the test's gestures chose as it saw them drawn, and every edit the user
  // saved with Continue is stored.
  for (const std::string& fault : ledger->writesNotChosen()) ADD_FAILURE() << fault;
  for (const std::string& fault : ledger->editsNotStored()) ADD_FAILURE() << fault;
  // Late answers have all come: only a lost or cut one leaves the window
  // unable to know. Everything else must equal the device before any read.
  const Unknown unknown = unknownAfter(server->lost());
  if (GetParam().faults != DeviceFaults::Some) {
    ASSERT_FALSE(unknown.presets || unknown.globals || unknown.eq || unknown.userSlots);
  }
  const Models shown = models();
  if (!unknown.presets) {
    SCOPED_TRACE("before the last load");
    expectPresetsMatchDevice();
  }
  expectSettingsWindowsFollowTheMainWindow(unknown);
  ASSERT_TRUE(finalLoad());
  expectPresetsMatchDevice();
  expectSameModels(shown, models(), unknown);
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "opened by the load: " << describe(*route);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                           return "Seed" + std::to_string(info.param.value) + faultsName(info.param.faults);
                         });

}  // namespace
